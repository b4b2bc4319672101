// execute_line: every line form, its effects and the exact error number and
// column of each way it can fail. Lines run as in command mode, where an
// error leaves its number and column in the shared state without a report.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "lang/error_report.h"
#include "lang/line_executor.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "shell/run_control.h"

namespace torva {
namespace {

// Letters index the variables and slots from 1: A is 1 and Z is 26. Capitals are expected, since a
// small letter would land beyond 26.
int L(char c) { return c - 64; }

// Sets up the group directly, without running a size line, and drops the arrays declared before. A
// slot of 0 means that the letter has no array. For "AC" and length 4, A gets slot 1, C gets slot
// 2 and the block holds 8 zeros.
void declare_1d(Context& cx, std::string_view letters, int length) {
  ArrayGroup1D& g = cx.mem.a1;
  g.length = length;
  g.members = int(letters.size());
  g.slot.fill(0);
  for (size_t i = 0; i < letters.size(); ++i) g.slot[size_t(L(letters[i]))] = int(i) + 1;
  g.block.assign(size_t(g.members) * size_t(length), 0.0f);
}

// This group is separate from the one-dimensional one, so a letter can have an array in both at
// once. Members lie one after another, rows * cols elements apiece.
void declare_2d(Context& cx, std::string_view letters, int rows, int cols) {
  ArrayGroup2D& g = cx.mem.a2;
  g.rows = rows;
  g.cols = cols;
  g.members = int(letters.size());
  g.slot.fill(0);
  for (size_t i = 0; i < letters.size(); ++i) g.slot[size_t(L(letters[i]))] = int(i) + 1;
  g.block.assign(size_t(g.members) * size_t(rows * cols), 0.0f);
}

// capacity is the number of lines stored and count the number in use. Lines between the two exist
// in the table, yet naming one is error 18.
void declare_text(Context& cx, int capacity, int count) {
  cx.mem.text_capacity = capacity;
  cx.mem.text_count = count;
  cx.mem.text_table.assign(size_t(capacity), std::string(75, ' '));
}

// The members are built in the order they are declared, and that order matters: the machine takes
// the address of the front end, and the context takes the machine.
struct Exec : ::testing::Test {
  HeadlessFrontend fe;
  Machine pc{&fe};
  Context cx{pc};
  Exec() {
    fe.attach(pc);
    cx.sh.command_mode = true;
  }
  // Calls execute_line without a guard, so an error is left in cx.sh while a fault comes out as an
  // exception that the test has to catch.
  void run(std::string_view line) {
    cx.sh.line = std::string(line);
    execute_line(cx);
  }
  // Returned by reference, so that tests can set a variable before a line as well as read it
  // afterwards.
  float& var(char c) { return cx.mem.var[size_t(L(c))]; }
  std::string& str(int d) { return cx.mem.str[size_t(d)]; }
  float a1(char c, int i) { return cx.mem.a1.at(cx.mem.a1.slot[size_t(L(c))], i); }
  float a2(char c, int r, int k) { return cx.mem.a2.at(cx.mem.a2.slot[size_t(L(c))], r, k); }
};

// ---- errors: number and column ----

struct ErrorCase {
  // Passed through ru() before it runs, as one of the lines holds a Cyrillic letter.
  const char* line;
  int number, column;
  // Prepares the new context before the line runs; left null where the line needs no data.
  std::function<void(Context&)> setup = nullptr;
};

void abc_in_1(Context& cx) { cx.mem.str[1] = "ABC"; }
void ab_in_2(Context& cx) { cx.mem.str[2] = "AB"; }
// Three lines of capacity with one in use, and the letter holding v. With v = 1 $A names that
// line; with v = 2 it names a line past the count, which gives error 18.
void table_3_of_1_at(Context& cx, char letter, float v) {
  declare_text(cx, 3, 1);
  cx.mem.var[size_t(L(letter))] = v;
}

// Columns count from 1 and may lie one past the end: A=1/0 has five characters and fails at 6. An
// index is tested before it is rounded, so 0.6 is refused although it would round to 1. In the
// A#$3 case with column 6 the position is counted inside the formula held in $3, since the typed
// line has just four characters.
const ErrorCase kErrors[] = {
    // "$" lines
    {"$1", 11, 3},
    {"$1=", 11, 4},
    {"$x='a'", 13, 2},
    {"$%='a'", 3, 2},
    {"$1+'a'", 11, 3},
    {"$1='abc", 11, 7},
    {"$1='a' '", 11, 8},
    {"$1=$", 11, 4},
    {"$1=$x", 13, 5},
    {"$1=$?", 3, 5},
    {"$1=a", 11, 4},
    {"$1=$1'!'", 11, 7},   // the quote right after $1 is the skipped separator
    {"$1='a''b'", 11, 8},  // so is the quote right after a literal
    {"$1='", 11, 4},
    {"$1[]", 11, 5},
    {"$1=%XYZW", 11, 4},
    {"$1=%CH", 11, 4},
    {"$1=%CHR(3 65)", 11, 7},
    {"$1=%CHR(3,65", 11, 10},
    {"$1=%CHR(1025,65)", 13, 16},
    {"$1=%CHR(3,256)", 13, 14},
    {"$1=%CHR(-1,65)", 13, 14},
    {"$1=%CHR(1/0,65)", 9, 12},
    {"$1=%MID(1,1,1)", 11, 9},
    {"$1=%MID($2;2", 11, 10, ab_in_2},
    {"$1=%MID($2;2,1", 11, 13, ab_in_2},
    {"$1=%MID($x,1,1)", 13, 10},
    {"$1=%MID($2,3,1)", 13, 15, ab_in_2},
    {"$1=%MID($A,1,1)", 18, 15, [](Context& cx) { table_3_of_1_at(cx, 'A', 2); }},
    {"$A='x'", 18, 2, [](Context& cx) { table_3_of_1_at(cx, 'A', 2); }},
    {"$1=$A", 18, 5, [](Context& cx) { table_3_of_1_at(cx, 'A', 2); }},
    {"$1[", 11, 4},
    {"$1[2=66", 11, 8},
    {"$1[2]66", 11, 6},
    {"$1[2]", 11, 6},
    {"$1[2]=256", 13, 7, abc_in_1},
    {"$1[2]=-1", 13, 7, abc_in_1},
    {"$1[4]=66", 4, 3, abc_in_1},
    {"$1[0]=66", 4, 3, abc_in_1},
    {"$1[1]=66", 4, 3},  // empty string: no position 1
    {"$A[1]=66", 18, 2, [](Context& cx) { table_3_of_1_at(cx, 'A', 2); }},
    {"$A[76]=66", 4, 3, [](Context& cx) { table_3_of_1_at(cx, 'A', 1); }},
    {"$1[x]=66", 3, 5, abc_in_1},
    {"$1[2]=1/0", 9, 10, abc_in_1},
    // letter lines
    {"A", 11, 2},
    {"AB", 11, 3},
    {"A[]", 11, 4},
    {"A[,", 11, 4},
    {"A[,5]=1", 11, 4},
    {"A[1=5", 11, 5},
    {"A[x]=5", 3, 4},
    {"A[2]", 11, 5},
    {"A[2]=5", 15, 4},
    {"A[9]=5", 13, 3, [](Context& cx) { declare_1d(cx, "A", 5); }},
    {"A[0.6]=5", 13, 3, [](Context& cx) { declare_1d(cx, "A", 5); }},
    {"A[1,9]=5", 13, 5, [](Context& cx) { declare_2d(cx, "A", 3, 3); }},
    {"A[9,1]=5", 13, 3, [](Context& cx) { declare_2d(cx, "A", 3, 3); }},
    {"A[1,1]=5", 15, 6, [](Context& cx) { declare_1d(cx, "A", 5); }},
    {"A[]=1", 15, 3, [](Context& cx) { declare_2d(cx, "A", 2, 2); }},
    {"A[,]=1", 15, 4, [](Context& cx) { declare_1d(cx, "A", 2); }},
    {"A=1/0", 9, 6},
    {"A=(1", 6, 5},
    {"A=?", 3, 3},
    {"A#1", 3, 3},
    {"A#$", 3, 4},
    {"A#$x", 3, 4},
    {"A#$3", 13, 4},
    {"A#$3", 9, 6, [](Context& cx) { cx.mem.str[3] = "1+1/0"; }},
    {"A:", 11, 3},
    {"A:$1", 11, 5},
    {"A:$x[1]", 13, 4},
    {"A:$1(1)", 3, 5},
    {"A:$1[1,2]", 11, 8},
    {"A:$1[4]", 13, 6, abc_in_1},
    {"A:$1[1", 11, 7},
    {"A:$1[1+2", 11, 8},
    {"A:$B[1]", 18, 4, [](Context& cx) { table_3_of_1_at(cx, 'B', 2); }},
    {"A:$B[76]", 13, 6, [](Context& cx) { table_3_of_1_at(cx, 'B', 1); }},
    // the same columns counted from a longer name
    {"A[1]:$1", 11, 8},
    {"A[1]:$x[1]", 13, 7},
    {"A[1]:$1(1)", 3, 8},
    {"A[1]:$1[4]", 13, 9, abc_in_1},
    {"A[1]:$B[1]", 18, 7, [](Context& cx) { table_3_of_1_at(cx, 'B', 2); }},
    {"A[1]#1", 3, 6},
    {"A[1]#$x", 3, 7},
    {"A[5]:3", 13, 3, [](Context& cx) { declare_1d(cx, "A", 3); }},
    {"A[5]#$1", 13, 3,
     [](Context& cx) {
       // The formula in $1 is valid here, so what fails is the index: 5 is past the length 3 and
       // is reported at column 3, where the index starts.
       declare_1d(cx, "A", 3);
       cx.mem.str[1] = "2";
     }},
    // neither "$" nor a letter
    {"1A=5", 11, 1},
    {"=5", 11, 1},
    {"ЖA=5", 11, 1},
    {"[", 11, 1},
    {"", 11, 1},
    {"   ", 11, 1},  // a typed line of blanks
};

TEST_F(Exec, EveryErrorHasItsNumberAndColumn) {
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.line);
    // A new context for each case keeps arrays and strings set up for one line from changing the
    // error of the next.
    Context fresh(pc);
    fresh.sh.command_mode = true;
    if (c.setup) c.setup(fresh);
    fresh.sh.line = ru(c.line);
    execute_line(fresh);
    EXPECT_EQ(fresh.sh.error_number, c.number);
    EXPECT_EQ(fresh.sh.error_column, c.column);
    EXPECT_EQ(fresh.sh.stop_message, error_text(c.number));
  }
}

TEST_F(Exec, IndentIsCountedAndColumnsStayInTheTrimmedLine) {
  // The line has four blanks in front, yet the column is 6 and not 10. The blanks are removed from
  // sh.line itself and their number is kept in indent_count, from which the typed position can be
  // worked out.
  run("    A=1/0");
  EXPECT_EQ(cx.sh.indent_count, 4);
  EXPECT_EQ(cx.sh.error_number, 9);
  EXPECT_EQ(cx.sh.error_column, 6);
  EXPECT_EQ(cx.sh.line, "A=1/0");
}

TEST_F(Exec, StopMessageIsClearedAtTheStartOfEachLine) {
  // An empty stop_message is how these tests recognise success, so a message left over from the
  // failed line would make the good one look stopped.
  run("A=1/0");
  ASSERT_FALSE(cx.sh.stop_message.empty());
  run("A=2");
  EXPECT_TRUE(cx.sh.stop_message.empty());
  EXPECT_EQ(var('A'), 2);
}

// ---- division-mode lines, comments, labels ----

TEST_F(Exec, DivisionModeLinesAreExactAndActAsComments) {
  struct Case {
    const char* line;
    int mode;
  } cases[] = {{"!nul", 0}, {"!one", 1}, {"!err", -1}, {" !nul", 5}, {"!NUL", 5}, {"!nul ", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // None of these lines sets the mode to 5, so finding 5 afterwards shows that the line passed
    // as a plain comment. A blank in front or behind, or capitals, is enough for that.
    cx.sh.division_mode = 5;
    run(c.line);
    EXPECT_EQ(cx.sh.division_mode, c.mode);
    EXPECT_TRUE(cx.sh.stop_message.empty());
  }
}

TEST_F(Exec, ZeroByZeroFollowsTheDivisionMode) {
  // The mode outlives its line and governs the next one: 0/0 gives 0 after !nul, 1 after !one, and
  // error 9 after !err.
  run("!nul");
  run("A=0/0");
  EXPECT_EQ(var('A'), 0);
  EXPECT_EQ(cx.sh.error_number, 0);
  run("!one");
  run("A=0/0");
  EXPECT_EQ(var('A'), 1);
  run("!err");
  run("A=0/0");
  EXPECT_EQ(cx.sh.error_number, 9);
}

TEST_F(Exec, CommentsAndLabelsExecuteNothingAndDoNotPoll) {
  for (const char* line : {"! A=1/0", "@loop", "@", "!", "  !x", "  @"}) {
    SCOPED_TRACE(line);
    // The waiting key and the number 77 are both markers. A comment or label must return before
    // the poll, which would take the key, and before the error number is cleared.
    pc.push_key(Key::ch('k'));
    cx.sh.error_number = 77;
    run(line);
    EXPECT_TRUE(cx.sh.stop_message.empty());
    EXPECT_EQ(cx.sh.error_number, 77);  // not even reset
    EXPECT_TRUE(pc.key_pending());
    // Empties the queue, or the next round would start with two keys waiting.
    pc.flush_keys();
  }
}

// ---- string assignments ----

struct StringCase {
  const char* line;
  const char* expected;  // of $1
  std::function<void(Context&)> setup = nullptr;
};

// One character after an item is skipped as a separator, whatever it is: a blank, plus, comma,
// semicolon, # or ! all join. Numbers keep a place for the sign and drop a leading zero, so 3
// gives " 3" and 0.5 gives " .5". A %MID length beyond the end is cut, so 9 characters of AB are
// AB.
const StringCase kStrings[] = {
    {"$1='AB' 'CD'", "ABCD"},
    {"$1='AB'+'CD',''", "ABCD"},
    {"$1='a b'", "a b"},
    {"$1='A'+X", "A 3", [](Context& cx) { cx.mem.var[24] = 3; }},
    {"$1='A'+X", "A-2.5", [](Context& cx) { cx.mem.var[24] = -2.5f; }},
    {"$1=X", " .5", [](Context& cx) { cx.mem.var[24] = 0.5f; }},
    {"$1=$2 $2", "ABAB", ab_in_2},
    {"$1=$1+'!'", "ABC!", abc_in_1},
    {"$1=%CHR(3,65)", "AAA"},
    {"$1=%chr(2,66)", "BB"},
    {"$1=%CHR(0,65)", ""},
    {"$1=%CHR(2.5,67)", "CC"},
    {"$1=%CHR(1+1,64+2)+'x'", "BBx"},
    {"$1=%MID($2,2,1)", "B", ab_in_2},
    {"$1=%mid($2,1,9)", "AB", ab_in_2},
    {"$1=%MID($2,2,0)", "", ab_in_2},
    {"$1=%MID($2,1,1)+%MID($2,2,1)", "AB", ab_in_2},
    {"$1=%MID($2;2,1)", "B", ab_in_2},  // the character before s is not examined
    {"$1=%MID($2,1,1)#'C'", "AC", ab_in_2},
    {"$1=%CHR(2,65)!'B'", "AAB"},
    {"$1=X;'x'", " 3x", [](Context& cx) { cx.mem.var[24] = 3; }},
    {"$1=$A", "hello",
     [](Context& cx) {
       // The value 2 in A picks the second line, element 1 of the vector. $A comes back without
       // the blanks that fill the line to 75.
       declare_text(cx, 2, 2);
       cx.mem.text_table[1].replace(0, 5, "hello");
       cx.mem.var[1] = 2;
     }},
    {"$1=%MID($A,4,4)", "lo  ",
     [](Context& cx) {
       // %MID sees the padded line and keeps its blanks: four characters from position 4 of hello
       // are "lo" and two blanks.
       declare_text(cx, 1, 1);
       cx.mem.text_table[0].replace(0, 5, "hello");
       cx.mem.var[1] = 1;
     }},
};

TEST_F(Exec, StringAssignmentsBuildTheirItems) {
  for (const StringCase& c : kStrings) {
    SCOPED_TRACE(c.line);
    Context fresh(pc);
    fresh.sh.command_mode = true;
    if (c.setup) c.setup(fresh);
    fresh.sh.line = c.line;
    execute_line(fresh);
    EXPECT_EQ(fresh.sh.error_number, 0);
    EXPECT_TRUE(fresh.sh.stop_message.empty());
    EXPECT_EQ(fresh.mem.str[1], c.expected);
  }
}

TEST_F(Exec, DateAndTimeComeFromTheClock) {
  fe.set_start_time(13 * 3600 + 5 * 60 + 9);
  run("$1=%DATE");
  int d, m, y;
  // The expected date is read from the same machine and not written out, so the test does not
  // depend on the day it runs; the time can be fixed because the start time was set above.
  pc.date(d, m, y);
  char expect[16];
  std::snprintf(expect, sizeof expect, "%02d-%02d-%04d", d, m, y);
  EXPECT_EQ(str(1), expect);
  run("$2=%time");
  EXPECT_EQ(str(2), "13:05:09");
  run("$3=%DATE+%TIME");
  EXPECT_EQ(str(3), std::string(expect) + "13:05:09");
}

TEST_F(Exec, TextTableLinesArePaddedOrCutTo75) {
  declare_text(cx, 2, 2);
  // The value of B chooses the line: 2 is element 1 of the table. The other line is checked at the
  // end, as a cut that came too late would spill 80 characters into what follows.
  var('B') = 2;
  run("$B='hello'");
  EXPECT_EQ(cx.mem.text_table[1], "hello" + std::string(70, ' '));
  run("$b=%CHR(80,88)");  // the letter is read without regard to case
  EXPECT_EQ(cx.mem.text_table[1], std::string(75, 'X'));
  EXPECT_EQ(cx.mem.text_table[0], std::string(75, ' '));
}

TEST_F(Exec, CharacterReplacement) {
  // Replacing a character never changes the length of the string. The code on the right may be an
  // expression, as 64+4 = 68 for D.
  str(1) = "ABC";
  run("$1[1]=66");
  EXPECT_EQ(str(1), "BBC");
  run("$1[1.5]=67");  // rounds to 2
  EXPECT_EQ(str(1), "BCC");
  run("$1[3]=64+4");
  EXPECT_EQ(str(1), "BCD");
  declare_text(cx, 1, 1);
  var('A') = 1;
  // Position 75 is the last in a table line and still allowed; the error table has 76 as the first
  // one refused.
  run("$A[75]=33");
  EXPECT_EQ(cx.mem.text_table[0], std::string(74, ' ') + "!");
}

// A start below 1 or a negative length is fault 5, whereas a start past the end is the ordinary
// error 13 of the table above. $1 keeps its old text, so the assignment waits until the whole
// right side is built.
TEST_F(Exec, MidWithABadStartOrLengthIsAFault) {
  for (const char* line : {"$1=%MID($2,0,1)", "$1=%MID($2,1,-1)", "$1=%MID($2,-3,1)"}) {
    SCOPED_TRACE(line);
    str(2) = "AB";
    str(1) = "old";
    cx.sh.line = line;
    EXPECT_THROW(
        {
          try {
            execute_line(cx);
          } catch (const Fault& f) {
            // The code is checked here and the fault thrown on, because EXPECT_THROW looks at the
            // type alone.
            EXPECT_EQ(f.code, 5);
            throw;
          }
        },
        Fault);
    EXPECT_EQ(str(1), "old");
  }
}

TEST_F(Exec, AStringPastItsLimitIsAFault) {
  run("$1=%CHR(1024,65)");
  // Four doublings take 1024 characters to 16384. A fifth would make 32768, one more than a string
  // may hold, and gives fault 15 with $1 left as it was.
  for (int i = 0; i < 4; ++i) run("$1=$1 $1");
  ASSERT_EQ(str(1).size(), 16384u);
  cx.sh.line = "$1=$1 $1";
  try {
    execute_line(cx);
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.code, 15);
  }
  EXPECT_EQ(str(1).size(), 16384u);
  // 16384 + 16383 = 32767, which is the longest string allowed.
  run("$2=$1+%MID($1,1,16383)");  // exactly the limit fits
  EXPECT_EQ(cx.sh.error_number, 0);
  EXPECT_EQ(str(2).size(), 32767u);
}

TEST_F(Exec, StringVariablesAreHeldInTheTextPool) {
  run("$1=%CHR(1024,65)");
  for (int i = 0; i < 4; ++i) run("$1=$1 $1");
  run("$1=$1+%MID($1,1,16383)");
  ASSERT_EQ(str(1).size(), 32767u);
  int faulted_at = 0;
  // Copies the full string until the pool gives out. Eight such strings make 262136 characters and
  // nine would make 294903, over the 262144 checked below, so a copy must fail by $9 at the
  // latest. Which one it is stays open.
  for (int d = 2; d <= 9 && !faulted_at; ++d) {
    cx.sh.line = "$" + std::to_string(d) + "=$1";
    try {
      execute_line(cx);
    } catch (const Fault& f) {
      EXPECT_EQ(f.code, 14);
      faulted_at = d;
    }
  }
  ASSERT_GT(faulted_at, 0);
  // The failed assignment leaves its target empty and not partly filled.
  EXPECT_TRUE(str(faulted_at).empty());
  size_t held = 0;
  for (auto& s : cx.mem.str) held += s.size();
  EXPECT_LE(held, 262144u);
}

// ---- numeric forms ----

TEST_F(Exec, AssignmentsUpperCaseTheLine) {
  var('B') = 4;
  run("a=b*2");
  EXPECT_EQ(var('A'), 8);
  run("c = 5");  // blanks before "=": not an assignment
  EXPECT_NE(cx.sh.error_number, 0);
  EXPECT_EQ(var('C'), 0);
}

// What follows the colon is read as text and not as an expression: blanks are passed over, a
// number is taken as far as it goes, and the rest is dropped. So "  7x" gives 7, and "abc" gives 0
// without an error.
TEST_F(Exec, ColonReadsTheLeadingNumber) {
  struct Case {
    const char* line;
    float value;
  } cases[] = {{"A:12.5", 12.5f}, {"A:-1.5E3", -1500}, {"A:abc", 0}, {"A:  7x", 7},
               {"A: ", 0},        {"A:+.25", 0.25f},   {"a:3", 3},   {"A:1E2", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Set to 99 so that a stored 0 can be told from a line that stored nothing.
    var('A') = 99;
    run(c.line);
    EXPECT_EQ(cx.sh.error_number, 0);
    EXPECT_FLOAT_EQ(var('A'), c.value);
  }
}

TEST_F(Exec, ColonReadsCharacterCodes) {
  str(1) = "A\xE0z";  // a Cyrillic letter in the middle keeps its CP866 code
  run("K:$1[2]");
  // The byte must be read as unsigned: 0xE0 gives 224, while a signed char would give -32.
  EXPECT_EQ(var('K'), 0xE0);
  run("K:$1[3]");
  EXPECT_EQ(var('K'), 'z');
  declare_text(cx, 2, 2);
  cx.mem.text_table[1][74] = '#';
  var('T') = 2;
  run("K:$T[75]");
  EXPECT_EQ(var('K'), '#');
  run("K:$t[1]");
  EXPECT_EQ(var('K'), ' ');
  declare_1d(cx, "K", 3);
  run("K[2]:$1[1]");
  // Once K has an array, the indexed form stores there and not in the variable K used above.
  EXPECT_EQ(a1('K', 2), 'A');
}

TEST_F(Exec, ElementsAreAddressedByRoundedIndices) {
  declare_1d(cx, "A", 4);
  declare_2d(cx, "A", 2, 3);
  var('I') = 3;
  run("A[2]=7");
  run("A[I]=8");
  // Element 2 already holds 7, and the 9 found there at the end proves the rounding; rounding up
  // would have put it in element 3 over the 8.
  run("A[2.5]=9");  // halves go to the even neighbour: element 2
  run("A[1,3]=5");
  run("A[2,I-1]=6");
  run("A=1");  // the variable is separate from both arrays
  EXPECT_EQ(a1('A', 2), 9);
  EXPECT_EQ(a1('A', 3), 8);
  EXPECT_EQ(a2('A', 1, 3), 5);
  EXPECT_EQ(a2('A', 2, 2), 6);
  EXPECT_EQ(var('A'), 1);
}

TEST_F(Exec, FillsEvaluateAnewForEveryElement) {
  declare_1d(cx, "AC", 4);
  declare_2d(cx, "B", 2, 3);
  // In a one-dimensional fill ? stands for the index being filled, so element 3 gets 3 * 3 = 9.
  run("A[]=?*?");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(a1('A', i), float(i * i));
  // ?1 is the row and ?2 the column: row 2, column 3 gets 2 * 10 + 3 = 23.
  run("B[,]=?1*10+?2");
  const float expect[2][3] = {{11, 12, 13}, {21, 22, 23}};
  for (int r = 1; r <= 2; ++r)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(a2('B', r, k), expect[r - 1][k - 1]);
  // A[] with empty brackets on the right means the element at the same position as the one being
  // filled.
  run("C[]=A[]+1");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(a1('C', i), float(i * i + 1));
  // The next line starts with the fill position cleared.
  run("D=?");
  EXPECT_EQ(cx.sh.error_number, 3);
}

TEST_F(Exec, AFailingElementStopsTheFillAndKeepsWhatWasDone) {
  declare_1d(cx, "A", 5);
  // The first two elements become 10/(1-3) = -5 and 10/(2-3) = -10. At the third the divisor is 0,
  // which stops the fill with error 9; nothing is undone, and the elements from there on keep
  // their declared zeros.
  run("A[]=10/(?-3)");
  EXPECT_EQ(cx.sh.error_number, 9);
  const float expect[] = {-5, -10, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(a1('A', i), expect[i - 1]);
}

TEST_F(Exec, FormulaFromAStringVariable) {
  var('A') = 4;
  // The formula is upper-cased for evaluation like a typed line, so a*2 uses the variable A and
  // gives 8.
  str(3) = "a*2";
  run("X#$3");
  EXPECT_EQ(var('X'), 8);
  EXPECT_EQ(str(3), "a*2");  // the variable itself keeps its case
  declare_1d(cx, "Y", 2);
  run("Y[2]#$3");
  EXPECT_EQ(a1('Y', 2), 8);
}

TEST_F(Exec, StoreRefusesUnknownTargetKinds) {
  cx.sh.line = "A?5";
  // The target is built by hand, with a kind that the store does not know. The error takes its
  // column from name_end, here 2, where the odd character stands.
  NumericTarget t;
  t.letter = 1;
  t.kind = 7;
  t.name_end = 2;
  store_numeric_result(cx, t, 1);
  EXPECT_EQ(cx.sh.error_number, 11);
  EXPECT_EQ(cx.sh.error_column, 2);
}

// ---- the keyboard poll ----

TEST_F(Exec, KeysSeenAfterALetterLineBecomeTheLastKeyCode) {
  // A character is kept as its own code and an extended key as its scan code times 256, so F1
  // gives 59 * 256 = 15104. 0xE0 pushed as a character must stay 224.
  struct Case {
    Key key;
    float code;
  } cases[] = {
      {Key::ch('x'), 120}, {Key::ch(13), 13}, {Key::ext(scan::kF1), 59 * 256}, {Key::ch(0xE0), 0xE0}};
  for (const Case& c : cases) {
    pc.push_key(c.key);
    run("A=1");
    EXPECT_EQ(cx.sh.last_key, c.code);
    EXPECT_FALSE(pc.key_pending());
  }
  run("A=2");  // no key: unchanged
  EXPECT_EQ(cx.sh.last_key, 0xE0);
}

TEST_F(Exec, EveryLetterFormThatSucceedsPolls) {
  for (const char* line : {"A:5", "A:$1[1]", "X#$3", "B[2]=1", "B[]=?", "C[,]=?1", "goto 3"}) {
    SCOPED_TRACE(line);
    Context fresh(pc);
    fresh.sh.command_mode = true;
    fresh.mem.str[1] = "x";
    fresh.mem.str[3] = "2";
    declare_1d(fresh, "B", 2);
    declare_2d(fresh, "C", 2, 2);
    // The contexts are new but the machine is shared, so the key has to be taken by this line, or
    // it would still be waiting for the next case.
    pc.push_key(Key::ch('k'));
    fresh.sh.line = line;
    execute_line(fresh);
    EXPECT_TRUE(fresh.sh.stop_message.empty());
    EXPECT_EQ(fresh.sh.last_key, 'k');
    EXPECT_FALSE(pc.key_pending());
  }
}

TEST_F(Exec, TheInterruptKeyStopsAfterTheLineDidItsWork) {
  // Ctrl+C, pressed out of a terminal user's habit, stops a run as well.
  for (uint8_t code : {keycode::kInterrupt, keycode::kCtrlC}) {
    SCOPED_TRACE(int(code));
    // Back to 0 for each code, so that the 1 found afterwards shows the assignment was carried out
    // once before the interrupt was acted on.
    var('A') = 0;
    pc.push_key(Key::ch(code));
    run("A=A+1");
    EXPECT_EQ(var('A'), 1);
    // The same number and message as the stop command gives, so a caller cannot tell the two apart
    // by them.
    EXPECT_EQ(cx.sh.error_number, -1);
    EXPECT_EQ(cx.sh.stop_message, ru("работа программы прервана"));
  }
  // Any other control key is only the last key.
  pc.push_key(Key::ch(4));
  run("A=A+1");
  EXPECT_TRUE(cx.sh.stop_message.empty());
  EXPECT_EQ(cx.sh.last_key, 4);
}

// The first two lines succeed but are string lines, and the last two fail. In both groups the
// interrupt stays in the queue for a later line that does poll.
TEST_F(Exec, StringLinesAndFailedLinesDoNotPoll) {
  for (const char* line : {"$1='x'", "$1[1]=65", "A=1/0", "A[1]=1"}) {
    SCOPED_TRACE(line);
    pc.push_key(Key::ch(keycode::kInterrupt));
    run(line);
    EXPECT_NE(cx.sh.error_number, -1);
    EXPECT_TRUE(pc.key_pending());
    pc.flush_keys();
  }
}

// ---- commands ----

TEST_F(Exec, OtherLetterLinesGoToTheCommandTable) {
  // A blank before the equals sign is enough to make this a command name, which is not found:
  // error 29, at column 1 because the name as a whole is refused.
  run("A = 5");
  EXPECT_EQ(cx.sh.error_number, 29);
  EXPECT_EQ(cx.sh.error_column, 1);
  run("AB=5");
  EXPECT_EQ(cx.sh.error_number, 29);
  run("stop");
  EXPECT_EQ(cx.sh.error_number, -1);
  EXPECT_EQ(cx.sh.stop_message, ru("работа программы прервана"));
}

TEST_F(Exec, ACommandThatSucceededIsFollowedByThePoll) {
  cx.sh.current_line = 5;
  pc.push_key(Key::ch('q'));
  run("goto 9");
  EXPECT_TRUE(cx.sh.stop_message.empty());
  // goto 9 leaves 8, one below its target, in place of the 5 set above.
  EXPECT_EQ(cx.sh.current_line, 8);
  EXPECT_EQ(cx.sh.last_key, 'q');
}

}  // namespace
}  // namespace torva
