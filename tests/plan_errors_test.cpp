// A pre-scanned line that fails is reported from its plan: the same error
// or fault, the same column and the same state as its text gives from the
// same start, and its text is never read again (the line buffer is left as
// it was).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/context.h"
#include "lang/errors.h"
#include "lang/line_executor.h"
#include "lang/prescan.h"
#include "lang/stored_line.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "sample_arrays.h"

namespace torva {
namespace {

constexpr const char* kUntouched = "the line buffer before the line";

// Arrays A and B of 6, a 3 x 3 array C, I = 2, N = -1, X = 1e30, Z = 0, a
// string as long as a string may be, labels @L (once) and @D (twice).
void prepare(Context& cx, const std::string& line) {
  cx.both_ways.on = false;  // the plan alone, also under TORVA_BOTH_WAYS=1
  cx.sh.program.set(1, line);
  cx.sh.program.set(5, "@L");
  cx.sh.program.set(6, "@D");
  cx.sh.program.set(7, "@D");
  cx.mem.var[size_t('I' - 64)] = 2;
  cx.mem.var[size_t('N' - 64)] = -1;
  cx.mem.var[size_t('X' - 64)] = 1e30f;
  cx.mem.str[1] = "ab";
  cx.mem.str[2] = std::string(32767, 'q');
  give_sample_arrays(cx.mem, 6, 1.5f);
  cx.sh.current_line = cx.sh.executing_line = 1;
  cx.sh.error_column = 99;  // whatever the line before left
  cx.sh.operand_cursor = 40;
  cx.sh.line = kUntouched;
}

struct Outcome {
  LineError error;
  int fault = 0;
};

template <class Line>
Outcome outcome_of(Line line) {
  Outcome o;
  try {
    line();
  } catch (const LineError& e) {
    o.error = e;
  } catch (const Fault& f) {
    o.fault = f.code;
  }
  return o;
}

bool same_numbers(const Storage& a, const Storage& b) {
  return std::memcmp(a.var.data(), b.var.data(), sizeof(float) * a.var.size()) == 0 &&
         a.a1.block == b.a1.block && a.a2.block == b.a2.block && a.str == b.str;
}

TEST(PlanErrors, AFailingPlannedLineReportsWhatItsTextReports) {
  struct Case {
    const char* line;
    int error;  // or 0 with a fault
    int fault;
    int column;
  } cases[] = {
      // Operators: applied at the operator, ")" or end that follows.
      {"A=1/Z", err::division_by_zero, 0, 6},
      {"A=1/Z+2", err::division_by_zero, 0, 6},
      {"A=2*(1/Z)", err::division_by_zero, 0, 9},
      {"  A=1/(Z*2)", err::division_by_zero, 0, 10},
      {"A=(0-8)^.5", err::bad_power, 0, 11},
      {"A=X*X", 0, fault::kOverflow, 6},
      {"A=X*X-1", 0, fault::kOverflow, 6},
      {"A=A+X*X*1", 0, fault::kOverflow, 8},
      {"A=0^(0-1)", 0, fault::kDivisionByZero, 10},
      // Functions: at their ")".
      {"A=&LOG(Z)", err::log_argument, 0, 9},
      {"A=&SQR(N)+1", err::root_argument, 0, 9},
      {"A=1+&ASN(2)", err::trig_argument, 0, 11},
      {"A=&EXP(X)", 0, fault::kOverflow, 9},
      // Elements: the array first (at its letter), an index outside at the
      // index's last character, a row before the column is read, a fault
      // inside an index at "[".
      {"A=B[7]", err::bad_array_sizes, 0, 5},
      {"A=Q[1]", err::no_such_array, 0, 3},
      {"A=Q[1/Z]", err::no_such_array, 0, 3},
      {"A=B[1/Z]", err::division_by_zero, 0, 8},
      {"A=C[4,1/Z]", err::bad_array_sizes, 0, 5},
      {"A=C[1,4]", err::bad_array_sizes, 0, 7},
      {"A=B[X*X]", 0, fault::kOverflow, 4},
      // Targets: indexes counted from one past "[", the value before the
      // target's array and bounds.
      {"A[7]=1", err::bad_value, 0, 3},
      {"C[1,4]=1", err::bad_value, 0, 5},
      {"Q[1]=1", err::no_such_array, 0, 4},
      {"A[1/Z]=1", err::division_by_zero, 0, 7},
      {"C[1,1/Z]=1", err::division_by_zero, 0, 9},
      {"Q[1]=1/Z", err::division_by_zero, 0, 9},
      {"A[1]=B[9]", err::bad_array_sizes, 0, 8},
      {"I=X*X", 0, fault::kOverflow, 6},
      // esli and goto: what the text and the labels decide, then the
      // target, then the operands.
      {"esli Z == 1/Z; 3", err::division_by_zero, 0, 14},
      {"esli Z == 0; 1001", err::bad_line_number, 0, 17},
      {"esli Z == 0; @NONE", err::no_such_label, 0, 14},
      {"esli Z == 0; @D", err::duplicate_labels, 0, 14},
      {"esli Z =< 0; @L", err::syntax, 0, 8},
      {"esli Z =< 0; @NONE", err::no_such_label, 0, 14},
      {"esli Z == {1,1/Z} 3", err::division_by_zero, 0, 17},
      {"esli X*X >> 0; @L", 0, fault::kOverflow, 9},
      {"esli 1/Z == 0; 1/Z", err::division_by_zero, 0, 19},
      {"esli A << 5 @L", err::syntax, 0, 15},
      {"esli Z == 1/Z; 3\\", err::division_by_zero, 0, 14},
      {"esli $1==$2 @NONE", err::no_such_label, 0, 13},
      {"esli $1=<$2 @L", err::syntax, 0, 8},
      {"goto 1/Z", err::division_by_zero, 0, 9},
      {"goto 1001", err::bad_line_number, 0, 9},
      {"goto -1\\", err::bad_line_number, 0, 7},
      {"goto @NONE", err::no_such_label, 0, 6},
      {"goto @D", err::duplicate_labels, 0, 6},
      {"goto", err::syntax, 0, 5},
      // String assignments: too long at the item that makes it so.
      {"$1=$2 'x'", 0, fault::kStringTooLong, 7},
      {"$1='x' $2", 0, fault::kStringTooLong, 9},
      {"$2=$2 'x'", 0, fault::kStringTooLong, 7},
      {"$1=$2 A", 0, fault::kStringTooLong, 7},
  };
  Machine pc;
  for (const Case& c : cases) {
    Context planned(pc), texted(pc);
    prepare(planned, c.line);
    prepare(texted, c.line);
    const LinePlan plan = build_line_plan(planned, c.line);
    EXPECT_NE(int(plan.kind), int(LinePlan::Kind::kText)) << c.line << ": it has a plan";

    const Outcome p = outcome_of([&] { execute_stored_line(planned, 1); });
    texted.sh.line = c.line;
    const Outcome t = outcome_of([&] { execute_line(texted); });

    EXPECT_EQ(planned.sh.line, kUntouched) << c.line << ": its text was read";
    EXPECT_EQ(p.error.number, c.error) << c.line;
    EXPECT_EQ(p.fault, c.fault) << c.line;
    EXPECT_EQ(planned.sh.error_column, c.column) << c.line;
    if (c.error) {
      EXPECT_EQ(p.error.column, c.column) << c.line;
      EXPECT_EQ(p.error.message, error_text(c.error)) << c.line;
    }
    EXPECT_EQ(p.error, t.error) << c.line;
    EXPECT_EQ(p.fault, t.fault) << c.line;
    EXPECT_TRUE(planned.sh.same_as(texted.sh)) << c.line << ": the run state differs";
    EXPECT_TRUE(same_numbers(planned.mem, texted.mem)) << c.line << ": the storage differs";
  }
}

// The proof mode compares how a line ends: a plan that reported its error
// at another column than the text does is a difference, and the text's
// error is the one raised.
TEST(PlanErrors, TheProofModeSeesAnErrorReportedAtAnotherColumn) {
  Machine pc;
  Context cx(pc);
  prepare(cx, "A=1/Z");
  std::vector<std::string> differences;
  cx.both_ways.on = true;
  cx.both_ways.on_difference = [&](const std::string& d) { differences.push_back(d); };
  LinePlan plan = build_line_plan(cx, "A=1/Z");
  for (PrescannedExpression::CheckedOp& c : plan.value.checked) ++c.col;  // a plan one column off
  const Outcome o = outcome_of([&] { run_both_ways(cx, 1, plan); });
  EXPECT_EQ(o.error.number, err::division_by_zero);
  EXPECT_EQ(o.error.column, 6);
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_NE(differences[0].find("error (number, column, message)"), std::string::npos) << differences[0];
}

// -0 and 0 are equal as numbers but not the same outcome: the run state's
// and the graphics state's floats compare by their bits too.
TEST(PlanErrors, TheStatesFloatsCompareByTheirBits) {
  RunState a, b;
  b.fill_index = -0.0f;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a.same_as(b));
  EXPECT_TRUE(a.same_as(RunState{}));
  Graphics g, h;
  h.cur_x = -0.0f;
  EXPECT_TRUE(g == h);
  EXPECT_FALSE(g.same_as(h));
}

}  // namespace
}  // namespace torva
