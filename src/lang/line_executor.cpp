// execute_line: one program line in the line buffer. Comments, labels, the
// division-mode lines and every assignment are handled here; any other line
// is a command. Positions are 1-based in the buffer after its leading blanks
// were removed, and every error names the column it was found at.
#include "lang/line_executor.h"

#include <cstdio>
#include <string_view>

#include "commands/command_table.h"
#include "lang/error_report.h"
#include "lang/expression.h"
#include "lang/memory.h"
#include "lang/numbers.h"
#include "lang/simple_expression.h"
#include "lang/storage.h"
#include "platform/cp866.h"
#include "platform/fault.h"
#include "shell/context.h"

namespace torva {

namespace {

constexpr size_t kMaxString = 32767;

// Character at 1-based position p, or NUL past the end.
char at(const std::string& s, size_t p) { return p >= 1 && p <= s.size() ? s[p - 1] : '\0'; }

// First occurrence of ch at or after 1-based position from; 0 when none.
size_t find_from(const std::string& s, char ch, size_t from) {
  if (from < 1) from = 1;
  if (from > s.size()) return 0;
  size_t i = s.find(ch, from - 1);
  return i == std::string::npos ? 0 : i + 1;
}

bool failed(const Context& cx) { return !cx.sh.stop_message.empty(); }

// A sub-parser left an error number: report it where it was found.
bool report_if_error(Context& cx) {
  if (cx.sh.error_number == 0) return false;
  report_error(cx);
  return true;
}

bool in_range(float v, float lo, float hi) { return v >= lo && v <= hi; }

std::string& table_line(Context& cx, int v) { return cx.mem.text_table[size_t(v - 1)]; }

std::string fit_to_line(std::string s) {
  s.resize(kLineWidth, ' ');
  return s;
}

std::string trim_right(std::string_view s) {
  size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(s.substr(0, n + 1));
}

void check_length(const std::string& acc) {
  if (acc.size() > kMaxString) raise_fault(fault::kStringTooLong);
}

// $d or $X at the error column; reports and returns false on an error.
bool text_ref(Context& cx, int& ref) {
  ref = parse_text_ref(cx);
  return !report_if_error(cx);
}

// %MID: l characters from s of a string variable or a full table line.
size_t mid_item(Context& cx, std::string& acc, size_t p) {
  const std::string& line = cx.sh.line;
  if (at(line, p + 5) != '$') {
    raise_error(cx, 11, int(p + 5));
    return 0;
  }
  cx.sh.error_column = int(p + 6);
  int ref;
  if (!text_ref(cx, ref)) return 0;
  float s, l;
  size_t next = parse_two_arguments(cx, p + 6, s, l);
  if (next == 0) return 0;
  std::string_view source;
  if (ref >= 0) {
    source = cx.mem.str[size_t(ref)];
  } else {
    if (-ref > cx.mem.text_count) {
      raise_error(cx, 18, cx.sh.error_column);
      return 0;
    }
    source = table_line(cx, -ref);
  }
  if (s > float(source.size())) {
    raise_error(cx, 13, cx.sh.error_column);
    return 0;
  }
  // A start before the first character or a negative length is a bad
  // argument to the substring operation itself.
  int64_t start = round_even(s), count = round_even(l);
  if (start < 1 || start > int64_t(kMaxString) || count < 0 || count > int64_t(kMaxString))
    raise_fault(fault::kIllegalCall);
  if (size_t(start) <= source.size()) acc.append(source.substr(size_t(start - 1), size_t(count)));
  check_length(acc);
  return next;
}

size_t percent_item(Context& cx, std::string& acc, size_t p) {
  const std::string& line = cx.sh.line;
  std::string name;
  for (size_t i = p + 1; i <= p + 4 && i <= line.size(); ++i) name += ascii_upper(line[i - 1]);
  char buf[16];
  if (name == "DATE") {
    int d, m, y;
    cx.pc.date(d, m, y);
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d % 100, m % 100, y % 10000);
    acc += buf;
    check_length(acc);
    return p + 6;
  }
  if (name == "TIME") {
    int h, m, s;
    cx.pc.time(h, m, s);
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h % 100, m % 100, s % 100);
    acc += buf;
    check_length(acc);
    return p + 6;
  }
  if (name == "CHR(") {
    float n, k;
    size_t next = parse_two_arguments(cx, p + 3, n, k);
    if (next == 0) return 0;
    if (!in_range(n, 0, 1024) || !in_range(k, 0, 255)) {
      raise_error(cx, 13, cx.sh.error_column);
      return 0;
    }
    acc.append(size_t(round_even(n)), char(uint8_t(round_even(k))));
    check_length(acc);
    return next;
  }
  if (name == "MID(") return mid_item(cx, acc, p);
  raise_error(cx, 11, int(p));
  return 0;
}

// ---- "$" lines ----

void string_assignment(Context& cx, int ref) {
  std::string acc;
  size_t pos = 4;
  while (pos <= cx.sh.line.size()) {
    pos = append_string_item(cx, acc, pos);
    if (failed(cx) || pos == 0) return;
  }
  if (ref >= 0) {
    std::string& var = cx.mem.str[size_t(ref)];
    // String variables live in the text pool; a store it cannot hold is the
    // out-of-string-space fault.
    if (acc.size() > var.size() && long(acc.size() - var.size()) > text_memory(cx))
      raise_fault(fault::kOutOfStringSpace);
    var = std::move(acc);
    return;
  }
  if (-ref > cx.mem.text_count) {
    raise_error(cx, 18, 2);
    return;
  }
  table_line(cx, -ref) = fit_to_line(std::move(acc));
}

void character_replacement(Context& cx, int ref) {
  const std::string& line = cx.sh.line;
  const int len = int(line.size());
  cx.sh.error_column = 4;
  size_t close = find_from(line, ']', 4);
  if (close == 0) {
    raise_error(cx, 11, len + 1);
    return;
  }
  float k = evaluate_simple(cx, std::string_view(line).substr(3, close - 4));
  if (report_if_error(cx)) return;
  size_t eq = close + 1;
  if (at(line, eq) != '=') {
    raise_error(cx, 11, int(eq));
    return;
  }
  float n = evaluate_expression(cx, line, int(eq));
  if (report_if_error(cx)) return;
  if (!in_range(n, 0, 255)) {
    raise_error(cx, 13, int(eq + 1));
    return;
  }
  std::string* target;
  if (ref >= 0) {
    target = &cx.mem.str[size_t(ref)];
    if (!in_range(k, 1, float(target->size()))) {
      raise_error(cx, 4, 3);
      return;
    }
  } else {
    if (-ref > cx.mem.text_count) {
      raise_error(cx, 18, 2);
      return;
    }
    target = &table_line(cx, -ref);
    if (!in_range(k, 1, float(kLineWidth))) {
      raise_error(cx, 4, 3);
      return;
    }
  }
  if (ref < 0 && target->size() != size_t(kLineWidth)) *target = fit_to_line(*target);
  (*target)[size_t(round_even(k)) - 1] = char(uint8_t(round_even(n)));
}

void dollar_line(Context& cx) {
  const std::string& line = cx.sh.line;
  if (line.size() < 4) {
    raise_error(cx, 11, int(line.size()) + 1);
    return;
  }
  cx.sh.error_column = 2;
  int ref;
  if (!text_ref(cx, ref)) return;
  switch (ascii_upper(at(line, 3))) {
    case '=': string_assignment(cx, ref); return;
    case '[': character_replacement(cx, ref); return;
    default: raise_error(cx, 11, 3); return;
  }
}

// ---- letter lines ----

// X:number, X:$d[k] and X:$Y[k].
void colon_form(Context& cx, const NumericTarget& t) {
  const std::string& line = cx.sh.line;
  const size_t ne = t.name_end;
  if (at(line, ne + 1) != '$') {
    store_numeric_result(cx, t, text_to_number(std::string_view(line).substr(ne)));
    return;
  }
  if (line.size() < ne + 5) {
    raise_error(cx, 11, int(line.size()) + 1);
    return;
  }
  cx.sh.error_column = int(ne + 2);
  int ref;
  if (!text_ref(cx, ref)) return;
  if (at(line, ne + 3) != '[') {
    raise_error(cx, 3, int(ne + 3));
    return;
  }
  cx.sh.error_column = int(ne + 3);
  IndexResult ix = parse_index(cx, line, ne + 4);
  if (report_if_error(cx)) return;
  if (ix.kind == 2) {
    // Points at the second index, just after the comma.
    size_t comma = find_from(line, ',', ne + 4);
    raise_error(cx, 11, int(comma + 1));
    return;
  }
  float k = ix.first;
  std::string_view source;
  if (ref >= 0) {
    source = cx.mem.str[size_t(ref)];
  } else {
    if (-ref > cx.mem.text_count) {
      raise_error(cx, 18, int(ne + 2));
      return;
    }
    source = table_line(cx, -ref);
  }
  if (!in_range(k, 1, float(ref >= 0 ? source.size() : size_t(kLineWidth)))) {
    raise_error(cx, 13, int(ne + 4));
    return;
  }
  // Table lines are kept at 75 characters; a shorter one reads as blanks.
  size_t i = size_t(round_even(k));
  uint8_t code = i <= source.size() ? uint8_t(source[i - 1]) : uint8_t(' ');
  store_numeric_result(cx, t, float(code));
}

// X#$d: the formula held in $d, upper-cased, evaluated as a whole.
void formula_form(Context& cx, const NumericTarget& t) {
  std::string& line = cx.sh.line;
  const size_t ne = t.name_end;
  if (at(line, ne + 1) != '$') {
    raise_error(cx, 3, int(ne + 1));
    return;
  }
  cx.sh.error_column = int(ne + 2);
  if (ne + 2 > line.size()) {  // nothing where the digit belongs
    raise_error(cx, 3, int(ne + 2));
    return;
  }
  int d = parse_string_variable(cx);
  if (report_if_error(cx)) return;
  line = cx.mem.str[size_t(d)];
  for (char& c : line) c = ascii_upper(c);
  if (line.empty()) {
    raise_error(cx, 13, cx.sh.error_column);
    return;
  }
  float v = evaluate_expression(cx, line, 0);
  if (report_if_error(cx)) return;
  store_numeric_result(cx, t, v);
}

void equals_form(Context& cx, const NumericTarget& t) {
  std::string& line = cx.sh.line;
  for (char& c : line) c = ascii_upper(c);
  const int start = int(t.name_end);
  Shared& sh = cx.sh;
  if (t.kind >= 0) {
    float v = evaluate_expression(cx, line, start);
    if (report_if_error(cx)) return;
    store_numeric_result(cx, t, v);
    return;
  }
  if (t.kind == -1) {
    ArrayGroup1D& g = cx.mem.a1;
    int slot = g.slot[size_t(t.letter)];
    if (slot == 0) {
      raise_error(cx, 15, 3);
      return;
    }
    for (int i = 1; i <= g.length; ++i) {
      sh.fill_index = float(i);
      float v = evaluate_expression(cx, line, start);
      if (report_if_error(cx)) return;
      g.at(slot, i) = v;
    }
    return;
  }
  ArrayGroup2D& g = cx.mem.a2;
  int slot = g.slot[size_t(t.letter)];
  if (slot == 0) {
    raise_error(cx, 15, 4);
    return;
  }
  for (int r = 1; r <= g.rows; ++r)
    for (int k = 1; k <= g.cols; ++k) {
      sh.fill_row = float(r);
      sh.fill_col = float(k);
      float v = evaluate_expression(cx, line, start);
      if (report_if_error(cx)) return;
      g.at(slot, r, k) = v;
    }
}

void letter_line(Context& cx, char f) {
  const std::string& line = cx.sh.line;
  const size_t len = line.size();
  if (len < 3) {
    raise_error(cx, 11, int(len) + 1);
    return;
  }
  NumericTarget t;
  t.letter = f - 64;
  t.name_end = 2;
  if (at(line, 2) == '[') {
    if (at(line, 3) == ']') {
      t.kind = -1;
      t.name_end = 4;
    } else if (at(line, 3) == ',') {
      if (at(line, 4) != ']') {
        raise_error(cx, 11, 4);
        return;
      }
      t.kind = -2;
      t.name_end = 5;
    } else {
      cx.sh.error_column = 3;
      IndexResult ix = parse_index(cx, line, 3);
      if (report_if_error(cx)) return;
      t.kind = ix.kind;
      t.i = ix.first;
      t.j = ix.second;
      t.name_end = ix.after;
    }
  }
  if (t.name_end > len) {
    raise_error(cx, 11, int(len) + 1);
    return;
  }
  switch (at(line, t.name_end)) {
    case ':': colon_form(cx, t); break;
    case '#': formula_form(cx, t); break;
    case '=': equals_form(cx, t); break;
    default: execute_command(cx); break;
  }
  if (failed(cx)) return;
  poll_keyboard(cx);
}

}  // namespace

void store_numeric_result(Context& cx, const NumericTarget& t, float v) {
  // A missing array is reported at the bracket that closed its index.
  const int bracket = int(t.name_end) - 1;
  switch (t.kind) {
    case 0:
      cx.mem.var[size_t(t.letter)] = v;
      return;
    case 1: {
      ArrayGroup1D& g = cx.mem.a1;
      int slot = g.slot[size_t(t.letter)];
      if (slot == 0) return raise_error(cx, 15, bracket);
      if (!in_range(t.i, 1, float(g.length))) return raise_error(cx, 13, 3);
      g.at(slot, int(round_even(t.i))) = v;
      return;
    }
    case 2: {
      ArrayGroup2D& g = cx.mem.a2;
      int slot = g.slot[size_t(t.letter)];
      if (slot == 0) return raise_error(cx, 15, bracket);
      if (!in_range(t.i, 1, float(g.rows))) return raise_error(cx, 13, 3);
      if (!in_range(t.j, 1, float(g.cols))) return raise_error(cx, 13, 5);
      g.at(slot, int(round_even(t.i)), int(round_even(t.j))) = v;
      return;
    }
    default:
      raise_error(cx, 11, int(t.name_end));
  }
}

size_t append_string_item(Context& cx, std::string& acc, size_t p) {
  const std::string& line = cx.sh.line;
  const int len = int(line.size());
  cx.sh.error_column = int(p);
  const char c = at(line, p);
  if (c == '$') {
    if (int(p) >= len) {
      raise_error(cx, 11, len);
      return 0;
    }
    cx.sh.error_column = int(p + 1);
    int ref;
    if (!text_ref(cx, ref)) return 0;
    if (ref >= 0) {
      acc += cx.mem.str[size_t(ref)];
    } else {
      if (-ref > cx.mem.text_count) {
        raise_error(cx, 18, int(p + 1));
        return 0;
      }
      acc += trim_right(table_line(cx, -ref));
    }
    check_length(acc);
    return p + 3;
  }
  if (c == '\'') {
    size_t close = int(p) < len ? find_from(line, '\'', p + 1) : 0;
    if (close == 0) {
      raise_error(cx, 11, len);
      return 0;
    }
    acc.append(line, p, close - p - 1);
    check_length(acc);
    return close + 2;
  }
  if (c >= 'A' && c <= 'Z') {
    acc += number_text(cx.mem.var[size_t(c - 64)]);
    check_length(acc);
    return p + 2;
  }
  if (c == '%') return percent_item(cx, acc, p);
  raise_error(cx, 11, int(p));
  return 0;
}

size_t parse_two_arguments(Context& cx, size_t column, float& a, float& b) {
  const std::string& line = cx.sh.line;
  cx.sh.error_column = int(column);
  size_t comma = find_from(line, ',', column + 2);
  if (comma == 0) {
    raise_error(cx, 11, int(column));
    return 0;
  }
  a = evaluate_expression(cx, std::string_view(line).substr(0, comma - 1), int(column + 1));
  if (report_if_error(cx)) return 0;
  size_t close = find_from(line, ')', comma + 1);
  if (close == 0) {
    raise_error(cx, 11, cx.sh.error_column);
    return 0;
  }
  b = evaluate_expression(cx, std::string_view(line).substr(0, close - 1), int(comma));
  if (report_if_error(cx)) return 0;
  return close + 2;
}

void poll_keyboard(Context& cx) {
  std::optional<Key> k = cx.pc.poll_key();
  if (!k) return;
  if (k->extended()) {
    cx.sh.last_key = float(k->scan) * 256;
  } else if (k->code == keycode::kInterrupt) {
    raise_error(cx, -1, cx.sh.error_column);
  } else {
    cx.sh.last_key = float(k->code);
  }
}

void execute_line(Context& cx) {
  Shared& sh = cx.sh;
  std::string& line = sh.line;
  if (line == "!nul") sh.division_mode = 0;
  else if (line == "!one") sh.division_mode = 1;
  else if (line == "!err") sh.division_mode = -1;

  size_t lead = line.find_first_not_of(' ');
  if (lead == std::string::npos) lead = line.size();
  line.erase(0, lead);
  sh.indent_count = int(lead);
  sh.stop_message.clear();

  // A typed line of blanks has no first character: it is no form at all.
  const char f = ascii_upper(at(line, 1));
  if (f == '!' || f == '@') return;

  sh.fill_index = sh.fill_row = sh.fill_col = 0;
  sh.error_number = 0;
  // Every error sets its own column. A fault raised where nothing set one
  // must not report a column left over from the previous line, nor column 0,
  // which would end the program instead of opening the editor at the line.
  sh.error_column = 1;
  if (f == '$') dollar_line(cx);
  else if (f >= 'A' && f <= 'Z') letter_line(cx, f);
  else raise_error(cx, 11, 1);
}

}  // namespace torva
