// find and dlin through the command table.
#include <gtest/gtest.h>

#include <string>

#include "command_fixture.h"

namespace torva {
namespace {

using test::CommandBench;

int L(char c) { return c - 'A' + 1; }
constexpr float kUntouched = -7;

// A text table of `capacity` lines, the first `count` in use.
void make_table(CommandBench& b, int capacity, int count, std::initializer_list<const char*> lines) {
  auto& m = b.cx.mem;
  m.text_table.assign(size_t(capacity), std::string(75, ' '));
  size_t i = 0;
  for (const char* l : lines) m.text_table[i++].replace(0, std::string(l).size(), l);
  m.text_capacity = capacity;
  m.text_count = count;
}

struct FindCase {
  const char* line;
  float found;  // stored in P when no error
  int error, column;
};

void run_find_cases(std::initializer_list<FindCase> cases, void (*setup)(CommandBench&)) {
  for (const FindCase& c : cases) {
    CommandBench b;
    setup(b);
    b.cx.mem.var[L('P')] = kUntouched;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    if (c.error) {
      EXPECT_EQ(b.column(), c.column) << c.line;
      EXPECT_EQ(b.cx.mem.var[L('P')], kUntouched) << c.line << ": no result after an error";
    } else {
      EXPECT_FALSE(b.failed()) << c.line;
      EXPECT_EQ(b.cx.mem.var[L('P')], c.found) << c.line;
    }
  }
}

void abcab(CommandBench& b) {
  b.cx.mem.str[1] = "abcab";
  b.cx.mem.str[2] = "ca";
  b.cx.mem.str[4] = "x';y";
  b.cx.mem.var[L('K')] = 1;
  b.cx.mem.var[L('C')] = 99;  // c
  b.make_array('A', {2, 98});
}

TEST(FindCommand, PatternsInAStringVariable) {
  run_find_cases(
      {
          {"find $1 'ab';1;P", 1, 0, 0},     {"find $1 'ab';2;P", 4, 0, 0},
          {"find $1 'x';1;P", 0, 0, 0},      {"find $1 'ab';5;P", 0, 0, 0},
          {"find $1 'b';5;P", 5, 0, 0},      {"find $1 'abcab';1;P", 1, 0, 0},
          {"find $1 'abcabc';1;P", 0, 0, 0}, {"find $1 $2;K;P", 3, 0, 0},
          {"find $1 $3;4;P", 4, 0, 0},    // an empty pattern is found at the start
          {"find $1 98;1;P", 2, 0, 0},    // the character with code 98, b
          {"find $1 98.4;3;P", 5, 0, 0},  // codes and starts are rounded
          {"find $1 'ab';1.5;P", 4, 0, 0},   {"find $1 'ab';2.5;P", 4, 0, 0},
          {"find $1 C;1;P", 3, 0, 0},        {"find $1 A[2] 1;P", 2, 0, 0},
          {"find $1 'b';A[1] P", 2, 0, 0},   {"find $1 'ab';abc;P", 0, 13, 16},  // no number is 0
          {"find $1 'ab';1;PQ", 1, 0, 0},    {"find $1 'ab';1;P'", 1, 0, 0},
          {"find $1 'ab';6;P", 0, 13, 14},   {"find $1 'ab';0;P", 0, 13, 14},
          {"find $1 'ab';5.6;P", 0, 13, 16}, {"find $1 'ab';-1;P", 0, 13, 15},
          {"find $1 256;1;P", 0, 13, 11},    {"find $1 -1;1;P", 0, 13, 10},
          {"find $1 255.5;1;P", 0, 13, 13},
      },
      abcab);
}

// '' is no pattern: the closing quote is looked for from the column after
// the first character of the pattern.
TEST(FindCommand, ThePatternRunsToTheNextQuoteFromItsSecondCharacter) {
  run_find_cases(
      {
          {"find $4 '';1;P", 0, 11, 14},
          {"find $4 '';y' 1;P", 2, 0, 0},
      },
      abcab);
}

TEST(FindCommand, LayoutErrors) {
  run_find_cases(
      {
          {"find $1 'a", 0, 11, 5},
          {"find $1 'a'", 0, 11, 11},  // no start after the pattern
          {"find #1 'ab';1;P", 0, 11, 6},
          {"find $% 'ab';1;P", 0, 3, 7},
          {"find $1 $x;1;P", 0, 3, 10},
          {"find $1 'ab;1;P", 0, 11, 15},
          {"find $1 'ab';1;p", 0, 11, 16},
          {"find $1 'ab';1;7", 0, 11, 16},
          {"find $1 'ab';1P", 0, 11, 15},  // a number needs its ";"
          {"find $1 'ab';K", 0, 11, 15},   // a letter needs ";" or "["
          {"find $1 'ab';K:P", 0, 11, 15},
          {"find $1 'ab';A[1 P", 0, 11, 15},   // "[" without "]"
          {"find $1 'ab';A[3] P", 0, 14, 16},  // the element's own error
          {"find $1 'ab';B[1] P", 0, 15, 14},
      },
      abcab);
}

TEST(FindCommand, AnEmptyStringHasNoStartPosition) {
  run_find_cases({{"find $5 'a';1;P", 0, 13, 13}, {"find $5 $6;1;P", 0, 13, 12}}, [](CommandBench&) {});
}

TEST(FindCommand, LinesOfTheTextTable) {
  run_find_cases(
      {
          {"find $A 32;1;P", 3, 0, 0},
          {"find $A 'cd';1;P", 4, 0, 0},
          {"find $A 'cd';5;P", 0, 0, 0},
          {"find $a 'cd';1;P", 4, 0, 0},  // the reference letter is upper-cased
          {"find $A 32;6;P", 6, 0, 0},    // the blanks that pad the line
          {"find $A 32;75;P", 75, 0, 0},
          {"find $A 32;76;P", 0, 13, 13},
          {"find $B 'x';1;P", 1, 0, 0},   // B = 1.5 is line 2
          {"find $C 'x';1;P", 0, 18, 7},  // above the count
          {"find $D 'x';1;P", 0, 13, 7},  // above the capacity
          {"find $E 'x';1;P", 0, 13, 7},  // 0.6 is below line 1
      },
      [](CommandBench& b) {
        make_table(b, 3, 2, {"ab cd", "xx"});
        auto& v = b.cx.mem.var;
        v[L('A')] = 1, v[L('B')] = 1.5, v[L('C')] = 3, v[L('D')] = 4, v[L('E')] = 0.6f;
      });
}

TEST(FindCommand, NoTextTableRefusesEveryLine) {
  run_find_cases({{"find $A 'x';1;P", 0, 13, 7}}, [](CommandBench& b) { b.cx.mem.var[L('A')] = 1; });
}

TEST(DlinCommand, StoresTheLengthOrRefusesTheLayout) {
  struct Case {
    const char* line;
    float length;
    int error, column;
  } cases[] = {
      {"dlin $1 N", 5, 0, 0},  {"dlin $0 N", 0, 0, 0},   {"dlin $1XN", 5, 0, 0},  {"dlin $9 N", 75, 0, 0},
      {"dlin $1N", 0, 11, 5},  {"dlin $1 N ", 0, 11, 5}, {"dlin #1 N", 0, 11, 6}, {"dlin $x N", 0, 3, 7},
      {"dlin $1 n", 0, 11, 9}, {"dlin $1 1", 0, 11, 9},  {"dlin $A N", 0, 3, 7},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.str[1] = "abcab";
    b.cx.mem.str[9] = std::string(75, 'z');
    b.cx.mem.var[L('N')] = kUntouched;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    if (c.error) {
      EXPECT_EQ(b.column(), c.column) << c.line;
      EXPECT_EQ(b.cx.mem.var[L('N')], kUntouched) << c.line;
    } else {
      EXPECT_EQ(b.cx.mem.var[L('N')], c.length) << c.line;
    }
  }
}

}  // namespace
}  // namespace torva
