// goto, esli, stop, exit, slep, wait and the jump targets they share.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "commands/handlers.h"
#include "core/context.h"
#include "core/label_index.h"
#include "lang/error_report.h"
#include "lang/esli_form.h"
#include "lang/expression.h"
#include "lang/jump_line.h"
#include "lang/line_scan.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "pc/cp866.h"

namespace torva {

namespace {

using line_scan::find_from;

}  // namespace

bool jump_target_step_a(Context& cx, size_t s, bool& offset, JumpTarget& t) {
  t.start = s;
  t.label = names_label(cx.sh.line, s);
  if (!t.label) return true;
  offset = false;
  const LabelTarget found = label_target(cx, cx.sh.line, s);
  if (found.error != err::none) {
    raise_error(cx, found.error, int(s));
    return false;
  }
  t.value = found.value;  // the run goes on with the line after the label
  return true;
}

bool jump_target_step_b(Context& cx, bool offset, JumpTarget& t) {
  if (t.label) return true;
  const std::string& line = cx.sh.line;
  float v = evaluate_expression(cx, line, int(t.start) - 1);
  if (cx.sh.error_number != 0) {
    report_error(cx);
    return false;
  }
  const int value = jump_line_before(v, offset, cx.sh.current_line);
  if (value < 0) {
    raise_error(cx, err::bad_line_number, int(line.size()));
    return false;
  }
  t.value = value;
  return true;
}

bool resolve_target(Context& cx, size_t s, bool offset, int& value) {
  JumpTarget t;
  if (!jump_target_step_a(cx, s, offset, t) || !jump_target_step_b(cx, offset, t)) return false;
  value = t.value;
  return true;
}

void cmd_goto(Context& cx) {
  bool offset = take_trailing_backslash(cx);
  if (line_length(cx) <= kGotoTarget - 1) {
    raise_error(cx, err::syntax, int(kGotoTarget) - 1);
    return;
  }
  int value = 0;
  if (!resolve_target(cx, kGotoTarget, offset, value)) return;
  cx.sh.current_line = value;
}

namespace {

bool evaluate_span(Context& cx, ColumnSpan s, float& value) {
  value = evaluate_expression(cx, std::string_view(cx.sh.line).substr(0, s.to), int(s.from) - 1);
  if (cx.sh.error_number != 0) {
    report_error(cx);
    return false;
  }
  return true;
}

}  // namespace

void cmd_esli(Context& cx) {
  bool offset = take_trailing_backslash(cx);
  const std::string& line = cx.sh.line;
  const EsliForm f = split_esli(line);
  if (f.error != err::none) {
    raise_error(cx, f.error, f.error_column);
    return;
  }
  JumpTarget jump;
  if (!jump_target_step_a(cx, f.target, offset, jump)) return;
  const char o1 = column_char(cx, f.op_col), o2 = column_char(cx, f.op_col + 1);
  if (!esli_operator_valid(f.shape, o1, o2)) {
    raise_error(cx, err::syntax, int(f.op_col));
    return;
  }
  if (!jump_target_step_b(cx, offset, jump)) return;

  bool condition;
  if (f.shape == EsliShape::kString) {
    const std::string& a = cx.mem.str[f.first_var];
    const std::string_view b = f.second_var >= 0 ? std::string_view(cx.mem.str[f.second_var]) : f.literal;
    condition = esli_holds(esli_holds_bits(o1, o2), compare_texts(a, b));
  } else {
    float xv = 0, lv = 0, hv = 0;
    if (!evaluate_span(cx, f.x, xv) || !evaluate_span(cx, f.lo, lv)) return;
    if (f.shape == EsliShape::kSimple) {
      condition = esli_holds(esli_holds_bits(o1, o2), compare_numbers(xv, lv));
    } else {
      if (!evaluate_span(cx, f.hi, hv)) return;
      condition = esli_bounds_hold(f.shape, o1, xv, lv, hv);
    }
  }
  if (condition) cx.sh.current_line = jump.value;
}

void cmd_stop(Context& cx) { raise_error(cx, err::interrupted, 1); }

// Without a shell (a command run on its own) the session just ends.
void cmd_exit(Context& cx) {
  if (cx.services.exit_program) cx.services.exit_program(cx);
  cx.pc.end_session(0);
}

namespace {

// Waits until the stepped clock has moved on by `seconds` from its reading
// at the start. The clock restarts from zero at midnight; each restart is
// counted as a full day so the wait still ends on time.
void pause_by_clock(Machine& pc, double seconds) {
  constexpr double kDay = 86400.0;
  constexpr double kTick = 1.0 / Machine::kTicksPerSecond;
  const double t0 = pc.clock();
  double last = t0, days = 0;
  for (;;) {
    double now = pc.clock();
    if (now < last) days += kDay;
    last = now;
    double passed = days + now - t0;
    if (passed >= seconds) return;
    // Sleep up to the tick at which the clock reaches the target: at least
    // a millisecond, so rounding cannot stall the loop, and at most
    // one tick beyond what is left, so midnight between the two readings
    // cannot make it sleep for a day.
    double left = seconds - passed;
    double wake = std::ceil((now + left) * Machine::kTicksPerSecond) / Machine::kTicksPerSecond;
    double wait = wake - pc.time_of_day();
    if (wait > left + kTick) wait = left + kTick;
    if (wait < 0.001) wait = 0.001;
    pc.pause(wait);
  }
}

}  // namespace

void cmd_slep(Context& cx) {
  float v = 0;
  if (!read_single_argument(cx, v)) return;
  if (v < 1 || v > 60000) {
    raise_error(cx, err::bad_value, cx.sh.error_column);
    return;
  }
  pause_by_clock(cx.pc, double(v) / 1000.0);
}

void cmd_wait(Context& cx) {
  int letter = 0;
  bool upper = false;
  if (line_length(cx) >= 6) {
    char c6 = column_char(cx, 6);
    if (!is_upper_letter(c6)) {
      raise_error(cx, err::syntax, 6);
      return;
    }
    letter = c6 - 'A' + 1;
    upper = cx.sh.line.back() == '#';
  }
  cx.pc.flush_keys();
  Key k = cx.pc.wait_key();
  if (letter == 0) return;
  float code;
  if (k.extended()) {
    code = float(k.scan) * 256;
  } else {
    char c = char(k.code);
    code = float(uint8_t(upper ? ascii_upper(c) : c));
  }
  cx.mem.var[letter] = code;
}

}  // namespace torva
