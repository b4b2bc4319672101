// The pre-scanned form of a program line: built from the line's text alone
// the first time it runs, kept until the program store changes, and run
// directly. Only the common, well-formed shapes get one; any other line runs
// from its text. A planned line that meets an error or a fault is reported
// from its plan, which keeps for every step that can fail the error or
// fault and the column the text path gives it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lang/esli_form.h"

namespace torva {
struct Context;

// An expression as a stack program that computes what the character
// scanner computes: the same operations on the same operands in the same
// order, with the standard priorities the scanner's mechanics give for
// well-formed text.
struct PrescannedExpression {
  enum class Step : uint8_t {
    kNumber,    // push k
    kVariable,  // push A..Z (arg)
    kLine,      // push the executing line number ("@")
    kElement1,  // pop i, push element i of arg's 1-D array
    kElement2,  // pop c, pop r, push element (r, c) of arg's 2-D array
    kOperator,  // pop b, pop a, push a op b
    kFunction,  // replace the top by function arg of it
    // A plain operand folded into the step that takes it: the number k, or
    // the variable arg when arg is not 0.
    kOperatorWith,  // replace the top a by a op the operand
    kFunctionOf,    // push function op of the operand
    // The same for "+", "-" and "*", set once the program is complete.
    kAdd,
    kSubtract,
    kMultiply,
    kAddWith,
    kSubtractWith,
    kMultiplyWith,
    // push element i of arg's 1-D array, i the variable op, or k when op is 0
    kElementOf,
    // replace the top a by a op (function op of the operand), for "+", "-"
    // and "*": a function's value taken at once by the next operator
    kAddFunctionOf,
    kSubtractFunctionOf,
    kMultiplyFunctionOf,
    // Only in `checked`: the text path looks for the array before it reads
    // an index, and checks a row before it reads the column.
    kCheck1,    // arg has a 1-D array
    kCheck2,    // arg has a 2-D array
    kCheckRow,  // the top is a row of arg's 2-D array
  };
  struct Op {
    Step step;
    char op = 0;
    uint8_t arg = 0;
    bool strict = false;  // from an index text: "/" by 0 is an error in every division mode
    float k = 0;
  };
  // A step of the checked program, with where the text path reports its
  // error, and its fault (which differs inside an index of an expression:
  // there a fault points at "[").
  struct CheckedOp {
    Op op;
    uint16_t col = 0, fault_col = 0;
  };
  // The commonest shapes run without the stack: one operand; two joined by
  // "+", "-" or "*"; three joined by two of them, as a op (b op2 c) or as
  // (a op b) op2 c.
  enum class Shape : uint8_t { kGeneral, kOperand, kBinary, kRightPair, kLeftPair };
  Shape shape = Shape::kGeneral;
  Op first, second, third;  // the operands of those shapes
  char op = 0, op2 = 0;     // their operators
  std::vector<Op> ops;
  // The same program before it was made fast, with the array checks: what a
  // failed run of `ops` runs again to learn which step failed, and so the
  // error and its column.
  std::vector<CheckedOp> checked;
};

struct LinePlan {
  enum class Kind : uint8_t {
    kUnbuilt,
    kText,        // runs from its text every time
    kBlank,       // nothing after trailing blanks are removed
    kComment,     // "!" or "@" line; may set the division mode
    kAssignment,  // X=e, X[i]=e, X[i,j]=e
    kEsli,
    kGoto,
    kString,  // $d=items of string variables, literals and numbers
    kError,   // a command whose error its text and the labels decide
  };
  Kind kind = Kind::kUnbuilt;
  // How the run loop carries the line out without a call; kOther goes
  // through execute_stored_line (and builds the plan when there is none).
  enum class Run : uint8_t {
    kOther,
    kEnd,  // past the last line
    kBlank,
    kComment,
    kVariable,       // V=e
    kElement,        // X[i]=e
    kAddToVariable,  // V=W+k or V=W-k: W plus `addend`
    kCompareJump,    // esli x op y; @label
    kLabelJump,      // goto @label
  };
  Run run = Run::kOther;
  double addend = 0;
  int indent = 0;          // leading blanks
  int final_column = 0;    // the error column the text path leaves on success
  int division_mode = -2;  // set by a comment line; -2 (kNoDivisionMode) none

  // kError.
  int error_number = 0, error_column = 0;

  // Assignment.
  int letter = 0;
  int target_kind = 0;  // 0 variable, 1 X[i], 2 X[i,j]
  int name_end = 2;     // column of "="
  PrescannedExpression index1, index2, value;

  // esli and goto.
  using Shape = EsliShape;
  Shape shape = Shape::kSimple;
  char o1 = 0, o2 = 0;
  uint8_t holds_when = 0;          // the operator as bits: 1 less, 2 equal, 4 greater
  PrescannedExpression x, lo, hi;  // numeric operands
  int first_var = 0, second_var = -1;
  std::string literal;
  bool label = false;
  bool offset = false;
  int label_value = 0;          // target value of a label jump
  PrescannedExpression target;  // line-number expression otherwise
  int line_end = 0;             // column of a target outside the program: the line's length

  // String assignment.
  struct Item {
    enum class Kind : uint8_t { kVariable, kLiteral, kNumber } kind;
    int arg = 0;
    std::string text;
    int col = 0;  // the error column while it is appended
  };
  // The numbers of one line are written once each, into a fixed room.
  static constexpr size_t kMaxNumberItems = 8;
  int dest = 0;
  std::vector<Item> items;
  bool appends = false;  // $d=$d 'text' ...: only literals after $d itself
  std::string appended;  // those literals joined
};

// The plan of a stored line (trailing blanks already removed by the caller
// or not; the plan looks at the text as the run loop hands it over).
LinePlan build_line_plan(Context& cx, std::string_view stored);

// Compiles the text from 0-based position `start` to its end; false when
// the text is no shape the pre-scan covers (then nothing is promised).
// `base` is added to a position's 1-based column for the columns of the
// steps (the index texts of a target count from where their evaluator
// starts); a non-zero `fault_col` is the column of every fault.
bool prescan_expression(std::string_view text, size_t start, bool simple, PrescannedExpression& out,
                        int base = 0, int fault_col = 0);

}  // namespace torva
