/*
 * Runs the size, sort, mina, maxa, suma, incr, decr, radi and grds commands as text lines through
 * a CommandBench and checks what they leave in the interpreter's memory. A refused line shows up
 * as an error number with a column, while some failures arrive as a thrown Fault, so the two are
 * tested differently. Most tests walk a table of cases and build a new bench for each row, which
 * keeps storage and errors of one row out of the next. Arrays are reached through a slot per
 * letter, a number of the member inside the block that its group shares.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "lang/expression.h"
#include "lang/memory.h"
#include "pc/fault.h"

namespace torva {
namespace {

using test::CommandBench;

// Variables and slots are numbered from 1, so 'A' gives 1 and 'Z' gives 26. Pass capitals only:
// 'a' would give 33, beyond the letters.
int L(char c) { return c - 'A' + 1; }

// Copies one 1-D array out of the shared block. Slot 0 means the letter has no array, and the
// result is then empty, so comparing it with expected elements fails instead of reading a member
// that does not exist.
std::vector<float> array_of(CommandBench& b, char letter) {
  auto& a = b.cx.mem.a1;
  std::vector<float> v;
  int m = a.slot[L(letter)];
  if (m == 0) return v;
  for (int i = 1; i <= a.length; ++i) v.push_back(a.at(m, i));
  return v;
}

// The range is tested on the value before rounding: 850.4 and 0.6 are refused although they would
// round to 850 and 1, while 5.5 is inside the range and becomes 6 lines. Column 6 is where the
// expression starts.
TEST(SizeCommandTextTable, DeclaresBlankLines) {
  struct Case {
    const char* line;
    int lines;  // 0 when refused with error 14 at column 6
  } cases[] = {{"size 10", 10}, {"size 850", 850}, {"size 1", 1},  {"size 5.5", 6},   {"size 2*N", 8},
               {"size 851", 0}, {"size 0", 0},     {"size -3", 0}, {"size 850.4", 0}, {"size 0.6", 0}};
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.var[L('N')] = 4;
    b.run(c.line);
    if (c.lines == 0) {
      EXPECT_EQ(b.error(), 14) << c.line;
      EXPECT_EQ(b.column(), 6) << c.line;
      EXPECT_EQ(b.cx.mem.text_capacity, 0) << c.line;
      continue;
    }
    EXPECT_FALSE(b.failed()) << c.line;
    EXPECT_EQ(b.cx.mem.text_capacity, c.lines) << c.line;
    EXPECT_EQ(b.cx.mem.text_count, c.lines) << c.line;
    ASSERT_EQ(b.cx.mem.text_table.size(), size_t(c.lines));
    for (const std::string& l : b.cx.mem.text_table) ASSERT_EQ(l, std::string(75, ' '));
  }
}

// The altered line and the lowered count show that a second size rebuilds both; merely cutting the
// table from 3 lines to 2 would leave the x characters in the first line.
TEST(SizeCommandTextTable, ReplacesThePreviousTable) {
  CommandBench b;
  b.run("size 3");
  b.cx.mem.text_table[0] = std::string(75, 'x');
  b.cx.mem.text_count = 1;
  b.run("size 2");
  EXPECT_EQ(b.cx.mem.text_count, 2);
  EXPECT_EQ(b.cx.mem.text_table[0], std::string(75, ' '));
}

TEST(SizeCommandTextTable, KeepsAReserveOfFreeMemory) {
  CommandBench b;
  // The two arrays take 1,000,000 and 30,000 elements out of this budget. What is left must be
  // under 32000 + 850 * 75 = 95750 bytes, or the limit of 850 lines would be met before the memory
  // limit.
  b.cx.sh.memory_budget = 2000000;
  b.run("size [1000,1000] M");
  ASSERT_FALSE(b.failed());
  b.run("size [30000] A");
  ASSERT_FALSE(b.failed());
  const long free = free_memory(b.cx);
  // The largest table whose lines and the 32000-byte reserve still fit.
  const long most = (free - 32000) / 75;
  // With most below 850, most + 1 is still a permitted line count, so the error 14 below can come
  // only from the lack of memory.
  ASSERT_GT(most, 1);
  ASSERT_LT(most, 850);
  b.run("size " + std::to_string(most + 1));
  EXPECT_EQ(b.error(), 14);
  EXPECT_EQ(b.column(), 6);
  EXPECT_EQ(b.cx.mem.text_capacity, 0);
  b.run("size " + std::to_string(most));
  EXPECT_FALSE(b.failed());
  EXPECT_EQ(b.cx.mem.text_capacity, most);
}

// Columns count from 1. In "size 2+a" the a is character 8; in "size 1/0" the error stands at 9,
// just past the last character.
TEST(SizeCommandTextTable, Faults) {
  struct Case {
    const char* line;
    int error, column;
  } cases[] = {{"size", 11, 5}, {"size ", 11, 5}, {"size 2+a", 3, 8}, {"size 1/0", 9, 9}};
  for (const Case& c : cases) {
    CommandBench b;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
  }
}

// All 1-D arrays form one group with a common length and block, so declaring E alone takes A and B
// away. The 2-D group is separate and has to survive both 1-D declarations.
TEST(SizeCommandArrays, DeclaresOneGroupAndDropsItsOldMembers) {
  CommandBench b;
  b.run("size [3,4] M");
  ASSERT_FALSE(b.failed());
  b.run("size [10] A,B");
  ASSERT_FALSE(b.failed());
  EXPECT_EQ(b.cx.mem.a1.length, 10);
  EXPECT_EQ(b.cx.mem.a1.members, 2);
  EXPECT_EQ(array_of(b, 'A'), std::vector<float>(10, 0.0f));
  EXPECT_EQ(b.cx.mem.a1.slot[L('B')], 2);

  b.run("size [5] E");
  ASSERT_FALSE(b.failed());
  EXPECT_EQ(b.cx.mem.a1.slot[L('A')], 0);
  EXPECT_EQ(b.cx.mem.a1.slot[L('B')], 0);
  EXPECT_EQ(array_of(b, 'E'), std::vector<float>(5, 0.0f));

  const auto& a2 = b.cx.mem.a2;  // untouched by the 1-D declarations
  EXPECT_EQ(a2.rows, 3);
  EXPECT_EQ(a2.cols, 4);
  EXPECT_EQ(a2.members, 1);
  EXPECT_EQ(a2.slot[L('M')], 1);
  EXPECT_EQ(a2.block, std::vector<float>(12, 0.0f));
}

// A length of 2.5 becomes 2, while 5.5 lines in the text form become 6, which agrees with rounding
// halves to the even number. A separator at the end of the line adds no member.
TEST(SizeCommandArrays, SizesAndLetters) {
  struct Case {
    const char* line;
    int length, members;
    std::vector<std::pair<char, int>> slots;
  } cases[] = {
      {"size [32000] A", 32000, 1, {{'A', 1}}},
      {"size [N] A", 7, 1, {{'A', 1}}},
      {"size [N+1] A;B;C", 8, 3, {{'A', 1}, {'B', 2}, {'C', 3}}},
      {"size [2.5] A", 2, 1, {{'A', 1}}},
      {"size [4] A,A", 4, 2, {{'A', 2}}},  // a repeated letter ends as the later member
      {"size [4] A,", 4, 1, {{'A', 1}}},
      {"size [4]xAxB", 4, 2, {{'A', 1}, {'B', 2}}},  // separators are not examined
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.var[L('N')] = 7;
    b.run(c.line);
    ASSERT_FALSE(b.failed()) << c.line << " error " << b.error();
    EXPECT_EQ(b.cx.mem.a1.length, c.length) << c.line;
    EXPECT_EQ(b.cx.mem.a1.members, c.members) << c.line;
    for (auto [letter, member] : c.slots) EXPECT_EQ(b.cx.mem.a1.slot[L(letter)], member) << c.line;
    // The block has room for each member counted, reachable or not: "size [4] A,A" takes 8
    // elements though one letter leads to just 4 of them.
    EXPECT_EQ(b.cx.mem.a1.block.size(), size_t(c.length) * c.members);
  }
}

// The discarded column records the order of the work. Errors inside the brackets leave the old
// group alone; once the dimensions are accepted the group is dropped, so a bad letter list or a
// lack of room finds it already gone. In "size [5]A" the A is passed over as a separator, which
// leaves no letter and gives error 11 at column 9.
TEST(SizeCommandArrays, FaultsAndTheDiscardedGroup) {
  struct Case {
    const char* line;
    int error, column;
    bool discarded;  // the old group of that dimension is gone
  } cases[] = {
      {"size [0] A", 13, 7, false},      {"size [32001] A", 13, 7, false}, {"size [0.6] A", 13, 7, false},
      {"size [-1,4] M", 13, 7, false},   {"size [3,0] M", 13, 8, false},   {"size [3,32001] M", 13, 8, false},
      {"size [10 A", 11, 10, false},     {"size [a] A", 3, 8, false},      {"size [2+a] A", 3, 10, false},
      {"size [] A", 13, 7, false},       {"size [", 11, 6, false},         {"size [5]A", 11, 9, true},
      {"size [10]", 11, 10, true},       {"size [10] ", 11, 10, true},     {"size [10] a", 11, 11, true},
      {"size [10] A,b", 11, 13, true},   {"size [10] A,1", 11, 13, true},  {"size [400] A,B,C", 14, 5, true},
      {"size [20,30] P,Q", 14, 5, true},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.sh.memory_budget = 1000;
    b.run("size [5] X");
    b.run("size [2,2] Y");
    ASSERT_FALSE(b.failed());
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    const std::string line = c.line;
    // A comma before the closing bracket marks a 2-D line; the comma in "size [10] A,B" comes
    // after it. With neither character present, as in "size [10 A", both searches give npos and
    // the line counts as 1-D.
    const bool two_d = line.find(',') < line.find(']');
    const auto& mine = two_d ? b.cx.mem.a2.slot : b.cx.mem.a1.slot;
    const auto& other = two_d ? b.cx.mem.a1.slot : b.cx.mem.a2.slot;
    EXPECT_EQ(mine[L(two_d ? 'Y' : 'X')] == 0, c.discarded) << c.line;
    EXPECT_EQ(other[L(two_d ? 'X' : 'Y')], 1) << c.line << ": the other group stays";
    if (c.discarded) {
      // All 26 letters are checked, not just the old one: in "size [10] A,b" the A has been read
      // before the error, and a slot left for it would point into an empty block.
      for (int l = 1; l <= 26; ++l) EXPECT_EQ(mine[l], 0) << c.line << ": no slot without storage";
      EXPECT_TRUE(two_d ? b.cx.mem.a2.block.empty() : b.cx.mem.a1.block.empty());
    }
  }
}

// The budget is shared and may be used up exactly: 50 + 50 = 100 passes, 50 + 51 = 101 does not.
TEST(SizeCommandArrays, CapacityCountsBothGroups) {
  CommandBench b;
  b.cx.sh.memory_budget = 100;
  b.run("size [10,5] M");  // 50
  ASSERT_FALSE(b.failed());
  b.run("size [50] A");  // 50 + 50
  EXPECT_FALSE(b.failed());
  b.run("size [51] A");  // 50 + 51
  EXPECT_EQ(b.error(), 14);
  EXPECT_EQ(b.column(), 5);
}

// A negative D sorts downwards, zero or a positive D upwards, whatever its size. Elements after
// the first N keep their places: {3, 1, 2} with N = 2 becomes {1, 3, 2}.
TEST(SortCommand, ArraysAscendingAndDescending) {
  struct Case {
    std::vector<float> before;
    float n, d;
    std::vector<float> after;
  } cases[] = {
      {{3, 1, 2}, 3, 0, {1, 2, 3}},
      {{3, 1, 2}, 3, -1, {3, 2, 1}},
      {{3, 1, 2}, 2, 0, {1, 3, 2}},
      {{3, 1, 2}, 2.9f, 0, {1, 3, 2}},  // a fractional count acts as its integer part
      {{3, 1, 2}, 1, 0, {3, 1, 2}},
      {{5, -1, 5, 0, 2}, 5, 7, {-1, 0, 2, 5, 5}},
      {{5, -1, 5, 0, 2}, 5, -0.5f, {5, 5, 2, 0, -1}},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.a1 = {};
    b.make_array('A', {});
    b.cx.mem.a1.length = int(c.before.size());
    // After the reset A is the only member, so the block is exactly this array and can be assigned
    // whole.
    b.cx.mem.a1.block = c.before;
    b.cx.mem.var[L('N')] = c.n;
    b.cx.mem.var[L('D')] = c.d;
    b.run("sort A;N;D");
    EXPECT_FALSE(b.failed());
    EXPECT_EQ(array_of(b, 'A'), c.after) << c.n << " " << c.d;
  }
}

// 0.0 and -0.0 compare equal, so the sign bit is what tells them apart and reveals whether the
// sort swapped them.
TEST(SortCommand, EqualElementsKeepTheirOrder) {
  CommandBench b;
  b.make_array('A', {0.0f, -0.0f, -1.0f});
  b.cx.mem.var[L('N')] = 3;
  b.run("sort A;N;D");
  auto v = array_of(b, 'A');
  EXPECT_EQ(v[0], -1.0f);
  EXPECT_FALSE(std::signbit(v[1]));
  EXPECT_TRUE(std::signbit(v[2]));
}

TEST(SortCommand, TextTableByCharacterCode) {
  CommandBench b;
  b.run("size 5");
  auto& t = b.cx.mem.text_table;
  // The Cyrillic line must end up last, so bytes above 127 have to compare as large codes and not
  // as negative chars.
  const std::string lines[] = {"b", "a!", ru("я"), "B", "a"};
  for (int i = 0; i < 5; ++i) t[size_t(i)].replace(0, lines[i].size(), lines[i]);
  b.cx.mem.var[L('N')] = 5;
  b.run("sort $;N;D");
  ASSERT_FALSE(b.failed());
  // Trailing blanks take part: "a" followed by blanks sorts before "a!".
  const std::string want[] = {"B", "a", "a!", "b", ru("я")};
  for (int i = 0; i < 5; ++i) {
    std::string s = want[i];
    s.resize(75, ' ');
    EXPECT_EQ(t[size_t(i)], s) << i;
  }
  // Now only the first two lines, "B" and "a", are put in descending order.
  b.cx.mem.var[L('D')] = -1;
  b.cx.mem.var[L('N')] = 2;
  b.run("sort $;N;D");
  EXPECT_EQ(t[0].substr(0, 2), "a ");
  EXPECT_EQ(t[1].substr(0, 2), "B ");
}

TEST(SortCommand, Faults) {
  struct Case {
    const char* line;
    float n;
    int error, column;
  } cases[] = {
      {"sort A;N", 3, 11, 8},   {"sort A;N;D ", 3, 11, 11},  {"sort B;N;D", 3, 15, 6},
      {"sort a;N;D", 3, 15, 6}, {"sort A;n;D", 3, 3, 8},     {"sort A;N;d", 3, 3, 10},
      {"sort A;N;D", 0, 13, 8}, {"sort A;N;D", 4, 13, 8},    {"sort A;N;D", 0.5f, 13, 8},
      {"sort $;N;D", 4, 13, 8}, {"sort A;N;D", 3.5f, 13, 8}, {"sort A;N;d", 4, 13, 8},
      {"sort 1;N;D", 3, 15, 6}, {"sort B;n;d", 3, 15, 6},    {"sort", 3, 11, 4},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.run("size 10");
    // Ten lines are declared but three are in use, and "sort $" with N = 4 must fail by the count
    // in use.
    b.cx.mem.text_count = 3;
    b.make_array('A', {3, 1, 2});
    b.cx.mem.var[L('N')] = c.n;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line << " N=" << c.n;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(array_of(b, 'A'), (std::vector<float>{3, 1, 2}));
  }
}

// mina and maxa store the position, counted from 1, and the first one among equals: {2, 9, 9}
// gives 2. In "mina A;A" the result goes to the variable A, which is separate from the array A.
// Near 1e8 neighbouring floats are 8 apart, so each added 1 is rounded away.
TEST(ArrayReductions, IndexOfExtremesAndSum) {
  struct Case {
    const char* line;
    std::vector<float> a;
    float v;
  } cases[] = {
      {"mina A;V", {5, 1, 7, 1}, 2},
      {"maxa A;V", {2, 9, 9}, 2},
      {"mina A;V", {4}, 1},
      {"maxa A;V", {-3, -2, -2}, 2},
      {"suma A;V", {1, 2, 3.5f}, 6.5f},
      {"suma A;V and more", {1e8f, 1, 1}, 1e8f},  // single precision, added in order
      {"mina A;A", {3, 2}, 2},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.make_array('A', {});
    b.cx.mem.a1.length = int(c.a.size());
    b.cx.mem.a1.block = c.a;
    b.run(c.line);
    EXPECT_FALSE(b.failed()) << c.line;
    // The keywords here have four letters, so the result letter is at index 7, as the V in "mina
    // A;V".
    char result = c.line[7];
    EXPECT_EQ(b.cx.mem.var[L(result)], c.v) << c.line;
  }
}

TEST(ArrayReductions, Faults) {
  struct Case {
    const char* line;
    int error, column;
  } cases[] = {{"mina A;", 11, 7},  {"suma A", 11, 6},  {"maxa", 11, 4},    {"mina 1;V", 3, 6},
               {"mina B;V", 15, 6}, {"suma A;v", 3, 8}, {"maxa a;V", 3, 6}, {"mina B;v", 15, 6},
               {"maxa a;v", 3, 6},  {"suma A;1", 3, 8}};
  for (const Case& c : cases) {
    CommandBench b;
    b.make_array('A', {1, 2});
    // The 42 would be overwritten if a refused line still stored a result.
    b.cx.mem.var[L('V')] = 42;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(b.cx.mem.var[L('V')], 42.0f);
  }
}

// 6e38 is beyond the largest float, about 3.4e38. This failure is thrown, so b.error() is not the
// place to look for it.
TEST(ArrayReductions, OverflowingSumIsAFault) {
  CommandBench b;
  b.make_array('A', {3e38f, 3e38f});
  try {
    b.run("suma A;V");
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.code, fault::kOverflow);
  }
}

// Only the first letter's variable changes: "incr A,B" leaves B at 5. The second letter is
// nevertheless checked beforehand, since "incr A,b" fails with A still at 1.
TEST(IncrDecr, IncrAndDecr) {
  struct Case {
    const char* line;
    float a, b;  // A and B afterwards (start 1 and 5)
    int error, column;
  } cases[] = {
      {"incr A", 2, 5, 0, 0},  {"decr A", 0, 5, 0, 0}, {"incr A,B", 2, 5, 0, 0}, {"decr B;A", 1, 4, 0, 0},
      {"incr A ", 2, 5, 0, 0}, {"incr a", 1, 5, 3, 6}, {"incr A,b", 1, 5, 3, 8}, {"decr 1", 1, 5, 3, 6},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.var[1] = 1;
    b.cx.mem.var[2] = 5;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    if (c.error) {
      EXPECT_EQ(b.column(), c.column) << c.line;
    }
    EXPECT_EQ(b.cx.mem.var[1], c.a) << c.line;
    EXPECT_EQ(b.cx.mem.var[2], c.b) << c.line;
  }
}

TEST(IncrDecr, NothingAfterTheKeywordIsAForbiddenAction) {
  for (const char* line : {"incr", "decr", "incr "}) {
    CommandBench b;
    try {
      b.run(line);
      ADD_FAILURE() << line << ": no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.code, fault::kIllegalCall) << line;
    }
  }
}

// Zero in angle_mode means radians. The same text gives 1 for 90 degrees and about 0.894 for 90
// radians, so the mode is seen to reach the evaluator.
TEST(AngleModeCommands, RadiAndGrds) {
  CommandBench b;
  b.run("grds");
  EXPECT_NE(b.cx.sh.angle_mode, 0.0f);
  EXPECT_NEAR(evaluate_expression(b.cx, "&SIN(90)", 0), 1.0f, 1e-6);
  b.run("radi");
  EXPECT_EQ(b.cx.sh.angle_mode, 0.0f);
  EXPECT_NEAR(evaluate_expression(b.cx, "&SIN(90)", 0), std::sin(90.0), 1e-6);
}

}  // namespace
}  // namespace torva
