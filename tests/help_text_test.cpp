// Search, sections and topics of the help text, on a small fixture and on
// the real help file, and the viewer's keys for them.
#include "files/help_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/cp866.h"

namespace torva {
namespace {

// Each CR ends a line, and the step of two also skips the LF after it. Bytes after the last CR are
// dropped. The lines stay in CP866, as the functions under test expect them.
std::vector<std::string> real_help() {
  std::ifstream in(std::string(TORVA_SOURCE_DIR) + "/data/TORVA.HLP", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> lines;
  size_t pos = 0;
  for (size_t end; (end = bytes.find('\r', pos)) != std::string::npos; pos = end + 2)
    lines.push_back(bytes.substr(pos, end - pos));
  return lines;
}

// In CP866 a Russian letter is one byte, so the columns in the tests count letters.
std::vector<std::string> cp866_lines(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* l : utf8) out.push_back(ru(l));
  return out;
}

TEST(HelpText, SearchIgnoresCaseOfLatinAndRussianLettersAndGoesRound) {
  const auto lines = cp866_lines({"Первая строка", "  ЦИКЛ и goto", "ёлка ЁЛКА", "цикл снова", "Goto end"});
  struct Case {
    const char* what;
    int from, line, col;
  } const cases[] = {
      {"цикл", 0, 1, 2},        {"ЦиКл", 2, 3, 0},   {"цикл", 4, 1, 2},  // round to the top
      {"GOTO", 2, 4, 0},        {"ЁЛКА", 0, 2, 0},   {"ёлка", 3, 2, 0},
      {"нет такого", 0, -1, 0}, {"первая", 9, 0, 0},  // a start past the end is the top
  };
  for (const Case& c : cases) {
    const HelpMatch m = find_in_help(lines, ru(c.what), c.from);
    EXPECT_EQ(m.line, c.line) << c.what << " from " << c.from;
    if (c.line >= 0) {
      EXPECT_EQ(m.col, c.col) << c.what;
    }
  }
  EXPECT_EQ(find_in_help(lines, "", 0).line, -1);
}

TEST(HelpText, SectionsOfTheRealHelp) {
  const auto lines = real_help();
  const auto sections = help_sections(lines);
  ASSERT_EQ(sections.size(), 30u);
  EXPECT_EQ(cp866_to_utf8(sections[0].title), "1. ЧТО ТАКОЕ TORVA");
  EXPECT_EQ(cp866_to_utf8(sections[11].title), "12. ПЕРЕХОДЫ, ПАУЗЫ, ОЖИДАНИЕ");
  EXPECT_EQ(cp866_to_utf8(sections[29].title), "30. ПРОВЕРКА ПРОГРАММ КЛАССА");
  // Titles are returned without the "=== " in front, while the line number has to point at the
  // heading itself.
  for (const HelpSection& s : sections) EXPECT_EQ(lines[size_t(s.line)].rfind("=== ", 0), 0u);
}

// Context help finds the line that explains a word, in the section the
// command index names.
TEST(HelpText, TopicsOfTheRealHelp) {
  const auto lines = real_help();
  const auto sections = help_sections(lines);
  // Relies on the sections being in file order: the last one that starts at or before the line
  // wins. atoi reads the number at the front of the title, so "12. ..." gives 12; a line before
  // the first section gives 0.
  auto section_of = [&](int line) {
    int n = 0;
    for (const HelpSection& s : sections)
      if (s.line <= line) n = std::atoi(s.title.c_str());
    return n;
  };
  struct Case {
    const char* word;
    int section;
    const char* begins;  // the line found begins (after blanks) with this
  } const cases[] = {
      {"esli", 12, "esli"}, {"ESLI", 12, "esli"}, {"goto", 12, "goto"},
      {"list", 13, "list"}, {"sort", 21, "sort"}, {"&SIN", 10, "&SIN"},
  };
  for (const Case& c : cases) {
    const int at = help_topic_line(lines, c.word);
    ASSERT_GE(at, 0) << c.word;
    EXPECT_EQ(section_of(at), c.section) << c.word;
    const std::string& l = lines[size_t(at)];
    EXPECT_EQ(l.substr(l.find_first_not_of(' '), std::string(c.begins).size()), c.begins) << c.word;
  }
  EXPECT_EQ(help_topic_line(lines, "zzzz"), -1);
  EXPECT_EQ(help_topic_line(lines, ""), -1);
}

// Columns count from one. In the first text column 5 is the blank right after "esli" and still
// gives that word, and column 6 is already "A". In "a  b" column 3 is a blank that follows another
// blank, so there is no word. The "&" and "#" belong to a name.
TEST(HelpText, WordUnderTheCursor) {
  struct Case {
    const char* line;
    int col;
    const char* word;
  } const cases[] = {
      {"esli A == 1; @end", 1, "esli"},
      {"esli A == 1; @end", 3, "esli"},
      {"esli A == 1; @end", 5, "esli"},
      {"esli A == 1; @end", 6, "A"},
      {"X=&SQR(Y)", 5, "&SQR"},
      {"X=&RAN#", 7, "&RAN#"},
      {"a  b", 3, ""},
      {"", 1, ""},
      {"list", 76, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(word_at(c.line, c.col), c.word) << c.line << " @" << c.col;
}

}  // namespace
}  // namespace torva
