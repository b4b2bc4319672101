/*
 * Runs short texts through evaluate_expression and compares the value, the error number and the
 * column that it leaves in the context. Texts that end normally or with an error number go through
 * eval, and those that may throw a Fault go through fault_of. Variables, arrays, fill positions
 * and modes are set in the shared context before a call. They hold until the end of the test, so
 * the order of statements within a test matters, while the next test gets a new fixture. Start
 * positions count from 0 and columns from 1, and a good evaluation ends at the end marker, one
 * column past the text.
 */
#include "lang/expression.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "lang/numbers.h"
#include "pc/fault.h"

namespace torva {
namespace {

class Expression : public ::testing::Test {
 protected:
  Machine pc;
  Context cx{pc};

  struct Result {
    float value;
    int error, column;
  };
  Result eval(std::string_view text, int start = 0) {
    // No evaluation gives column -99, so a call that forgets to store a column shows up in the
    // comparison.
    cx.sh.error_column = -99;
    float v = evaluate_expression(cx, text, start);
    return {v, cx.sh.error_number, cx.sh.error_column};
  }
  // Gives 0 when nothing was thrown, which includes texts that end with an ordinary error number.
  int fault_of(std::string_view text) {
    try {
      evaluate_expression(cx, text, 0);
    } catch (const Fault& f) {
      return f.code;
    }
    return 0;
  }

  // A: 1-D array 10 20 30; B: 1-D 40 50 60 and 2-D 2x3 of 11..23.
  void declare_arrays() {
    ArrayGroup1D& a = cx.mem.a1;
    a.length = 3;
    a.members = 2;
    // A slot turns a letter number into a place among the members, which lie one after another in
    // the block. B is the second member of length 3, so B[2] is the fifth number, 50.
    a.slot[1] = 1;
    a.slot[2] = 2;
    a.block = {10, 20, 30, 40, 50, 60};
    ArrayGroup2D& b = cx.mem.a2;
    b.rows = 2;
    b.cols = 3;
    b.members = 1;
    b.slot[2] = 1;
    // The 2-D block is stored row by row: B[2,3] is number (2 - 1) * 3 + 3 = 6, which is 23. B has
    // both kinds of array, and the number of indices picks one.
    b.block = {11, 12, 13, 21, 22, 23};
  }
};

struct ValueCase {
  const char* text;
  float value;
};

TEST_F(Expression, ArithmeticAndPriorities) {
  // Operators of equal priority work from left to right, powers too: 2^3^2 is (2^3)^2 = 64, and
  // 10/2/5 is 1. An empty or blank text is 0 and no error.
  ValueCase cases[] = {
      {"2+3*4", 14},
      {"2*3+4", 10},
      {"2*3^2", 18},
      {"(2+3)*4", 20},
      {"2^3^2", 64},
      {"2-3-4", -5},
      {"10/2/5", 1},
      {"-5", -5},
      {"2*(-3)", -6},
      {"2+3*4^2-1", 49},
      {"(((1+2)*3)^2)", 81},
      {"", 0},
      {"   ", 0},
      {"1.5.5", 1.5f},
      {".25*4", 1},
      {"12.", 12},
      {" 7 ", 7},
      {"2^0.5", 1.414214f},
      {"(-2)^3", -8},
      {"(-2)^2", 4},
      {"0^0", 1},
      {"1/3", 1.0f / 3},
      {"(1+2)*(3+4)", 21},
      {"((((5))))", 5},
      {"2*(3+4*(5-1))", 38},
      // A run of digits and points: "." alone is 0, a second point ends it.
      {".", 0},
      {".5", 0.5f},
      {"5.", 5},
      {"1..2", 1},
      {".+1", 1},
      {"3*.", 0},
      {"1.2.3.4", 1.2f},
      // An operator right after another is no error; it works on what the
      // operands hold: 2*-3 is -3, 2^-1 is -1, -2^2 is -4.
      {"2*-3", -3},
      {"2^-1", -1},
      {"-2^2", -4},
      {"1+", 1},
  };
  for (auto c : cases) {
    Result r = eval(c.text);
    EXPECT_EQ(r.error, 0) << c.text;
    EXPECT_FLOAT_EQ(r.value, c.value) << c.text;
    // The column shows that the scan reached the end marker, so a text that is only partly read
    // fails here even if its value is right.
    EXPECT_EQ(r.column, int(std::string_view(c.text).size()) + 1) << c.text;
  }
}

TEST_F(Expression, OperandsFromStorage) {
  cx.mem.var[1] = 3;  // A
  cx.mem.var[2] = 6;  // B
  cx.sh.executing_line = 17;
  // "@" reads the executing line like any number, so "@*2+A" is 17 * 2 + 3 = 37. A variable that
  // was never set, like Z, reads as 0.
  ValueCase cases[] = {{"A*2+B/3", 8}, {"A^2", 9}, {"-A", -3}, {"@", 17}, {"@*2+A", 37}, {"Z", 0}};
  for (auto c : cases) {
    Result r = eval(c.text);
    EXPECT_EQ(r.error, 0) << c.text;
    EXPECT_FLOAT_EQ(r.value, c.value) << c.text;
  }
}

TEST_F(Expression, Functions) {
  // &INT cuts towards zero, so -2.5 gives -2 and -0.5 gives 0, and &FRC keeps the sign. Function
  // names may be in small letters, although a small letter as a variable is error 3.
  ValueCase cases[] = {
      {"&INT(-2.5)", -2},       {"&INT(2.7)", 2},         {"&FRC(-2.5)", -0.5f},   {"&FRC(3.25)", 0.25f},
      {"&SGN(0)", 0},           {"&SGN(-3)", -1},         {"&SGN(0.1)", 1},        {"&ABS(-3)", 3},
      {"&SQR(16)", 4},          {"&LOG(1)", 0},           {"&EXP(0)", 1},          {"&SIN(0)", 0},
      {"&COS(0)", 1},           {"&TAN(0)", 0},           {"&ATN(1)", 0.7853982f}, {"&ASN(1)", 1.570796f},
      {"&ASN(-1)", -1.570796f}, {"&ASN(.5)", 0.5235988f}, {"&ACS(-1)", 3.141593f}, {"&ACS(1)", 0},
      {"&ACS(0)", 1.570796f},   {"&sqr(9)", 3},           {"&Abs(-1)", 1},         {"2*&COS(0)", 2},
      {"&SIN(0)+1", 1},         {"&SQR(&ABS(-16))", 4},   {"1+&SQR(4)*3", 7},      {"&EXP(1)", 2.718282f},
      {"&LOG(&EXP(2))", 2},     {"&INT(-0.5)", 0},
  };
  for (auto c : cases) {
    Result r = eval(c.text);
    EXPECT_EQ(r.error, 0) << c.text;
    EXPECT_FLOAT_EQ(r.value, c.value) << c.text;
  }
}

TEST_F(Expression, DegreesAreNotRoundedAway) {
  cx.sh.angle_mode = 1;
  Result asn = eval("&ASN(1)");
  // The angle in radians, already a single, is multiplied by a single constant and rounded once
  // more. This is why &ASN(1) prints 89.99998 and &ACS(-1) lies slightly above 180. Using a more
  // exact constant would change the printed results.
  EXPECT_EQ(asn.value, single(double(1.570796f) * 57.29578f));
  EXPECT_EQ(number_text(asn.value), " 89.99998");
  Result acs = eval("&ACS(-1)");
  EXPECT_EQ(acs.value, single(double(3.141593f) * 57.29578f));
  EXPECT_NE(acs.value, 180.0f);
  EXPECT_NEAR(acs.value, 180.00002, 1e-5);
  EXPECT_NEAR(eval("&SIN(90)").value, 1, 1e-6);
  EXPECT_NEAR(eval("&COS(180)").value, -1, 1e-6);
  EXPECT_NEAR(eval("&TAN(45)").value, 1, 1e-6);
  EXPECT_NEAR(eval("&ATN(1)").value, 45, 1e-4);
  // In mode 0 the argument is taken as radians, so the same text gives the sine of 90 radians.
  cx.sh.angle_mode = 0;
  EXPECT_NEAR(eval("&SIN(90)").value, 0.893997, 1e-6);
}

TEST_F(Expression, RandomNumbers) {
  for (int i = 0; i < 200; i++) {
    Result r = eval("&RAN#");
    ASSERT_EQ(r.error, 0);
    ASSERT_GE(r.value, 0);
    ASSERT_LT(r.value, 1);
  }
  float a = eval("&ran#").value, b = eval("&RAN#").value;
  EXPECT_NE(a, b);
  // Multiplying by 0 removes the random part, so the value can be compared exactly. The column
  // shows that "#" was read as part of the name.
  Result r = eval("&RAN#*0+2");
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.value, 2);
  EXPECT_EQ(r.column, 10);
  r = eval("&RAN#+1");
  EXPECT_GE(r.value, 1);
  EXPECT_LT(r.value, 2);
  // A function right after a number is a second operand without an operator between them.
  EXPECT_EQ(eval("2&RAN#").error, 11);
}

TEST_F(Expression, DivisionModes) {
  // The mode matters only for 0/0: -1 makes it error 9, 0 makes it 0 and 1 makes it 1. Any other
  // number divided by zero is error 9 in all three modes.
  struct Case {
    int mode;
    const char* text;
    float value;
    int error;
  } cases[] = {
      {-1, "0/0", 0, 9}, {0, "0/0", 0, 0}, {1, "0/0", 1, 0},     {-1, "1/0", 0, 9},
      {0, "1/0", 0, 9},  {1, "1/0", 0, 9}, {1, "5*(0/0)", 5, 0}, {0, "-3/0", 0, 9},
  };
  for (auto c : cases) {
    cx.sh.division_mode = c.mode;
    Result r = eval(c.text);
    EXPECT_EQ(r.error, c.error) << c.mode << " " << c.text;
    if (c.error == 0) {
      EXPECT_EQ(r.value, c.value) << c.mode << " " << c.text;
    }
  }
}

struct ErrorCase {
  const char* text;
  int error, column;
};

TEST_F(Expression, ErrorsAndTheirColumns) {
  // The column is where the scan stood when the error came up, often behind its cause. The
  // division in "1/0" is applied at the end marker, column 4, and the one in "(1/0)+1" at the
  // closing bracket, column 5. An unknown function gives the place of its "&" plus 3. A negative
  // base with a fractional power is error 28.
  ErrorCase cases[] = {
      {"((1)", 6, 5},
      {"1)", 5, 2},
      {"A B", 11, 3},
      {"2(3)", 11, 2},
      {"a+1", 3, 1},
      {"2A", 11, 2},
      {"2 3", 11, 3},
      {"A(1)", 11, 2},
      {"1;2", 3, 2},
      {"1,2", 3, 2},
      {"1]", 3, 2},
      {"1=2", 11, 3},
      {"1+\xa0", 3, 3},
      {"1E5", 11, 2},
      {"(", 6, 2},
      {")", 5, 1},
      {"(1))", 5, 4},
      {"2+3*4)", 5, 6},
      {"&SIN (1)", 2, 4},
      {"&SIN", 2, 4},
      {"&FOO(1)", 2, 4},
      {"1+&XYZ(2)", 2, 6},
      {"&", 2, 4},
      {"&SIN(1)&COS(1)", 11, 8},
      {"1/0", 9, 4},
      {"(1/0)+1", 9, 5},
      {"&LOG(0)", 7, 7},
      {"&LOG(-1)", 7, 8},
      {"&SQR(-1)", 8, 8},
      {"&ASN(2)", 10, 7},
      {"&ACS(-1.5)", 10, 10},
      {"(-8)^.5", 28, 8},
      {"(-8)^(1/3)", 28, 11},
      {"?", 3, 1},
      {"1+?", 3, 3},
      {"[1]", 11, 1},
      {"2*3 4", 11, 5},
      {"?1", 3, 1},
      {"5@", 11, 2},
      {"(2)3", 11, 4},
  };
  for (auto c : cases) {
    Result r = eval(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.column, c.column) << c.text;
  }
}

// Every pop clears the after-letter state, so a bracket after ")" or after
// an "=" that closed a priority frame is no element; with nothing popped the
// letter before "=" still takes the bracket.
TEST_F(Expression, BracketAfterAPop) {
  declare_arrays();
  cx.mem.var[1] = 3;  // A
  // In "1+2*A=" the "*" after "+" opens a priority frame, and the "=" pops it, so the bracket is
  // refused. "2*A=" further down opens no frame, and its bracket is still accepted.
  ErrorCase bad[] = {{"(A)[1]", 11, 4}, {"1+2*A=[1]", 11, 7}, {"((A))[2]", 11, 6}};
  for (auto c : bad) {
    Result r = eval(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.column, c.column) << c.text;
  }
  Result r = eval("2*A=[1]");
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.value, 10);  // A[1] replaces the accumulator 2*A
}

// "=" inside a text applies what is pending and closes priority frames; the
// scan goes on after it with the expectation it had.
TEST_F(Expression, EqualsInsideTheText) {
  cx.mem.var[2] = 4;  // B
  cx.mem.var[3] = 7;  // C
  struct Case {
    const char* text;
    int start;
    float value;
    int error, column;
  } cases[] = {
      {"A=B=C", 2, 4, 11, 5},  // C is a second operand after B
      {"A=B=C", 0, 0, 11, 3},   {"X=2+3=*2", 2, 10, 0, 9}, {"X=2+3=", 2, 5, 0, 7},
      {"(1+2*3=)", 0, 7, 0, 9}, {"2=+3", 0, 5, 0, 5},
  };
  for (auto c : cases) {
    Result r = eval(c.text, c.start);
    EXPECT_EQ(r.error, c.error) << c.text << " from " << c.start;
    EXPECT_EQ(r.column, c.column) << c.text << " from " << c.start;
    if (c.error == 0) {
      EXPECT_EQ(r.value, c.value) << c.text << " from " << c.start;
    }
  }
}

TEST_F(Expression, ResultIsTheAccumulatorAlsoOnError) {
  // The inner bracket closes with 3, and the end marker then finds the outer one still open. The
  // value looks usable, so a caller has to check the error number.
  Result r = eval("((1+2)");
  EXPECT_EQ(r.error, 6);
  EXPECT_EQ(r.value, 3);
}

TEST_F(Expression, StartPosition) {
  Result r = eval("A=2+3", 2);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.value, 5);
  EXPECT_EQ(r.column, 6);
  r = eval("abc", 3);  // only the end marker is left
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(r.column, 4);
  // The end marker of "abc" is at position 3, so 3 is still a valid start and 4 is not. A start
  // behind the marker gives error 1 with column 1. For an empty text, 1 is already too far.
  for (int start : {4, 10}) {
    r = eval("abc", start);
    EXPECT_EQ(r.error, 1) << start;
    EXPECT_EQ(r.column, 1) << start;
  }
  EXPECT_EQ(eval("", 1).error, 1);
  cx.sh.error_number = 7;  // a stale error does not survive a good evaluation
  EXPECT_EQ(eval("1").error, 0);
}

TEST_F(Expression, NestingLimit) {
  // Exactly 100 open brackets are allowed. The 101st is refused as soon as it is read, hence
  // column 101 below.
  std::string ok = std::string(100, '(') + "1" + std::string(100, ')');
  Result r = eval(ok);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.value, 1);
  std::string deep = std::string(101, '(') + "1" + std::string(101, ')');
  r = eval(deep);
  EXPECT_EQ(r.error, 5);
  EXPECT_EQ(r.column, 101);
  // Priority frames share the 100 frames with the brackets.
  std::string mixed = std::string(99, '(') + "1+2*3" + std::string(99, ')');
  r = eval(mixed);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.value, 7);
  // The 99 brackets and the frame for "*" fill the stack, so the frame that "^" needs is one too
  // many. The error stands at the "^", the sixth character after the brackets.
  mixed = std::string(99, '(') + "1+2*3^2" + std::string(99, ')');
  r = eval(mixed);
  EXPECT_EQ(r.error, 5);
  EXPECT_EQ(r.column, 99 + 6);
  // 101 ")" after 100 "(": the last one finds no frame.
  r = eval(std::string(100, '(') + "1" + std::string(101, ')'));
  EXPECT_EQ(r.error, 5);
  EXPECT_EQ(r.column, 202);
  // A priority frame at the bottom of a full stack: once it is popped the
  // stack is empty, and the next operator finds no frame to close.
  std::string full = "1+2*" + std::string(99, '(') + "3" + std::string(99, ')');
  // "*2" stays within the priority frame and gives 1 + 2 * 3 * 2 = 13. In "+1-1" the "+" pops that
  // last frame, and the "-" must then cope with an empty stack.
  for (auto [tail, value] : {std::pair{"-4", 3.0f}, {"", 7.0f}, {"*2", 13.0f}, {"+1-1", 7.0f}}) {
    r = eval(full + tail);
    EXPECT_EQ(r.error, 0) << tail;
    EXPECT_EQ(r.value, value) << tail;
  }
}

TEST_F(Expression, OverflowAndZeroToNegativePowerAreFaults) {
  // This is close to the largest single, about 3.4e38, so doubling it is enough to overflow.
  cx.mem.var[1] = 3e38f;
  EXPECT_EQ(fault_of("A*10"), fault::kOverflow);
  EXPECT_EQ(fault_of("A+A"), fault::kOverflow);
  EXPECT_EQ(fault_of("&EXP(100)"), fault::kOverflow);
  EXPECT_EQ(fault_of("10^39"), fault::kOverflow);
  // The brackets are needed for a negative exponent: a "-" directly after "^" would be taken as
  // the next operator.
  EXPECT_EQ(fault_of("0^(0-1)"), fault::kDivisionByZero);
  EXPECT_EQ(fault_of("99999999999999999999999999999999999999999"), fault::kOverflow);
  // e^88 is about 1.7e38 and still fits a single, while e^100 does not.
  EXPECT_EQ(fault_of("&EXP(88)"), 0);
}

TEST_F(Expression, AFaultLeavesTheColumnAtTheScanPosition) {
  cx.mem.var[1] = 3e38f;
  struct Case {
    const char* text;
    int column;
  } cases[] = {
      {"A*10+1", 5},       // applied when "+" arrives
      {"1+A*10", 7},       // applied at the end marker
      {"&EXP(100)+1", 9},  // the function applies at its ")"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The column must be stored before the step that throws, since nothing after it runs. The mark
    // -99 would show through if it were not.
    cx.sh.error_column = -99;
    EXPECT_EQ(fault_of(c.text), fault::kOverflow);
    EXPECT_EQ(cx.sh.error_column, c.column);
  }
}

TEST_F(Expression, ArrayElements) {
  declare_arrays();
  cx.mem.var[3] = 2;  // C
  // Indices are rounded to the nearest whole number, halves to the even one: 1.5 and 2.5 both give
  // 2, and 2.6 gives 3. So B[1.5,2.5] is B[2,2] = 22.
  ValueCase cases[] = {
      {"A[1]", 10},   {"A[3]", 30},   {"B[2]", 50},          {"A[1.5]", 20},
      {"A[2.5]", 20}, {"A[2.6]", 30}, {"A[C]", 20},          {"A[C+1]*2", 60},
      {"B[2,3]", 23}, {"B[1,1]", 11}, {"B[C,C]", 22},        {"B[1.5,2.5]", 22},
      {"1+A[2]", 21}, {"A[ 1 ]", 10}, {"(A[1]+B[1])/2", 25}, {"A[1]^2", 100},
  };
  for (auto c : cases) {
    Result r = eval(c.text);
    EXPECT_EQ(r.error, 0) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.column, int(std::string_view(c.text).size()) + 1) << c.text;
  }
}

TEST_F(Expression, ArrayElementErrors) {
  declare_arrays();
  // 0.6 would round to 1 but is refused for being below 1, while 3.5 rounds to 4, past the end. A
  // letter without an array of that kind is error 15 at the letter. Errors inside an index keep
  // their column in the whole text, as in "A[1+x]" with column 5. Round brackets are unknown
  // symbols there.
  ErrorCase cases[] = {
      {"A[0.6]", 14, 5},  {"A[0]", 14, 3},    {"A[4]", 14, 3},     {"A[3.5]", 14, 5}, {"A[-1]", 14, 4},
      {"C[1]", 15, 1},    {"A[1,1]", 15, 1},  {"1+C[]", 15, 3},    {"C[,]", 15, 1},   {"A[x]", 3, 3},
      {"A[1+x]", 3, 5},   {"A[1/0]", 9, 6},   {"A[(1)]", 3, 3},    {"A[]", 11, 3},    {"B[,]", 11, 1},
      {"A[1", 11, 2},     {"[1]", 11, 1},     {"A [1]", 11, 3},    {"B[,2]", 11, 2},  {"B[2,]", 11, 4},
      {"B[9,1]", 14, 3},  {"B[1,9]", 14, 5},  {"B[0.5,1]", 14, 5}, {"B[1,x]", 3, 5},  {"B[x,1]", 3, 3},
      {"A[1][2]", 11, 5}, {"2*A[1]B", 11, 7},
  };
  for (auto c : cases) {
    Result r = eval(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.column, c.column) << c.text;
  }
}

TEST_F(Expression, FillOperands) {
  declare_arrays();
  cx.sh.fill_index = 2;
  // During a 1-D fill "?" is the current position, and empty brackets read the element at it:
  // "B[]+?" is 50 + 2 = 52.
  ValueCase one[] = {{"?", 2}, {"?*?", 4}, {"A[]", 20}, {"B[]+?", 52}, {"A[?]", 20}, {"A[?+1]", 30}};
  for (auto c : one) {
    Result r = eval(c.text);
    EXPECT_EQ(r.error, 0) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
  }
  EXPECT_EQ(eval("B[,]").error, 11);  // no 2-D fill in progress
  cx.sh.fill_index = 0.5f;            // never a real fill position: refused, not rounded to 0
  EXPECT_EQ(eval("B[]").error, 14);
  cx.sh.fill_index = 2;

  // With the 1-D position at 0, the row and column take over: "?1" is 2 and "?2" is 1, so "B[,]"
  // reads B[2,1] = 21.
  cx.sh.fill_index = 0;
  cx.sh.fill_row = 2;
  cx.sh.fill_col = 1;
  ValueCase two[] = {{"?1*10+?2", 21}, {"B[,]", 21}, {"B[?1,?2]", 21}, {"?2", 1}};
  for (auto c : two) {
    Result r = eval(c.text);
    EXPECT_EQ(r.error, 0) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
  }
  // In a 2-D fill "?" needs a 1 or 2 directly after it, so a space or a 3 is error 3 at column 2.
  // Empty 1-D brackets are refused in turn.
  ErrorCase bad[] = {{"?3", 3, 2}, {"?", 3, 2}, {"? 1", 3, 2}, {"A[]", 11, 3}, {"1?1", 11, 2}};
  for (auto c : bad) {
    Result r = eval(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.column, c.column) << c.text;
  }
}

TEST_F(Expression, ReadArrayElementDirectly) {
  declare_arrays();
  // read_array_element moves the column on from the one it finds, so the caller sets it first.
  cx.sh.error_column = 2;
  cx.sh.error_number = 0;
  EXPECT_EQ(read_array_element(cx, 2, "1,3"), 13);
  EXPECT_EQ(cx.sh.error_number, 0);
  EXPECT_EQ(cx.sh.error_column, 6);  // 2 + four characters with the end markers
  cx.sh.error_column = 2;
  // Letter numbers start at 1, and 0 is reported as a syntax error, not as a missing array.
  read_array_element(cx, 0, "1");
  EXPECT_EQ(cx.sh.error_number, 11);  // no such letter
}

}  // namespace
}  // namespace torva
