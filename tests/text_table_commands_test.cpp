// memc, curr, umem and data through the command table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "fault_of.h"

namespace torva {
namespace {

using test::CommandBench;

// A is 1 and Z is 26, the index used for both the variables and the array slots.
int L(char c) { return c - 'A' + 1; }
std::string blank() { return std::string(75, ' '); }
// Table lines are 75 characters wide. A longer s would wrap the unsigned subtraction, so callers
// must stay within 75.
std::string padded(const std::string& s) { return s + std::string(75 - s.size(), ' '); }

// 1-D arrays A and B of three elements, 2-D arrays A and M of 2 x 3, all
// elements non-zero; variables A..Z = 1..26; a text table of 3 lines.
void fill_storage(CommandBench& b) {
  auto& m = b.cx.mem;
  for (int i = 1; i <= 26; ++i) m.var[i] = float(i);
  m.a1.length = 3;
  m.a1.members = 2;
  // A slot holds the array's place in the block, counted from 1, and 0 means not declared. The
  // arrays lie back to back: A has elements 1 to 3 and B has 4 to 6.
  m.a1.slot[L('A')] = 1;
  m.a1.slot[L('B')] = 2;
  m.a1.block = {1, 2, 3, 4, 5, 6};
  m.a2.rows = 2;
  m.a2.cols = 3;
  m.a2.members = 2;
  m.a2.slot[L('A')] = 1;
  m.a2.slot[L('M')] = 2;
  // Each member takes 2 x 3 = 6 elements, so A is 1 to 6 and M is 7 to 12.
  m.a2.block = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  m.text_table = {padded("one"), padded("two"), padded("three")};
  m.text_capacity = 3;
  // Fewer lines in use than the capacity, so that a command working on the count gives another
  // result than one working on the capacity.
  m.text_count = 2;
}

TEST(MemcCommand, ClearsWhatItsOperandNames) {
  // Both groups have an array A, so the digit alone decides between "1A" and "2A". The last case
  // shows that capitals and an underscore in place of the space are accepted too.
  struct Case {
    const char* line;
    std::vector<float> a1, a2;  // blocks afterwards
    bool vars_cleared, table_blanked;
  } cases[] = {
      {"memc", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, true, false},
      {"memc $$", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, false, true},
      {"memc 1A", {0, 0, 0, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, false, false},
      {"memc 1B", {1, 2, 3, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, false, false},
      {"memc 2A", {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0, 7, 8, 9, 10, 11, 12}, false, false},
      {"MEMC_2M", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}, false, false},
  };
  for (const Case& c : cases) {
    CommandBench b;
    fill_storage(b);
    b.run(c.line);
    EXPECT_FALSE(b.failed()) << c.line;
    EXPECT_EQ(b.cx.mem.a1.block, c.a1) << c.line;
    EXPECT_EQ(b.cx.mem.a2.block, c.a2) << c.line;
    for (int i = 1; i <= 26; ++i) EXPECT_EQ(b.cx.mem.var[i], c.vars_cleared ? 0 : i) << c.line;
    // Every line up to the capacity, the line beyond the count too.
    std::vector<std::string> table = {padded("one"), padded("two"), padded("three")};
    if (c.table_blanked) table = {blank(), blank(), blank()};
    EXPECT_EQ(b.cx.mem.text_table, table) << c.line;
    EXPECT_EQ(b.cx.mem.text_count, 2) << c.line;
  }
}

TEST(MemcCommand, BlankingAnEmptyTableDoesNothing) {
  CommandBench b;
  // The bench is not filled here, so the table has no lines at all.
  b.run("memc $$");
  EXPECT_FALSE(b.failed());
  EXPECT_EQ(b.cx.mem.text_capacity, 0);
  EXPECT_TRUE(b.cx.mem.text_table.empty());
}

TEST(MemcCommand, RefusedOperandsChangeNothing) {
  struct Case {
    const char* line;
    int error, column;
  } cases[] = {
      {"memc 1C", 15, 7},  {"memc 2B", 15, 7}, {"memc 3A", 11, 6}, {"memc $A", 11, 6}, {"memc A$", 11, 6},
      {"memc 1AB", 11, 8}, {"memc ", 11, 5},   {"memc 1", 11, 6},  {"mem", 11, 3},     {"memc $$$", 11, 8},
  };
  for (const Case& c : cases) {
    CommandBench b;
    fill_storage(b);
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(b.cx.mem.a1.block, (std::vector<float>{1, 2, 3, 4, 5, 6})) << c.line;
    EXPECT_EQ(b.cx.mem.a2.block[6], 7) << c.line;
    EXPECT_EQ(b.cx.mem.var[1], 1) << c.line;
    EXPECT_EQ(b.cx.mem.text_table[0], padded("one")) << c.line;
  }
}

// Only A..Z name arrays: any other character there is an index outside the
// table of array slots, the fault reported at the letter.
TEST(MemcCommand, ACharacterOtherThanALetterIsAFault) {
  for (const char* line : {"memc 1a", "memc 2@", "memc 1[", "memc 2 "}) {
    CommandBench b;
    fill_storage(b);
    // The fault leaves run() as an exception instead of being reported through error(), so it has
    // to be caught here.
    EXPECT_EQ(test::fault_of([&] { b.run(line); }), fault::kSubscriptOutOfRange) << line;
    EXPECT_EQ(b.cx.sh.error_column, 7) << line;
    EXPECT_EQ(b.cx.mem.a1.block[0], 1) << line;
  }
}

TEST(CurrCommand, StoresTheSizeItsDigitNames) {
  // Digit 1 gives the length of the 1-D arrays, 2 the rows of the 2-D arrays and 3 the table lines
  // in use, not the capacity. Text after the letter is ignored, as in "curr 3NX". The letter is
  // checked before the digit: "curr 4n" is refused at column 7, "curr 4N" at 6.
  struct Case {
    const char* line;
    float value;  // stored in N, or N left at -7 after the error
    int error, column;
  } cases[] = {
      {"curr 1N", 3, 0, 0},  {"curr 2N", 2, 0, 0},  {"curr 3N", 2, 0, 0},  {"curr 3NX", 2, 0, 0},
      {"curr 3", -7, 11, 7}, {"curr", -7, 11, 5},   {"curr 4N", -7, 3, 6}, {"curr 3n", -7, 3, 7},
      {"curr 4n", -7, 3, 7}, {"curr $N", -7, 3, 6}, {"curr 33", -7, 3, 7},
  };
  for (const Case& c : cases) {
    CommandBench b;
    fill_storage(b);  // L1 = 3, R2 = 2 (C2 = 3), 2 of 3 table lines in use
    // No size is negative and fill_storage puts 14 in N, so -7 can only mean that nothing was
    // stored.
    b.cx.mem.var[L('N')] = -7;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    if (c.error) {
      EXPECT_EQ(b.column(), c.column) << c.line;
    }
    EXPECT_EQ(b.cx.mem.var[L('N')], c.value) << c.line;
  }
}

TEST(CurrCommand, FollowsTheDeclarations) {
  CommandBench b;
  b.run("size 10");
  b.run("curr 3N");
  EXPECT_EQ(b.cx.mem.var[L('N')], 10);
  b.run("size [4,9] M");
  b.run("curr 2R");
  // The first dimension, 4, is the number of rows; the 9 is not reported.
  EXPECT_EQ(b.cx.mem.var[L('R')], 4);
  b.run("curr 1S");
  EXPECT_EQ(b.cx.mem.var[L('S')], 0);
}

TEST(UmemCommand, ReleasesOneGroupAndLeavesTheOthers) {
  for (char k : {'1', '2', '3'}) {
    CommandBench b;
    fill_storage(b);
    b.run(std::string("umem ") + k);
    EXPECT_FALSE(b.failed()) << k;
    const auto& m = b.cx.mem;
    EXPECT_EQ(m.a1.block.empty(), k == '1') << k;
    EXPECT_EQ(m.a1.length == 0 && m.a1.members == 0 && m.a1.slot[L('A')] == 0 && m.a1.slot[L('B')] == 0,
              k == '1')
        << k;
    EXPECT_EQ(m.a2.block.empty(), k == '2') << k;
    EXPECT_EQ(m.a2.rows == 0 && m.a2.cols == 0 && m.a2.members == 0 && m.a2.slot[L('M')] == 0, k == '2') << k;
    EXPECT_EQ(m.text_table.empty() && m.text_capacity == 0 && m.text_count == 0, k == '3') << k;
  }
}

TEST(UmemCommand, RefusedOperands) {
  // A wrong digit is reported at its own column, a missing one at column 1.
  struct Case {
    const char* line;
    int error, column;
  } cases[] = {{"umem 4", 3, 6}, {"umem 0", 3, 6}, {"umem", 11, 1}, {"umem ", 11, 1}, {"umem A", 3, 6}};
  for (const Case& c : cases) {
    CommandBench b;
    fill_storage(b);
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(b.cx.mem.a1.members, 2) << c.line;
    EXPECT_EQ(b.cx.mem.a2.members, 2) << c.line;
    EXPECT_EQ(b.cx.mem.text_capacity, 3) << c.line;
  }
}

// A program whose lines 10 to 14 are "@w", "alpha", "beta", an empty line
// and "gamma", lines 999 and 1000 "end1" and "end2", and a text table of
// 5 lines, 4 of them in use.
struct DataBench : CommandBench {
  DataBench() {
    auto& p = cx.sh.program;
    p.set(10, "@w");
    p.set(11, "alpha");
    p.set(12, "beta");
    p.set(14, "gamma");
    p.set(20, "@twice");
    p.set(21, "  @TWICE");
    p.set(999, "end1");
    p.set(1000, std::string(75, 'z'));
    // Dots tell an untouched line from one that was overwritten with blanks.
    cx.mem.text_table.assign(5, std::string(75, '.'));
    cx.mem.text_capacity = 5;
    cx.mem.text_count = 4;
  }
  std::vector<std::string> table() const { return cx.mem.text_table; }
};

TEST(DataCommand, CopiesProgramLinesIntoTheTable) {
  const std::string dots(75, '.');
  struct Case {
    const char* line;
    std::vector<std::string> table;
  } cases[] = {
      {"data 1;3;@w", {padded("alpha"), padded("beta"), blank(), dots, dots}},
      {"data 2;4;@W", {dots, padded("alpha"), padded("beta"), blank(), dots}},
      {"data 4;4;14", {dots, dots, dots, padded("gamma"), dots}},
      {"data 1;1;2*5+1", {padded("alpha"), dots, dots, dots, dots}},
      {"data 1.5;2.5;@w", {dots, padded("alpha"), dots, dots, dots}},  // both round to 2
      {"data 1;2;999", {padded("end1"), std::string(75, 'z'), dots, dots, dots}},
      {"data 3;3;1000", {dots, dots, std::string(75, 'z'), dots, dots}},
  };
  for (const Case& c : cases) {
    DataBench b;
    b.run(c.line);
    EXPECT_FALSE(b.failed()) << c.line << ": " << b.error();
    EXPECT_EQ(b.table(), c.table) << c.line;
    EXPECT_EQ(b.cx.mem.text_count, 4) << c.line;
    EXPECT_EQ(b.cx.sh.current_line, 0) << c.line << ": no jump";
  }
}

TEST(DataCommand, EveryCheckComesBeforeTheCopy) {
  struct Case {
    const char* line;
    int error, column;
  } cases[] = {
      {"data 1;2", 11, 8},           {"data 1;2;", 11, 9},
      {"data 0;2;@w", 13, 6},        {"data 0.9;2;@w", 13, 8},
      {"data 3;2;@w", 13, 8},        {"data 1;5;@w", 18, 8},
      {"data 1;4.5;@w", 18, 10},     {"data 1;2 @w", 19, 11},
      {"data 1;2;@x", 24, 10},       {"data 1;2;@twice", 27, 10},
      {"data 1;2;0", 12, 10},        {"data 1;2;1001", 12, 13},
      {"data 1;3;999", 12, 12},      {"data 2;4;998.6", 12, 14},
      {"data 1.6;2.4;1000", 12, 17},  // 1000 + 0.8 is past line 1000
      {"data 2.5;3.5;999", 12, 16},   // lines 2 to 4 would need line 1001
  };
  for (const Case& c : cases) {
    DataBench b;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(b.table(), std::vector<std::string>(5, std::string(75, '.'))) << c.line;
  }
}

}  // namespace
}  // namespace torva
