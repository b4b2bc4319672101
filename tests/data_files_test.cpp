// The help file and the sample program ship in data/: both are CP866 text
// with CR LF line ends, within the limits the help viewer and the program
// loader enforce.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "commands/command_table.h"

namespace {

std::string read_bytes(const std::string& relative) {
  std::ifstream in(std::string(TORVA_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits on CR LF; every fault of the line structure is recorded instead of
// stopping, so one run of the test lists them all.
struct Lines {
  std::vector<std::string> text;
  std::vector<std::string> faults;
};

Lines split_crlf(const std::string& bytes) {
  Lines out;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    auto where = [&] { return "line " + std::to_string(out.text.size() + 1); };
    if (c == '\r') {
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        out.text.push_back(line);
        line.clear();
        ++i;
      } else {
        out.faults.push_back(where() + ": CR without LF");
      }
    } else if (c == '\n') {
      out.faults.push_back(where() + ": LF without CR");
    } else if (c < 0x20 || c == 0x7F) {
      // CP866 prints every byte from 32 up except DEL; tabs and other
      // control codes would show as PC glyphs in the viewer and editor.
      out.faults.push_back(where() + ": control byte " + std::to_string(c));
    } else {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) out.faults.push_back("last line has no CR LF");
  return out;
}

struct FileLimits {
  const char* path;
  std::size_t max_width;
  std::size_t min_lines;
  std::size_t max_lines;
};

void PrintTo(const FileLimits& f, std::ostream* os) { *os << f.path; }

class DataFileTest : public testing::TestWithParam<FileLimits> {};

TEST_P(DataFileTest, IsCp866TextWithCrLfWithinLimits) {
  const FileLimits& f = GetParam();
  const std::string bytes = read_bytes(f.path);
  ASSERT_FALSE(bytes.empty()) << f.path << " is missing or empty";

  const Lines lines = split_crlf(bytes);
  for (const std::string& fault : lines.faults) ADD_FAILURE() << f.path << ": " << fault;

  EXPECT_GE(lines.text.size(), f.min_lines) << f.path;
  EXPECT_LE(lines.text.size(), f.max_lines) << f.path;
  for (std::size_t i = 0; i < lines.text.size(); ++i)
    EXPECT_LE(lines.text[i].size(), f.max_width) << f.path << " line " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Shipped, DataFileTest,
                         testing::Values(FileLimits{"data/TORVA.HLP", 70, 24, 1000},
                                         FileLimits{"data/USER/SAMPLE.MRT", 75, 1, 1000}),
                         [](const testing::TestParamInfo<FileLimits>& info) {
                           return info.index == 0 ? std::string("Help") : std::string("Sample");
                         });

std::string trim_left(const std::string& s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

std::string upper_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

bool is_latin(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

class SampleProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    const Lines lines = split_crlf(read_bytes("data/USER/SAMPLE.MRT"));
    ASSERT_FALSE(lines.text.empty());
    program = lines.text;
  }
  std::vector<std::string> program;
};

// A line that is not a comment, label or blank runs as an assignment or a
// command, and those begin with a Latin letter or "$"; anything else stops
// the run at column 1.
TEST_F(SampleProgramTest, EveryExecutableLineStartsWithLetterOrDollar) {
  for (std::size_t i = 0; i < program.size(); ++i) {
    const std::string t = trim_left(program[i]);
    if (t.empty() || t[0] == '!' || t[0] == '@') continue;
    EXPECT_TRUE(is_latin(t[0]) || t[0] == '$') << "line " << i + 1 << ": " << t;
  }
}

// Jumps find labels by the whole line, so a trailing blank, a duplicate or a
// misspelt target stops the sample with a label error.
TEST_F(SampleProgramTest, LabelsAreUniqueAndEveryJumpTargetExists) {
  std::map<std::string, std::size_t> labels;
  for (std::size_t i = 0; i < program.size(); ++i) {
    const std::string t = trim_left(program[i]);
    if (t.empty() || t[0] != '@') continue;
    EXPECT_EQ(t.find(' '), std::string::npos) << "line " << i + 1 << ": blank in label";
    const auto [it, fresh] = labels.emplace(upper_ascii(t), i + 1);
    EXPECT_TRUE(fresh) << "label " << t << " on lines " << it->second << " and " << i + 1;
  }

  const std::set<std::string> jumps = {"GOTO", "ESLI", "DATA"};
  std::size_t targets = 0;
  for (std::size_t i = 0; i < program.size(); ++i) {
    const std::string t = trim_left(program[i]);
    if (t.size() < 6 || !jumps.count(upper_ascii(t.substr(0, 4)))) continue;
    // A label target runs from its "@" to the end of the line.
    const std::size_t cut = t.find_last_of(" ;");
    if (cut == std::string::npos || cut + 1 >= t.size() || t[cut + 1] != '@') continue;
    ++targets;
    EXPECT_TRUE(labels.count(upper_ascii(t.substr(cut + 1))))
        << "line " << i + 1 << ": no label for " << t.substr(cut + 1);
  }
  EXPECT_GT(targets, 0u) << "the sample is expected to show jumps to labels";
}

// The help's command index: rows of «word section [Alt+letter]» entries.
// Every keyword of the command table is listed once, its section holds a
// layout line with it, and each Alt+letter is the key the editor really
// maps to that word (the keyword slot is the letter's PC scan code).
class HelpIndexTest : public testing::Test {
 protected:
  void SetUp() override {
    const Lines lines = split_crlf(read_bytes("data/TORVA.HLP"));
    ASSERT_FALSE(lines.text.empty());
    help = lines.text;
    const std::regex row(R"(^  ([a-z]{4} +\d+( Alt\+[A-Z])? *)+$)");
    const std::regex entry(R"(([a-z]{4}) +(\d+)( Alt\+([A-Z]))?)");
    const std::regex heading(R"(^=== (\d+)\. )");
    int section = 0;
    for (const std::string& l : help) {
      std::smatch m;
      if (std::regex_search(l, m, heading)) section = std::stoi(m[1]);
      sections[section].push_back(l);
      if (!std::regex_match(l, row)) continue;
      for (std::sregex_iterator it(l.begin(), l.end(), entry), end; it != end; ++it) {
        const std::smatch& e = *it;
        const auto [at, fresh] =
            index.emplace(e[1], Entry{std::stoi(e[2]), e[4].matched ? e[4].str()[0] : '\0'});
        EXPECT_TRUE(fresh) << e[1] << " is listed twice";
      }
    }
  }
  struct Entry {
    int section;
    char alt;
  };
  std::vector<std::string> help;
  std::map<int, std::vector<std::string>> sections;
  std::map<std::string, Entry> index;
};

// PC scan codes of the letter keys, by keyboard row.
int scan_code(char letter) {
  const std::string rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int first[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r)
    if (const std::size_t p = rows[r].find(letter); p != std::string::npos) return first[r] + int(p);
  return 0;
}

TEST_F(HelpIndexTest, ListsEveryCommandOfTheTableInItsSection) {
  std::set<std::string> keywords;
  for (int i = 0; i < 85; ++i) keywords.insert(std::string(torva::kKeywords + 4 * i, 4));
  ASSERT_EQ(keywords.size(), 62u);
  std::set<std::string> listed;
  for (const auto& [word, e] : index) listed.insert(word);
  EXPECT_EQ(listed, keywords);

  const std::regex layout_line(R"(^[a-z]{4}( |$))");
  for (const auto& [word, e] : index) {
    ASSERT_TRUE(sections.count(e.section)) << word << ": no section " << e.section;
    bool found = false;
    for (const std::string& l : sections[e.section])
      if (std::regex_search(l, layout_line) && std::regex_search(l, std::regex("\\b" + word + "\\b")))
        found = true;
    EXPECT_TRUE(found) << word << " has no layout line in section " << e.section;
  }
}

TEST_F(HelpIndexTest, AltLettersAreTheEditorsKeys) {
  std::size_t alts = 0;
  for (const auto& [word, e] : index) {
    if (!e.alt) continue;
    ++alts;
    const int slot = scan_code(e.alt);
    ASSERT_GE(slot, 1) << e.alt;
    EXPECT_EQ(std::string(torva::kKeywords + 4 * (slot - 1), 4), word) << "Alt+" << e.alt;
  }
  // Every letter key but Q has a word: scan codes 17-25, 30-38, 44-50.
  EXPECT_EQ(alts, 25u);
  // The editor's own list of these keys says the same.
  const std::regex pair(R"(\b([A-Z]) ([a-z]{4})\b)");
  std::size_t pairs = 0;
  for (const std::string& l : help) {
    if (l.rfind("     ", 0) != 0) continue;
    for (std::sregex_iterator it(l.begin(), l.end(), pair), end; it != end; ++it) {
      const std::smatch& m = *it;
      const auto at = index.find(m[2]);
      if (at == index.end() || scan_code(m[1].str()[0]) == 0) continue;
      ++pairs;
      EXPECT_EQ(at->second.alt, m[1].str()[0]) << m[0];
    }
  }
  EXPECT_EQ(pairs, 25u);
}

}  // namespace
