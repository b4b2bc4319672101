// tran, user and ntgr: formulas kept as text in the string variables and
// evaluated many times over by evaluate_expression.
#include "numerics/equations.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/context.h"
#include "lang/error_report.h"
#include "lang/expression.h"
#include "lang/line_scan.h"
#include "lang/memory.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "numerics/numeric_commands.h"
#include "pc/fault.h"
#include "pc/key.h"

namespace torva {

namespace {

constexpr int kX = 'X' - 'A' + 1, kY = 'Y' - 'A' + 1, kA = 'A' - 'A' + 1;

// Evaluates a formula from its first character; false with the error set.
bool evaluate(Context& cx, const std::string& formula, float& value) {
  value = evaluate_expression(cx, formula, 0);
  return cx.sh.error_number == 0;
}

// One key without waiting; the keys that stop a run (Ctrl+C too) count as
// the interrupt key. Any other key becomes the last key code, as the run
// loop's own poll would have made it.
bool interrupt_key_pressed(Context& cx) {
  std::optional<Key> k = cx.pc.poll_key();
  if (!k) return false;
  if (stops_run(*k)) return true;
  cx.sh.last_key = k->extended() ? float(k->scan) * 256 : float(k->code);
  return false;
}

void set_interrupted(Context& cx) {
  cx.sh.error_number = err::interrupted;
  cx.sh.error_column = 1;
}

// "$d;" and letters from column 9 in a line of exactly `length`.
bool read_formula_layout(Context& cx, size_t length, int& formula, LetterList& l) {
  return require_line_length(cx, length) && read_string_variable_operand(cx, formula) &&
         read_letter_list(cx, 7, l);
}

// Element i of a 1-D array the command presupposes without checking.
float& presupposed(Context& cx, int member, int i) {
  if (member == 0) raise_fault(fault::kSubscriptOutOfRange);
  return cx.mem.a1.at(member, i);
}

}  // namespace

bool secant_sweep_solver(Context& cx, int member, int equations, float step, float& sweeps, float& unsolved) {
  const auto& eq = cx.mem.str;
  for (;;) {
    sweeps = single(double(sweeps) - 1);
    unsolved = 0;
    for (int r = 1; r <= equations; ++r) {
      float p = 0, q = 0;
      if (!evaluate(cx, eq[size_t(r)], p)) return false;
      if (p == 0) continue;  // already satisfied: the unknown stays
      const float u = presupposed(cx, member, r);
      presupposed(cx, member, r) = single(double(u) + step);
      if (!evaluate(cx, eq[size_t(r)], q)) return false;
      // The secant step u - H p / (q - p); with q = p the unknown stays at u + H.
      if (q != p) presupposed(cx, member, r) = single(u - step / (double(q) / p - 1));
    }
    for (int r = 1; r <= equations; ++r) {
      float v = 0;
      if (!evaluate(cx, eq[size_t(r)], v)) return false;
      if (std::fabs(v) >= step) unsolved = single(double(unsolved) + 1);
    }
    if (sweeps <= 0 || unsolved == 0) return true;
    if (interrupt_key_pressed(cx)) {
      set_interrupted(cx);
      return false;
    }
  }
}

void cmd_tran(Context& cx) {
  LetterList l;
  if (!read_letter_layout(cx, 14, 4, l)) return;
  const int xm = array_1d_member(cx, l.letter[0], 6);
  if (xm == 0) return;
  float* var = cx.mem.var.data();
  const float k = var[l.letter[1]], h = var[l.letter[2]], limit = var[l.letter[3]];
  if (!(k >= 1 && k <= 9 && k <= float(cx.mem.a1.length))) {
    raise_error(cx, err::bad_value, 8);
    return;
  }
  if (!(h > 0 && h < 1)) {
    raise_error(cx, err::bad_value, 10);
    return;
  }
  if (!(limit >= 1 && limit <= 99999)) {
    raise_error(cx, err::bad_value, 12);
    return;
  }
  float sweeps = limit, unsolved = 0;
  if (!secant_sweep_solver(cx, xm, int(round_even(k)), h, sweeps, unsolved)) {
    report_error(cx);
    return;
  }
  var[l.letter[3]] = sweeps;
  var[l.letter[4]] = unsolved;
}

namespace {

// $1..$9 as the program had them, put back however the fit ends (a fault
// unwinding through it included).
class BorrowedStrings {
 public:
  explicit BorrowedStrings(Context& cx) : cx_(cx) {
    for (size_t i = 1; i <= 9; ++i) saved_[i - 1] = cx.mem.str[i];
  }
  ~BorrowedStrings() {
    for (size_t i = 1; i <= 9; ++i) cx_.mem.str[i] = std::move(saved_[i - 1]);
  }
  BorrowedStrings(const BorrowedStrings&) = delete;
  BorrowedStrings& operator=(const BorrowedStrings&) = delete;

  // A borrowed variable lives in the text pool like any string variable.
  void lend(int index, std::string text) {
    std::string& var = cx_.mem.str[size_t(index)];
    if (text.size() > line_scan::kMaxString) raise_fault(fault::kStringTooLong);
    if (text.size() > var.size() && long(text.size() - var.size()) > text_memory(cx_))
      raise_fault(fault::kOutOfStringSpace);
    var = std::move(text);
  }

 private:
  Context& cx_;
  std::array<std::string, 9> saved_;
};

// A sample number as an operand of the equation text. In parentheses, so
// that a negative one is a value and not an operator after an operator.
std::string sample_operand(const std::string& number) { return "(" + number + ")"; }

// formula(x) / y - 1 with every "X" of the formula replaced by the sample x.
std::string sample_equation(const std::string& formula, const std::string& x, const std::string& y) {
  std::string t = "(";
  for (char c : formula) {
    if (c == 'X') t += x;
    else t += c;
  }
  return t + ")/" + y + "-1";
}

struct Fit {
  Context& cx;
  const std::string& formula;
  int k;
  float& h;       // step factor and target in, error reached out
  float& passes;  // pass limit in, passes left out
  int xm = cx.mem.a1.slot[kX], ym = cx.mem.a1.slot[kY], am = cx.mem.a1.slot[kA];

  // Root-mean-square error of the formula over all points, X set to each x.
  bool rms(float& out) {
    const int n = cx.mem.a1.length;
    double sum = 0;
    for (int i = 1; i <= n; ++i) {
      cx.mem.var[kX] = presupposed(cx, xm, i);
      float v = 0;
      if (!evaluate(cx, formula, v)) return false;
      const double miss = double(v) - presupposed(cx, ym, i);
      sum += miss * miss;
    }
    out = single(std::sqrt(sum / n));
    return true;
  }

  // K exact-fit equations at evenly spaced points, solved by secant sweeps.
  bool start(BorrowedStrings& borrowed) {
    const int n = cx.mem.a1.length;
    if (k == 1) raise_fault(fault::kDivisionByZero);  // the spacing n / (K - 1)
    const int64_t spacing = round_even(single(double(n) / (k - 1) - 1));
    for (int j = 1; j <= k; ++j) {
      const int s = int(1 + (j - 1) * spacing);
      const std::string xs = number_text(presupposed(cx, xm, s));
      const std::string ys = number_text(presupposed(cx, ym, s));
      if (xs.find_first_of("ED") != std::string::npos || ys.find_first_of("ED") != std::string::npos) {
        cx.sh.error_number = err::no_fit;
        cx.sh.error_column = 5;
        return false;
      }
      borrowed.lend(j, sample_equation(formula, sample_operand(xs), sample_operand(ys)));
    }
    float sweeps = passes, unsolved = 0;
    return secant_sweep_solver(cx, am, k, h, sweeps, unsolved);
  }

  // Coordinate search: each parameter in turn tries a step up and down by
  // a relative amount that halves after a pass in which some step missed.
  bool refine() {
    float rel = h, best = 0;
    for (;;) {
      int missed = 0;
      for (int p = 1; p <= k; ++p) {
        float e = 0, e2 = 0, e3 = 0;
        if (!rms(e)) return false;
        best = e;
        if (e < h) {
          h = e;
          return true;
        }
        float& a = presupposed(cx, am, p);
        const float step = single(std::fabs(double(a)) * rel);
        a = single(double(a) + step);
        if (!rms(e2)) return false;
        if (e2 > best) a = single(double(a) - 2.0 * step);
        if (!rms(e3)) return false;
        if (e3 > best) {
          a = single(double(a) + step);
          ++missed;
        }
        if (interrupt_key_pressed(cx)) {
          h = best;
          return true;
        }
      }
      passes = single(double(passes) - 1);
      if (missed > 0) rel = single(double(rel) / 2);
      if (passes <= 0) {
        h = best;
        return true;
      }
    }
  }
};

}  // namespace

void cmd_user(Context& cx) {
  int d = 0;
  LetterList l;
  if (!read_formula_layout(cx, 13, d, l)) return;
  float* var = cx.mem.var.data();
  const float k = var[l.letter[0]];
  float h = var[l.letter[1]], passes = var[l.letter[2]];
  // Only $1..$9 can be borrowed, and at least one equation is needed.
  if (!(k >= 1 && k <= 9 && k <= float(cx.mem.a1.length))) {
    raise_error(cx, err::bad_value, 9);
    return;
  }
  if (!(h > 0)) {
    raise_error(cx, err::bad_value, 11);
    return;
  }
  if (!(passes >= 1)) {
    raise_error(cx, err::bad_value, 13);
    return;
  }
  // Taken before any string variable is borrowed: $d may be one of them.
  const std::string formula = cx.mem.str[size_t(d)];
  Fit fit{cx, formula, int(round_even(k)), h, passes};
  bool done;
  {
    BorrowedStrings borrowed(cx);
    done = fit.start(borrowed) && fit.refine();
  }
  if (!done) {
    report_error(cx);
    return;
  }
  var[l.letter[2]] = passes;
  var[l.letter[1]] = h;
}

void cmd_ntgr(Context& cx) {
  int d = 0;
  LetterList l;
  if (!read_formula_layout(cx, 15, d, l)) return;
  float* var = cx.mem.var.data();
  const float a = var[l.letter[0]], b = var[l.letter[1]], n = var[l.letter[2]];
  if (!(b > a)) {
    raise_error(cx, err::bad_value, 11);
    return;
  }
  if (!(n >= 1)) {
    raise_error(cx, err::bad_value, 13);
    return;
  }
  const std::string formula = cx.mem.str[size_t(d)];
  // Midpoints a + h/2, a + 3h/2, ... while the count stays within N; a
  // fractional N takes its whole number of midpoints, spaced (b - a) / N.
  const float h = single((double(b) - a) / n);
  float& x = var[kX];
  x = single(double(a) - double(h) / 2);
  float sum = 0;
  constexpr uint64_t kPollEvery = 1024;
  for (uint64_t k = 1; double(k) <= n; ++k) {
    x = single(double(x) + h);
    float v = 0;
    if (!evaluate(cx, formula, v)) {
      report_error(cx);
      return;
    }
    sum = single(double(sum) + v);
    if (k % kPollEvery == 0 && interrupt_key_pressed(cx)) {
      raise_error(cx, err::interrupted, 1);
      return;
    }
  }
  var[l.letter[3]] = single(double(sum) * h);
}

}  // namespace torva
