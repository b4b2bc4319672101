// The pre-scanned forms at work. Everything is computed into locals first;
// the shared state is written only once nothing can fail any more, so a
// line that fails is reported from its plan with the state as it was.
#include "lang/prescanned_run.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/context.h"
#include "lang/arithmetic.h"
#include "lang/error_report.h"
#include "lang/errors.h"
#include "lang/esli_form.h"
#include "lang/jump_line.h"
#include "lang/keywords.h"
#include "lang/line_executor.h"
#include "lang/line_scan.h"
#include "lang/memory.h"
#include "lang/numbers.h"
#include "lang/stored_line.h"
#include "lang/target_form.h"
#include "lang/watch.h"
#include "pc/fault.h"

namespace torva {

namespace {

using Step = PrescannedExpression::Step;
using Kind = LinePlan::Kind;

// The element number of an index already checked against the bounds.
inline size_t element_number(float i) { return size_t(round_even_nonnegative(i)); }

inline float* element1(ArrayGroup1D& g, int letter, float i) {
  int slot = g.slot[size_t(letter)];
  if (slot == 0 || i < 1 || i > float(g.length)) return nullptr;
  size_t at = size_t(slot - 1) * size_t(g.length) + element_number(i) - 1;
  return at < g.block.size() ? &g.block[at] : nullptr;
}

inline float* element2(ArrayGroup2D& g, int letter, float r, float c) {
  int slot = g.slot[size_t(letter)];
  if (slot == 0 || r < 1 || r > float(g.rows) || c < 1 || c > float(g.cols)) return nullptr;
  size_t at =
      (size_t(slot - 1) * size_t(g.rows) + element_number(r) - 1) * size_t(g.cols) + element_number(c) - 1;
  return at < g.block.size() ? &g.block[at] : nullptr;
}

inline float operand(const Context& cx, const PrescannedExpression::Op& op) {
  return op.step == Step::kNumber ? op.k : cx.mem.var[op.arg];
}

// a op b as the scanner computes it (right + left, left - right, right *
// left, in double, then rounded); false for an overflow, which the text
// path reports.
inline bool basic_operator(char op, float left, float right, float& out) {
  const double r = arithmetic::basic_exact(op, left, right);
  if (!fits_single(r)) [[unlikely]]
    return false;
  out = float(r);
  return true;
}

// a op b for the other operators, by the shared arithmetic.
inline bool other_operator(const PrescannedExpression::Op& op, float a, float b, int mode, float& r) {
  return arithmetic::apply_operator(op.op, a, b, op.strict ? -1 : mode, r) == 0;
}

inline const PrescannedExpression::Op& op_of(const PrescannedExpression::Op& op) { return op; }
inline const PrescannedExpression::Op& op_of(const PrescannedExpression::CheckedOp& c) { return c.op; }

// How a planned line fails: the error or fault the text path meets first
// and the column it reports.
struct PlanFailure {
  bool fault = false;
  int number = err::none;  // the error number, or the fault code
  int column = 0;
};

// The general shape: the stack program, kept apart so that the common
// shapes need no stack frame. The top of the stack is kept in `top`, the
// entries below it in `below`. Run on the checked program with `why`, it
// says which step failed and how.
// (The run of the checked program is a build of its own, so that the
// ordinary run keeps no note of the step it is at.)

template <class Item>
[[gnu::noinline]] bool evaluate_stack(Context& cx, const std::vector<Item>& ops, float& out,
                                      PlanFailure* why) {
  using Op = PrescannedExpression::Op;
  constexpr bool kExplain = std::is_same_v<Item, PrescannedExpression::CheckedOp>;
  float below[36];
  float top = 0;
  int n = 0;
  const float* const var = cx.mem.var.data();
  const int mode = cx.sh.division_mode;
  const bool degrees = cx.sh.angle_mode != 0;
  const Item* at = nullptr;
  auto push = [&](float v) {
    below[n++] = top;
    top = v;
  };
  auto with = [&](const Op& op) { return op.arg ? var[op.arg] : op.k; };
  // In the explaining run `at` is the step at work.
  auto error = [&](const Op&, int number) {
    if constexpr (kExplain) *why = {false, number, at->col};
    return false;
  };
  auto fault = [&](const Op&, int code) {
    if constexpr (kExplain) *why = {true, code, at->fault_col};
    return false;
  };
  // An element that cannot be read: outside the array (the array itself was
  // looked for first), or storage out of step with its sizes.
  auto no_element = [&](const Op& op, bool inside) {
    return inside ? fault(op, fault::kInternal) : error(op, err::bad_array_sizes);
  };
  auto basic = [&](const Op& op, char o, float left, float right) {
    return basic_operator(o, left, right, top) || fault(op, fault::kOverflow);
  };
  try {
    for (const Item& item : ops) {
      const Op& op = op_of(item);
      if constexpr (kExplain) at = &item;
      switch (op.step) {
        case Step::kNumber: push(op.k); break;
        case Step::kVariable: push(var[op.arg]); break;
        case Step::kLine: push(float(cx.sh.executing_line)); break;
        case Step::kElement1: {
          const float* v = element1(cx.mem.a1, op.arg, top);
          if (!v) return no_element(op, top >= 1 && top <= float(cx.mem.a1.length));
          top = *v;
          break;
        }
        case Step::kElementOf: {
          const float* v = element1(cx.mem.a1, op.arg, op.op ? var[size_t(op.op)] : op.k);
          if (!v) return false;
          push(*v);
          break;
        }
        case Step::kElement2: {
          const float r = below[--n];
          const float* v = element2(cx.mem.a2, op.arg, r, top);
          if (!v) return no_element(op, top >= 1 && top <= float(cx.mem.a2.cols));
          top = *v;
          break;
        }
        case Step::kCheck1:
          if (cx.mem.a1.slot[op.arg] == 0) return error(op, err::no_such_array);
          break;
        case Step::kCheck2:
          if (cx.mem.a2.slot[op.arg] == 0) return error(op, err::no_such_array);
          break;
        case Step::kCheckRow:
          if (top < 1 || top > float(cx.mem.a2.rows)) return error(op, err::bad_array_sizes);
          break;
        case Step::kAdd:
          if (!basic(op, '+', below[--n], top)) return false;
          break;
        case Step::kSubtract:
          if (!basic(op, '-', below[--n], top)) return false;
          break;
        case Step::kMultiply:
          if (!basic(op, '*', below[--n], top)) return false;
          break;
        case Step::kOperator:
          if (int e = arithmetic::apply_operator(op.op, below[--n], top, op.strict ? -1 : mode, top))
            return error(op, e);
          break;
        case Step::kAddWith:
          if (!basic(op, '+', top, with(op))) return false;
          break;
        case Step::kSubtractWith:
          if (!basic(op, '-', top, with(op))) return false;
          break;
        case Step::kMultiplyWith:
          if (!basic(op, '*', top, with(op))) return false;
          break;
        case Step::kOperatorWith:
          if (!other_operator(op, top, with(op), mode, top)) return false;
          break;
        case Step::kFunction:
          if (int e = arithmetic::apply_function(op.arg, top, degrees, top)) return error(op, e);
          break;
        case Step::kFunctionOf: {
          float v;
          if (arithmetic::apply_function(op.op, with(op), degrees, v)) return false;
          push(v);
          break;
        }
        case Step::kAddFunctionOf:
        case Step::kSubtractFunctionOf:
        case Step::kMultiplyFunctionOf: {
          float v;
          if (arithmetic::apply_function(op.op, with(op), degrees, v)) return false;
          const char o = op.step == Step::kAddFunctionOf        ? '+'
                         : op.step == Step::kSubtractFunctionOf ? '-'
                                                                : '*';
          if (!basic_operator(o, top, v, top)) return false;
          break;
        }
        default: __builtin_unreachable();  // every step has its case: no range check
      }
    }
  } catch (const Fault& f) {
    if constexpr (kExplain) return fault(op_of(*at), f.code);  // an overflow, or zero to a negative power
    return false;
  }
  out = top;
  return true;
}

[[gnu::always_inline]] inline bool evaluate(Context& cx, const PrescannedExpression& e, float& out) {
  using Shape = PrescannedExpression::Shape;
  // Tested in turn rather than by a jump table: one operand is the most
  // frequent shape by far.
  if (e.shape == Shape::kOperand) {
    out = operand(cx, e.first);
    return true;
  }
  if (e.shape == Shape::kBinary)
    return basic_operator(e.op, operand(cx, e.first), operand(cx, e.second), out);
  float t;
  switch (e.shape) {
    case Shape::kRightPair:
      return basic_operator(e.op2, operand(cx, e.second), operand(cx, e.third), t) &&
             basic_operator(e.op, operand(cx, e.first), t, out);
    case Shape::kLeftPair:
      return basic_operator(e.op, operand(cx, e.first), operand(cx, e.second), t) &&
             basic_operator(e.op2, t, operand(cx, e.third), out);
    default: return evaluate_stack(cx, e.ops, out, nullptr);
  }
}

[[gnu::always_inline]] inline bool jump_value(Context& cx, const LinePlan& p, int& value) {
  if (p.label) {
    value = p.label_value;
    return true;
  }
  float v;
  if (!evaluate(cx, p.target, v)) return false;
  value = jump_line_before(v, p.offset, cx.sh.current_line);
  return value >= 0;
}

// What every executed line sets before its own work.
inline void begin_line(Shared& sh, const LinePlan& p) {
  start_line(sh, p.indent);
  start_work(sh, p.final_column);
}

// ---- failing lines ----
// A line whose run failed is run again from its plan, in the text path's
// order, to find the step that fails first; nothing was written before.

// The value of an expression, or false with why it failed.
bool checked(Context& cx, const PrescannedExpression& e, float& v, PlanFailure& why) {
  return evaluate_stack(cx, e.checked, v, &why);
}

PlanFailure assignment_failure(Context& cx, const LinePlan& p) {
  PlanFailure why;
  float i = 0, j = 0, v;
  if (p.target_kind > 0 && !checked(cx, p.index1, i, why)) return why;
  if (p.target_kind == 2 && !checked(cx, p.index2, j, why)) return why;
  if (!checked(cx, p.value, v, why)) return why;
  if (p.target_kind > 0) {
    const TargetCheck c = check_target(cx.mem, p.letter, p.target_kind, i, j, size_t(p.name_end));
    if (c.error != err::none) return {false, c.error, c.column};
  }
  return {true, fault::kInternal, p.final_column};  // storage out of step with its sizes
}

// The jump target's failure, then the operands'; esli and goto.
PlanFailure jump_failure(Context& cx, const LinePlan& p) {
  PlanFailure why;
  if (!p.label) {
    float v;
    if (!checked(cx, p.target, v, why)) return why;
    if (jump_line_before(v, p.offset, cx.sh.current_line) < 0)
      return {false, err::bad_line_number, p.line_end};
  }
  float x;
  if (p.kind == Kind::kEsli && p.shape != LinePlan::Shape::kString) {
    if (!checked(cx, p.x, x, why) || !checked(cx, p.lo, x, why)) return why;
    if (p.shape != LinePlan::Shape::kSimple && !checked(cx, p.hi, x, why)) return why;
  }
  return {true, fault::kInternal, p.final_column};  // the fast and the checked programs disagree
}

// The first item whose text makes the string too long, else the text pool
// that cannot hold it.
PlanFailure string_failure(Context& cx, const LinePlan& p) {
  using Item = LinePlan::Item;
  size_t total = 0;
  for (const Item& it : p.items) {
    switch (it.kind) {
      case Item::Kind::kVariable: total += cx.mem.str[size_t(it.arg)].size(); break;
      case Item::Kind::kLiteral: total += it.text.size(); break;
      case Item::Kind::kNumber: total += number_text(cx.mem.var[size_t(it.arg)]).size(); break;
    }
    if (total > line_scan::kMaxString) return {true, fault::kStringTooLong, it.col};
  }
  return {true, fault::kOutOfStringSpace, p.final_column};
}

// Reports the failure with the state the text path leaves: the line's own
// start, the command's operand cursor, then the error or the fault.
[[gnu::noinline, gnu::cold]] PlanOutcome report_failure(Context& cx, const LinePlan& p, PlanFailure why) {
  begin_line(cx.sh, p);
  if (p.kind == Kind::kEsli || p.kind == Kind::kGoto || p.kind == Kind::kError)
    cx.sh.operand_cursor = kFirstOperand;
  if (why.fault) {
    cx.sh.error_column = why.column;
    raise_fault(why.number);
  }
  raise_error(cx, why.number, why.column);  // returns in command mode only
  return PlanOutcome::kFailed;
}

[[gnu::noinline, gnu::cold]] PlanOutcome fail(Context& cx, const LinePlan& p) {
  switch (p.kind) {
    case Kind::kAssignment: return report_failure(cx, p, assignment_failure(cx, p));
    case Kind::kEsli:
    case Kind::kGoto: return report_failure(cx, p, jump_failure(cx, p));
    case Kind::kString: return report_failure(cx, p, string_failure(cx, p));
    default: return report_failure(cx, p, {false, p.error_number, p.error_column});
  }
}

// V=e: the commonest line of all.
[[gnu::always_inline]] inline PlanOutcome variable_assignment(Context& cx, const LinePlan& p) {
  float v;
  if (!evaluate(cx, p.value, v)) [[unlikely]]
    return fail(cx, p);
  begin_line(cx.sh, p);
  cx.mem.var[size_t(p.letter)] = v;
  return PlanOutcome::kPoll;
}

// X[i]=e.
[[gnu::always_inline]] inline PlanOutcome element_assignment(Context& cx, const LinePlan& p) {
  float i, v;
  if (!evaluate(cx, p.index1, i) || !evaluate(cx, p.value, v)) [[unlikely]]
    return fail(cx, p);
  float* target = element1(cx.mem.a1, p.letter, i);
  if (!target) [[unlikely]]
    return fail(cx, p);
  begin_line(cx.sh, p);
  *target = v;
  return PlanOutcome::kPoll;
}

PlanOutcome assignment(Context& cx, const LinePlan& p) {
  if (p.target_kind == 0) return variable_assignment(cx, p);
  if (p.target_kind == 1) return element_assignment(cx, p);
  float i = 0, j = 0, v;
  if (!evaluate(cx, p.index1, i) || !evaluate(cx, p.index2, j) || !evaluate(cx, p.value, v))
    return fail(cx, p);
  float* target = element2(cx.mem.a2, p.letter, i, j);
  if (!target) return fail(cx, p);
  begin_line(cx.sh, p);
  *target = v;
  return PlanOutcome::kPoll;
}

// V=W+k and V=W-k: the counters of loops.
[[gnu::always_inline]] inline PlanOutcome add_to_variable(Context& cx, const LinePlan& p) {
  const double r = double(cx.mem.var[p.value.first.arg]) + p.addend;
  if (!fits_single(r)) [[unlikely]]
    return fail(cx, p);  // the overflow
  begin_line(cx.sh, p);
  cx.mem.var[size_t(p.letter)] = float(r);
  return PlanOutcome::kPoll;
}

// The jumps below set the current line, here and in `n`, the run loop's
// own copy of it.

// esli x op y; @label: the commonest jump.
[[gnu::always_inline]] inline PlanOutcome compare_jump(Context& cx, const LinePlan& p, int& n) {
  float x, y;
  if (!evaluate(cx, p.x, x) || !evaluate(cx, p.lo, y)) [[unlikely]]
    return fail(cx, p);
  begin_line(cx.sh, p);
  cx.sh.operand_cursor = kFirstOperand;
  if (esli_holds(p.holds_when, compare_numbers(x, y))) cx.sh.current_line = n = p.label_value;
  return PlanOutcome::kPoll;
}

// goto @label.
[[gnu::always_inline]] inline PlanOutcome label_jump(Context& cx, const LinePlan& p, int& n) {
  begin_line(cx.sh, p);
  cx.sh.operand_cursor = kFirstOperand;
  cx.sh.current_line = n = p.label_value;
  return PlanOutcome::kPoll;
}

PlanOutcome esli(Context& cx, const LinePlan& p) {
  using Shape = LinePlan::Shape;
  int value;
  if (!jump_value(cx, p, value)) return fail(cx, p);
  bool condition;
  if (p.shape == Shape::kString) {
    const std::string& a = cx.mem.str[size_t(p.first_var)];
    const std::string& b = p.second_var >= 0 ? cx.mem.str[size_t(p.second_var)] : p.literal;
    condition = esli_holds(p.holds_when, compare_texts(a, b));
  } else {
    float x, lo, hi = 0;
    if (!evaluate(cx, p.x, x) || !evaluate(cx, p.lo, lo)) return fail(cx, p);
    if (p.shape == Shape::kSimple) {
      condition = esli_holds(p.holds_when, compare_numbers(x, lo));
    } else {
      if (!evaluate(cx, p.hi, hi)) return fail(cx, p);
      condition = esli_bounds_hold(p.shape, p.o1, x, lo, hi);
    }
  }
  begin_line(cx.sh, p);
  cx.sh.operand_cursor = kFirstOperand;
  if (condition) cx.sh.current_line = value;
  return PlanOutcome::kPoll;
}

PlanOutcome go_to(Context& cx, const LinePlan& p) {
  int value;
  if (!jump_value(cx, p, value)) return fail(cx, p);
  begin_line(cx.sh, p);
  cx.sh.operand_cursor = kFirstOperand;
  cx.sh.current_line = value;
  return PlanOutcome::kPoll;
}

using line_scan::kMaxString;

// $d=$d 'text': the variable grows in place.
// A text longer than kMaxString, or growth the text pool cannot hold, is a
// fault.
inline PlanOutcome string_append(Context& cx, const LinePlan& p) {
  std::string& dest = cx.mem.str[size_t(p.dest)];
  const size_t add = p.appended.size();
  if (dest.size() + add > kMaxString) return fail(cx, p);
  if (!text_pool_holds(cx, dest.size(), dest.size() + add)) return fail(cx, p);
  begin_line(cx.sh, p);
  dest += p.appended;
  return PlanOutcome::kDone;
}

PlanOutcome string_assignment(Context& cx, const LinePlan& p) {
  using Item = LinePlan::Item;
  if (p.appends) return string_append(cx, p);
  Storage& mem = cx.mem;
  std::string& dest = mem.str[size_t(p.dest)];
  // Numbers are written once, their texts kept for the building below.
  std::string numbers[LinePlan::kMaxNumberItems];
  size_t numbered = 0, total = 0;
  bool grows_in_place = p.items.front().kind == Item::Kind::kVariable && p.items.front().arg == p.dest;
  for (size_t k = 0; k < p.items.size(); ++k) {
    const Item& it = p.items[k];
    switch (it.kind) {
      case Item::Kind::kVariable:
        total += mem.str[size_t(it.arg)].size();
        if (k > 0 && it.arg == p.dest) grows_in_place = false;
        break;
      case Item::Kind::kLiteral: total += it.text.size(); break;
      case Item::Kind::kNumber:
        numbers[numbered] = number_text(mem.var[size_t(it.arg)]);
        total += numbers[numbered++].size();
        break;
    }
  }
  if (total > kMaxString) return fail(cx, p);
  if (!text_pool_holds(cx, dest.size(), total)) return fail(cx, p);
  begin_line(cx.sh, p);
  auto append = [&](std::string& acc, size_t from) {
    numbered = 0;
    for (size_t k = 0; k < p.items.size(); ++k) {
      const Item& it = p.items[k];
      if (it.kind == Item::Kind::kNumber) {
        const std::string& n = numbers[numbered++];
        if (k >= from) acc += n;
      } else if (k >= from) {
        acc += it.kind == Item::Kind::kVariable ? mem.str[size_t(it.arg)] : it.text;
      }
    }
  };
  if (grows_in_place) {
    append(dest, 1);
  } else {
    std::string acc;
    acc.reserve(total);
    append(acc, 0);
    dest = std::move(acc);
  }
  return PlanOutcome::kDone;
}

}  // namespace

bool evaluate_prescanned(Context& cx, const PrescannedExpression& e, float& out) {
  return evaluate(cx, e, out);
}

namespace {

inline PlanOutcome run(Context& cx, const LinePlan& p) {
  int n = cx.sh.current_line;
  switch (p.run) {
    case LinePlan::Run::kAddToVariable: return add_to_variable(cx, p);
    case LinePlan::Run::kVariable: return variable_assignment(cx, p);
    case LinePlan::Run::kElement: return element_assignment(cx, p);
    case LinePlan::Run::kCompareJump: return compare_jump(cx, p, n);
    case LinePlan::Run::kLabelJump: return label_jump(cx, p, n);
    default: break;
  }
  switch (p.kind) {
    case Kind::kBlank: return PlanOutcome::kDone;
    case Kind::kComment:
      if (p.division_mode != kNoDivisionMode) cx.sh.division_mode = p.division_mode;
      start_line(cx.sh, p.indent);
      return PlanOutcome::kDone;
    case Kind::kAssignment: return assignment(cx, p);
    case Kind::kEsli: return esli(cx, p);
    case Kind::kGoto: return go_to(cx, p);
    case Kind::kString: return string_assignment(cx, p);
    default: return fail(cx, p);  // kError
  }
}

}  // namespace

PlanOutcome run_plan(Context& cx, const LinePlan& p) { return run(cx, p); }

namespace {

[[gnu::always_inline]] inline bool execute_stored(Context& cx, int n) {
  PrescannedProgram* pp = cx.prescanned.get();
  if (!pp || pp->changes != cx.sh.program.changes()) [[unlikely]]
    pp = &current_plans(cx);
  LinePlan& plan = pp->plans[size_t(n)];
  if (cx.both_ways.on) [[unlikely]] {
    if (plan.kind == Kind::kUnbuilt) build_plan(cx, n, plan);
    if (plan.kind == Kind::kBlank) return false;
    if (plan.kind == Kind::kText) run_text_line(cx, n);
    else run_both_ways(cx, n, plan);
    return true;
  }
  PlanOutcome o;
  switch (plan.kind) {
    case Kind::kBlank: return false;
    case Kind::kText: run_text_line(cx, n); return true;
    case Kind::kUnbuilt: build_plan(cx, n, plan); return execute_stored_line(cx, n);  // once a line per store
    default: o = run(cx, plan); break;
  }
  if (o == PlanOutcome::kPoll) poll_keyboard(cx);
  return true;
}

}  // namespace

bool execute_stored_line(Context& cx, int n) { return execute_stored(cx, n); }

namespace {

// A line of blanks is no line: the fast loop does not count it either.
bool is_blank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// The loop of the proof mode: every line through execute_stored, the watch
// panel filled as the ordinary loop fills it.
LineRun run_lines_both_ways(Context& cx, bool advance) {
  Shared& sh = cx.sh;
  VariableWatch watch;
  if (advance) ++sh.current_line;
  for (;; ++sh.current_line) {
    if (sh.current_line < 1) sh.current_line = 1;  // nothing lies before line 1
    if (sh.current_line > kProgramLines) return LineRun::kEnded;
    if (sh.trace) return LineRun::kTraced;
    const int n = sh.current_line;
    sh.executing_line = n;
    sh.lines_executed += !is_blank(sh.program[n]);
    const bool watched = cx.pc.watch.on;
    if (watched) watch.before_line(cx, n);
    const bool ran = execute_stored(cx, n);
    if (watched) watch.after_line(cx);
    if (ran && !sh.stop_message.empty()) return LineRun::kStopped;
  }
}

// Line by line with the watch panel on. False when the panel went off:
// the fast loop goes on from sh.current_line.
bool run_lines_watched(Context& cx, int from, LineRun& r) {
  Shared& sh = cx.sh;
  VariableWatch watch;
  for (sh.current_line = from;; ++sh.current_line) {
    if (sh.current_line < 1) sh.current_line = 1;
    if (sh.current_line > kProgramLines) return r = LineRun::kEnded, true;
    if (sh.trace) return r = LineRun::kTraced, true;
    if (!cx.pc.watch.on) return false;
    const int n = sh.current_line;
    sh.executing_line = n;
    sh.lines_executed += !is_blank(sh.program[n]);
    watch.before_line(cx, n);
    const bool ran = execute_stored(cx, n);
    watch.after_line(cx);
    if (ran && !sh.stop_message.empty()) return r = LineRun::kStopped, true;
  }
}

}  // namespace

namespace {
// Where run_plans left off: the line to go on from, or the end of the run.
// It travels back by value, so that the line number stays in a register.
struct PlansLeft {
  int n;
  bool ended;
  LineRun r;
};

// The lines from n on; the commonest run inline, and the current line
// lives in a register and is stored for whoever may look at it. Only a line
// run another way, or a poll that finds a key or is due to ask the
// frontend, can stop the run, set the trace flag, turn the watch panel on
// or change the store (and so the plans): after a poll that asked, or such
// a change, it hands back to run_untraced_lines. Kept out of that loop so
// that a long run enters it anew often: a WebAssembly engine swaps in its
// optimised code only at a call.
[[gnu::noinline]] PlansLeft run_plans(Context& cx, PrescannedProgram* const pp, int n) {
  const LinePlan* const plans = pp->plans.data();
  using Run = LinePlan::Run;
  Shared& sh = cx.sh;
  Machine& pc = cx.pc;
  for (;;) {
    sh.current_line = n;
    const LinePlan& p = plans[n];
    sh.lines_executed += p.run != Run::kBlank;
    switch (p.run) {
      case Run::kEnd: --sh.lines_executed; return {n, true, LineRun::kEnded};
      case Run::kBlank: sh.executing_line = n++; continue;
      case Run::kComment:
        sh.executing_line = n;
        if (p.division_mode != kNoDivisionMode) sh.division_mode = p.division_mode;
        start_line(sh, p.indent);
        ++n;
        continue;
      case Run::kAddToVariable:
        sh.executing_line = n;
        if (add_to_variable(cx, p) == PlanOutcome::kFailed) [[unlikely]]
          return {n, true, LineRun::kStopped};
        goto poll;
      case Run::kVariable:
        sh.executing_line = n;
        if (variable_assignment(cx, p) == PlanOutcome::kFailed) [[unlikely]]
          return {n, true, LineRun::kStopped};
        goto poll;
      case Run::kElement:
        sh.executing_line = n;
        if (element_assignment(cx, p) == PlanOutcome::kFailed) [[unlikely]]
          return {n, true, LineRun::kStopped};
        goto poll;
      case Run::kCompareJump:
        sh.executing_line = n;
        if (compare_jump(cx, p, n) == PlanOutcome::kFailed) [[unlikely]]
          return {n, true, LineRun::kStopped};
        goto poll;
      case Run::kLabelJump:
        sh.executing_line = n;
        label_jump(cx, p, n);
        goto poll;
      case Run::kOther: sh.executing_line = n; break;
      default: __builtin_unreachable();  // every form has its case: no range check
    }
    // Every other line, and a common one the plan cannot carry this time.
    {
      const bool ran = execute_stored(cx, n);
      sh.lines_executed -= !ran;  // a slot met before its plan was built may be blank
      if (ran && !sh.stop_message.empty()) return {n, true, LineRun::kStopped};
    }
    n = sh.current_line + 1;
    if (n < 1 || n > kProgramLines || sh.trace || pc.watch.on || cx.prescanned.get() != pp ||
        pp->changes != sh.program.changes())
      return {n, false, LineRun::kEnded};
    continue;
  poll:
    if (pc.poll_is_quiet()) [[likely]] {
      ++n;
      continue;
    }
    poll_keyboard(cx);
    if (!sh.stop_message.empty()) return {n, true, LineRun::kStopped};
    n = sh.current_line + 1;
    return {n, false, LineRun::kEnded};
  }
}
}  // namespace

LineRun run_untraced_lines(Context& cx, bool advance) {
  if (cx.both_ways.on) [[unlikely]]
    return run_lines_both_ways(cx, advance);
  Shared& sh = cx.sh;
  Machine& pc = cx.pc;
  int n = sh.current_line + (advance ? 1 : 0);
  for (;;) {
    // At the start, and whenever run_plans hands back.
    if (n < 1) n = 1;  // nothing lies before line 1
    sh.current_line = n;
    if (n > kProgramLines) return LineRun::kEnded;
    if (sh.trace) [[unlikely]]
      return LineRun::kTraced;
    if (pc.watch.on) [[unlikely]] {  // looked at here only: after a poll that asked the frontend
      LineRun r;
      if (run_lines_watched(cx, n, r)) return r;
      n = sh.current_line;
      continue;
    }
    PrescannedProgram* pp = cx.prescanned.get();
    if (!pp || pp->changes != sh.program.changes()) pp = &current_plans(cx);
    const PlansLeft left = run_plans(cx, pp, n);
    if (left.ended) return left.r;
    n = left.n;
  }
}

}  // namespace torva
