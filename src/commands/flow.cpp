// goto, esli, stop, exit, slep, wait and the jump targets they share.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "commands/handlers.h"
#include "core/context.h"
#include "core/label_index.h"
#include "lang/error_report.h"
#include "lang/expression.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "pc/cp866.h"

namespace torva {

namespace {

constexpr int64_t kFar = 1 << 20;  // beyond every line number and offset

size_t find_from(const std::string& line, std::string_view what, size_t from) {
  if (from < 1) from = 1;
  size_t at = line.find(what, from - 1);
  return at == std::string::npos ? 0 : at + 1;
}

}  // namespace

bool jump_target_step_a(Context& cx, size_t s, bool& offset, JumpTarget& t) {
  t.start = s;
  t.label = column_char(cx, s) == '@';
  if (!t.label) return true;
  offset = false;
  const int found = find_label(cx, std::string_view(cx.sh.line).substr(s - 1));
  if (found < 0) {
    raise_error(cx, err::duplicate_labels, int(s));
    return false;
  }
  if (found == 0) {
    raise_error(cx, err::no_such_label, int(s));
    return false;
  }
  t.value = found;  // the run goes on with the line after the label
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
  // Far-out values saturate; clamp them so the offset sum cannot overflow.
  int64_t value = std::clamp<int64_t>(round_even(v), -kFar, kFar) - 1;
  if (offset) value += cx.sh.current_line;
  if (value < 0 || value > kProgramLines - 1) {
    raise_error(cx, err::bad_line_number, int(line.size()));
    return false;
  }
  t.value = int(value);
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
  if (line_length(cx) <= 5) {
    raise_error(cx, err::syntax, 5);
    return;
  }
  int value = 0;
  if (!resolve_target(cx, 6, offset, value)) return;
  cx.sh.current_line = value;
}

namespace {

enum class Shape { kSimple, kClosed, kOpen, kString };

// Columns from..to of a numeric operand of esli (empty when to < from).
struct Span {
  size_t from = 0, to = 0;
};

bool evaluate_span(Context& cx, Span s, float& value) {
  value = evaluate_expression(cx, std::string_view(cx.sh.line).substr(0, s.to), int(s.from) - 1);
  if (cx.sh.error_number != 0) {
    report_error(cx);
    return false;
  }
  return true;
}

// Texts compare by CP866 code; a proper beginning of the other is smaller.
int compare_texts(const std::string& a, const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = a[i], y = b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The six comparisons on the sign of a comparison result.
bool holds(char o1, char o2, int cmp) {
  if (o1 == '=' && o2 == '=') return cmp == 0;
  if (o1 == '<' && o2 == '<') return cmp < 0;
  if (o1 == '<' && o2 == '=') return cmp <= 0;
  if (o1 == '>' && o2 == '>') return cmp > 0;
  if (o1 == '>' && o2 == '=') return cmp >= 0;
  return cmp != 0;  // "|="
}

bool operator_valid(Shape shape, char o1, char o2) {
  if (o1 == '=' && o2 == '=') return true;
  if (o1 == '|' && o2 == '=') return true;
  if (shape == Shape::kClosed || shape == Shape::kOpen) return false;
  return (o1 == '<' || o1 == '>') && (o2 == '<' || o2 == '>' || o2 == '=') && (o2 == '=' || o2 == o1);
}

}  // namespace

void cmd_esli(Context& cx) {
  bool offset = take_trailing_backslash(cx);
  const std::string& line = cx.sh.line;
  const size_t len = line.size();
  if (len < 11) {
    raise_error(cx, err::syntax, 5);
    return;
  }

  Shape shape;
  size_t op_col = 0;  // first column of the two-character operator
  size_t target = 0;  // first column of the jump target
  Span x, lo, hi;     // numeric operands: x, and y or the bounds
  int first_var = 0, second_var = -1;
  std::string literal;

  if (column_char(cx, 6) == '$') {
    shape = Shape::kString;
    char d = column_char(cx, 7);
    if (!is_digit(d)) {
      raise_error(cx, err::unknown_symbol, 7);
      return;
    }
    first_var = d - '0';
    op_col = 8;
    char c10 = column_char(cx, 10);
    if (c10 == '$') {
      char d2 = column_char(cx, 11);
      if (!is_digit(d2)) {
        raise_error(cx, err::unknown_symbol, 11);
        return;
      }
      second_var = d2 - '0';
      target = 13;
    } else if (c10 == '\'') {
      size_t close = find_from(line, "'", 11);
      if (close == 0) {
        raise_error(cx, err::syntax, int(len) + 1);
        return;
      }
      literal = line.substr(10, close - 11);
      target = close + 2;
    } else {
      raise_error(cx, err::unknown_symbol, 10);
      return;
    }
  } else {
    size_t b = find_from(line, " ", 6);
    if (b == 0) {
      raise_error(cx, err::syntax, int(len) + 1);
      return;
    }
    x = {6, b - 1};
    op_col = b + 1;
    char selector = column_char(cx, b + 4);
    if (selector == '{' || selector == '}') {
      shape = selector == '{' ? Shape::kClosed : Shape::kOpen;
      size_t comma = find_from(line, ",", b + 5);
      if (comma == 0) {
        raise_error(cx, err::syntax, int(len) + 1);
        return;
      }
      size_t bracket = find_from(line, shape == Shape::kClosed ? "} " : "{ ", comma + 1);
      if (bracket == 0) {
        raise_error(cx, err::syntax, int(len) + 1);
        return;
      }
      lo = {b + 5, comma - 1};
      hi = {comma + 1, bracket - 1};
      target = bracket + 2;
    } else {
      shape = Shape::kSimple;
      size_t semi = find_from(line, "; ", b + 4);
      if (semi == 0) {
        raise_error(cx, err::syntax, int(len) + 1);
        return;
      }
      lo = {b + 4, semi - 1};
      target = semi + 2;
    }
  }

  if (target > len) {
    raise_error(cx, err::syntax, int(target));
    return;
  }
  JumpTarget jump;
  if (!jump_target_step_a(cx, target, offset, jump)) return;
  char o1 = column_char(cx, op_col), o2 = column_char(cx, op_col + 1);
  if (!operator_valid(shape, o1, o2)) {
    raise_error(cx, err::syntax, int(op_col));
    return;
  }
  if (!jump_target_step_b(cx, offset, jump)) return;

  bool condition;
  if (shape == Shape::kString) {
    const std::string& a = cx.mem.str[first_var];
    const std::string& b = second_var >= 0 ? cx.mem.str[second_var] : literal;
    condition = holds(o1, o2, compare_texts(a, b));
  } else {
    float xv = 0, lv = 0, hv = 0;
    if (!evaluate_span(cx, x, xv) || !evaluate_span(cx, lo, lv)) return;
    if (shape == Shape::kSimple) {
      condition = holds(o1, o2, xv < lv ? -1 : (xv > lv ? 1 : 0));
    } else {
      if (!evaluate_span(cx, hi, hv)) return;
      bool inside = shape == Shape::kClosed ? (lv <= xv && xv <= hv) : (lv < xv && xv < hv);
      condition = (o1 == '=') == inside;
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
