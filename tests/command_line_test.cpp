// The command tail: every request form, the parameters of a run and the
// refusals that end the session.
#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "shell/startup.h"

namespace torva {
namespace {

// The members are built in the order they are declared, and each needs the one before: pc takes
// the address of fe, and cx is built on pc. fe learns of pc in the constructor body, when both
// exist.
struct Session {
  HeadlessFrontend fe{};
  Machine pc{&fe};
  Context cx{pc};
  Session() { fe.attach(pc); }
};

// Reads one row of the active page across the current width. On a blank row find_last_not_of gives
// npos, npos + 1 wraps to 0, and the erase leaves an empty string.
std::string row_text(const TextScreen& t, int row) {
  std::string s;
  for (int c = 1; c <= t.width(); ++c) s += char(t.cell(t.active_page(), row, c).ch);
  s.erase(s.find_last_not_of(' ') + 1);
  return cp866_to_utf8(s);
}

// mode is the character code of the option letter: 82 is 'R', 69 is 'E', and 0 means that no file
// was named. A lower-case letter in the tail gives the same upper-case code.
struct ParseCase {
  const char* tail;  // as the platform gives it: upper case
  const char* name;
  float mode;
  const char* params;  // $0 afterwards
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesNameModeAndParameters) {
  const ParseCase& c = GetParam();
  Session s;
  CommandLine cl = parse_command_line(s.cx, c.tail);
  EXPECT_EQ(cl.file_name, c.name);
  EXPECT_EQ(cl.start_mode, c.mode);
  EXPECT_EQ(s.cx.mem.str[0], c.params);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, ParseTest,
    ::testing::Values(ParseCase{"", "", 0, ""},                     // about screen
                      ParseCase{"/", "", 0, ""},                    // like an empty tail
                      ParseCase{"/R PROG 1 2", "PROG", 82, "1 2"},  // "/r prog 1 2" upper-cased
                      ParseCase{"/R PROG", "PROG", 82, ""},
                      ParseCase{"/r prog", "prog", 82, ""},  // option letter in either case
                      ParseCase{"PROG.TXT A B", "PROG.TXT", 82, "A B"}, ParseCase{"PROG", "PROG", 82, ""},
                      ParseCase{"PROG  X", "PROG", 82, " X"},      // split at the first blank only
                      ParseCase{"/E MY FILE", "MY FILE", 69, ""},  // no split for E
                      ParseCase{"/E PROG 1 2", "PROG 1 2", 69, ""},
                      ParseCase{"/RPROG", "ROG", 82, ""},  // third character skipped
                      ParseCase{"/EXPROG", "PROG", 69, ""}, ParseCase{"/R X", "X", 82, ""},
                      ParseCase{"..\\PROG", "..\\PROG", 82, ""},
                      ParseCase{"/R C:\\A\\B.MRT P", "C:\\A\\B.MRT", 82, "P"}));

struct RefusalCase {
  const char* tail;
  const char* message;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The message stands on a line of its own even when the cursor was inside
// a line, and the session ends with status 0.
TEST_P(RefusalTest, PrintsMessageOnItsOwnLineAndEnds) {
  const RefusalCase& c = GetParam();
  Session s;
  TextScreen& t = s.pc.text;
  // After "C>" is printed from column 1 the cursor stands in column 3 of row 3. The message must
  // therefore go to row 4 and leave the cursor at the start of row 5.
  t.locate(3, 1);
  t.print("C>");
  try {
    parse_command_line(s.cx, c.tail);
    // Reached only when nothing was thrown. FAIL leaves the test at once, so the screen is not
    // compared after a tail that was wrongly accepted.
    FAIL() << "the session goes on";
  } catch (SessionEnd& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(row_text(t, 3), "C>");
  EXPECT_EQ(row_text(t, 4), c.message);
  EXPECT_EQ(t.row(), 5);
  EXPECT_EQ(t.col(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, RefusalTest,
    ::testing::Values(RefusalCase{"/X", "неверные параметры"}, RefusalCase{"/X PROG", "неверные параметры"},
                      RefusalCase{"/1", "неверные параметры"}, RefusalCase{"//", "неверные параметры"},
                      RefusalCase{"/E", "нет имени файла"}, RefusalCase{"/R", "нет имени файла"},
                      RefusalCase{"/E ", "нет имени файла"}, RefusalCase{"/R ", "нет имени файла"}));

TEST(CommandLineTest, RefusalAtColumnOneNeedsNoExtraLine) {
  Session s;
  // In column 1 there is no started line to leave, so the message appears on row 2 itself and the
  // cursor moves only to row 3.
  s.pc.text.locate(2, 1);
  EXPECT_THROW(parse_command_line(s.cx, "/Q"), SessionEnd);
  EXPECT_EQ(row_text(s.pc.text, 2), "неверные параметры");
  EXPECT_EQ(s.pc.text.row(), 3);
}

TEST(CommandLineTest, QuestionMarkShowsUsageAndEndsWithStatusZero) {
  Session s;
  s.pc.text.locate(2, 1);
  try {
    parse_command_line(s.cx, "/?");
    FAIL() << "the session goes on";
  } catch (SessionEnd& e) {
    EXPECT_EQ(e.status, 0);
  }
  // rfind with position 0 can match only at the start, so this tests the beginning of the row and
  // leaves the rest of the line free to change.
  EXPECT_EQ(row_text(s.pc.text, 2).rfind("`TORVA.EXE` - текстовый", 0), 0u);
  EXPECT_EQ(row_text(s.pc.text, 5), "Используйте:");
  EXPECT_EQ(s.pc.text.row(), 9);
  EXPECT_EQ(s.pc.text.width(), 80);
}

}  // namespace
}  // namespace torva
