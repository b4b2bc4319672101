/*
 * Evaluates short arithmetic texts and checks the value, the error number and the column at which
 * reading stopped. Each case goes through eval, which sets a known starting column, calls
 * evaluate_simple and collects the outcome from the shared Context. Variables, the executing line
 * and the fill position are also read from that Context, so what a test sets there holds for its
 * later calls until it is changed.
 */
#include "lang/simple_expression.h"

#include <gtest/gtest.h>

#include "core/context.h"

namespace torva {
namespace {

class SimpleExpression : public ::testing::Test {
 protected:
  Machine pc;
  Context cx{pc};

  struct Result {
    float value;
    int error, column;
  };
  // Starts from column 10 so that the column arithmetic is visible.
  Result eval(std::string_view text) {
    cx.sh.error_column = 10;
    float v = evaluate_simple(cx, text);
    return {v, cx.sh.error_number, cx.sh.error_column};
  }
};

// A second operand after a blank replaces the first: "2 3" gives 3 and "A Z" gives Z. After a
// second decimal point the digits change nothing, so "1.5.5" stays 1.5.
TEST_F(SimpleExpression, Values) {
  cx.mem.var[1] = 3;    // A
  cx.mem.var[26] = -2;  // Z
  cx.sh.executing_line = 42;
  struct Case {
    const char* text;
    float value;
  } cases[] = {
      {"2+3*4", 14},
      {"8/2/2", 2},
      {"2*3-4", 2},
      {"-5", -5},
      {"+5", 5},
      {"2 3", 3},
      {"", 0},
      {"   ", 0},
      {"10-2-3", 5},
      {"2-3*4", -10},
      {"2*3*4", 24},
      {"1+2*3+4*5", 27},
      {"12.5*2", 25},
      {"1.5.5", 1.5f},
      {"1.5.5+1", 2.5f},
      {"A*2", 6},
      {"A+Z", 1},
      {"A Z", -2},
      {"@", 42},
      {"@+1", 43},
      {"7.", 7},
      {"1/4", 0.25f},
      {"0/5", 0},
      {"1..2", 1},
      {"1..2*3", 3},
      // An operator right after another works on the operand still held:
      // 2*-3 multiplies 2 by itself, then subtracts 3.
      {"2*-3", 1},
  };
  for (auto c : cases) {
    Result r = eval(c.text);
    EXPECT_EQ(r.error, 0) << c.text;
    EXPECT_FLOAT_EQ(r.value, c.value) << c.text;
    // One column per character, the end marker included.
    EXPECT_EQ(r.column, 10 + int(std::string_view(c.text).size()) + 1) << c.text;
  }
}

// Error 3 stops at the offending character: in "2+.5" the point is third, so column 13. A zero
// divisor is noticed only when the next operator or the end is read: "4/2/0*1" stops at the sixth
// character, "1/0" at the end marker, column 14.
TEST_F(SimpleExpression, Errors) {
  struct Case {
    const char* text;
    int error, column;
  } cases[] = {
      {".5", 3, 11},   {".", 3, 11},   {"2+.5", 3, 13}, {"a", 3, 11},   {"(1)", 3, 11},
      {"[1]", 3, 11},  {"1+x", 3, 13}, {"123a", 3, 14}, {"2,3", 3, 12}, {"&SIN(1)", 3, 11},
      {"1=2", 11, 14}, {"1=", 11, 13}, {"=", 11, 12},   {"1/0", 9, 14}, {"4/2/0*1", 9, 16},
      {"0/0", 9, 14},  {"?", 3, 11},   {"1+?", 3, 13},
  };
  for (auto c : cases) {
    Result r = eval(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.column, c.column) << c.text;
  }
}

TEST_F(SimpleExpression, DivisionByZeroIgnoresTheDivisionMode) {
  for (int mode : {-1, 0, 1}) {
    cx.sh.division_mode = mode;
    EXPECT_EQ(eval("0/0").error, 9) << mode;
    EXPECT_EQ(eval("1/0").error, 9) << mode;
  }
}

TEST_F(SimpleExpression, FillOperand) {
  cx.sh.fill_index = 4;
  EXPECT_EQ(eval("?").value, 4);
  EXPECT_EQ(eval("?*?").value, 16);
  // With fill_index at 0 the 2-D position counts: "?1" is the row and "?2" the column, so the
  // expression below is 2 * 10 + 3 = 23.
  cx.sh.fill_index = 0;
  cx.sh.fill_row = 2;
  cx.sh.fill_col = 3;
  EXPECT_EQ(eval("?1*10+?2").value, 23);
  Result r = eval("?1");
  EXPECT_EQ(r.column, 13);  // the digit after "?" is counted too
  struct Case {
    const char* text;
    int column;
  } bad[] = {{"?3", 12}, {"?", 12}, {"? 1", 12}, {"1+?x", 14}};
  for (auto c : bad) {
    r = eval(c.text);
    EXPECT_EQ(r.error, 3) << c.text;
    EXPECT_EQ(r.column, c.column) << c.text;
  }
  // A 2-D fill needs both its row and its column.
  cx.sh.fill_col = 0;
  EXPECT_EQ(eval("?1").error, 3);
}

TEST_F(SimpleExpression, StaleErrorDoesNotLeak) {
  // eval resets only the column, so clearing the old error number is up to evaluate_simple.
  cx.sh.error_number = 9;
  EXPECT_EQ(eval("1").error, 0);
}

}  // namespace
}  // namespace torva
