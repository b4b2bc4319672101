// execute_line: one program line in the line buffer. Comments, labels, the
// division-mode lines and every assignment are handled here; any other line
// is a command. Positions are 1-based in the buffer after its leading blanks
// were removed, and every error names the column it was found at.
#include "lang/line_executor.h"

#include <string_view>

#include "core/context.h"
#include "lang/command_dispatch.h"
#include "lang/error_report.h"
#include "lang/expression.h"
#include "lang/line_scan.h"
#include "lang/memory.h"
#include "lang/numbers.h"
#include "lang/simple_expression.h"
#include "lang/storage.h"
#include "lang/target_form.h"
#include "pc/cp866.h"
#include "pc/fault.h"

namespace torva {

using namespace line_scan;

namespace {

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
    if (!text_pool_holds(cx, var.size(), acc.size())) raise_fault(fault::kOutOfStringSpace);
    var = std::move(acc);
    return;
  }
  if (-ref > cx.mem.text_count) {
    raise_error(cx, err::array_too_small, 2);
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
    raise_error(cx, err::syntax, len + 1);
    return;
  }
  float k = evaluate_simple(cx, std::string_view(line).substr(3, close - 4));
  if (report_if_error(cx)) return;
  size_t eq = close + 1;
  if (at(line, eq) != '=') {
    raise_error(cx, err::syntax, int(eq));
    return;
  }
  float n = evaluate_expression(cx, line, int(eq));
  if (report_if_error(cx)) return;
  if (!in_range(n, 0, 255)) {
    raise_error(cx, err::bad_value, int(eq + 1));
    return;
  }
  std::string* target;
  if (ref >= 0) {
    target = &cx.mem.str[size_t(ref)];
    if (!in_range(k, 1, float(target->size()))) {
      raise_error(cx, err::bad_index, 3);
      return;
    }
  } else {
    if (-ref > cx.mem.text_count) {
      raise_error(cx, err::array_too_small, 2);
      return;
    }
    target = &table_line(cx, -ref);
    if (!in_range(k, 1, float(kLineWidth))) {
      raise_error(cx, err::bad_index, 3);
      return;
    }
  }
  if (ref < 0 && target->size() != size_t(kLineWidth)) *target = fit_to_line(*target);
  (*target)[size_t(round_even(k)) - 1] = char(uint8_t(round_even(n)));
}

void dollar_line(Context& cx) {
  const std::string& line = cx.sh.line;
  if (line.size() < 4) {
    raise_error(cx, err::syntax, int(line.size()) + 1);
    return;
  }
  cx.sh.error_column = 2;
  int ref;
  if (!text_ref(cx, ref)) return;
  switch (ascii_upper(at(line, 3))) {
    case '=': string_assignment(cx, ref); return;
    case '[': character_replacement(cx, ref); return;
    default: raise_error(cx, err::syntax, 3); return;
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
    raise_error(cx, err::syntax, int(line.size()) + 1);
    return;
  }
  cx.sh.error_column = int(ne + 2);
  int ref;
  if (!text_ref(cx, ref)) return;
  if (at(line, ne + 3) != '[') {
    raise_error(cx, err::unknown_symbol, int(ne + 3));
    return;
  }
  cx.sh.error_column = int(ne + 3);
  IndexResult ix = parse_index(cx, line, ne + 4);
  if (report_if_error(cx)) return;
  if (ix.kind == 2) {
    // Points at the second index, just after the comma.
    size_t comma = find_from(line, ',', ne + 4);
    raise_error(cx, err::syntax, int(comma + 1));
    return;
  }
  float k = ix.first;
  std::string_view source;
  if (ref >= 0) {
    source = cx.mem.str[size_t(ref)];
  } else {
    if (-ref > cx.mem.text_count) {
      raise_error(cx, err::array_too_small, int(ne + 2));
      return;
    }
    source = table_line(cx, -ref);
  }
  if (!in_range(k, 1, float(ref >= 0 ? source.size() : size_t(kLineWidth)))) {
    raise_error(cx, err::bad_value, int(ne + 4));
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
    raise_error(cx, err::unknown_symbol, int(ne + 1));
    return;
  }
  cx.sh.error_column = int(ne + 2);
  if (ne + 2 > line.size()) {  // nothing where the digit belongs
    raise_error(cx, err::unknown_symbol, int(ne + 2));
    return;
  }
  int d = parse_string_variable(cx);
  if (report_if_error(cx)) return;
  line = cx.mem.str[size_t(d)];
  for (char& c : line) c = ascii_upper(c);
  if (line.empty()) {
    raise_error(cx, err::bad_value, cx.sh.error_column);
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
      raise_error(cx, err::no_such_array, 3);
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
    raise_error(cx, err::no_such_array, 4);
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

// True when the line did its work and the keyboard poll is due.
bool letter_line(Context& cx) {
  const std::string& line = cx.sh.line;
  const size_t len = line.size();
  const TargetForm form = split_target(line);
  if (form.error != err::none) {
    raise_error(cx, form.error, form.error_column);
    return false;
  }
  NumericTarget t;
  t.letter = form.letter;
  t.kind = form.kind;
  t.name_end = form.name_end;
  if (t.kind > 0) {
    cx.sh.error_column = kTargetIndexColumn;
    t.i = evaluate_simple(cx, form.index.first);
    if (report_if_error(cx)) return false;
    if (t.kind == 2) {
      t.j = evaluate_simple(cx, form.index.second);
      if (report_if_error(cx)) return false;
    }
  }
  if (t.name_end > len) {
    raise_error(cx, err::syntax, int(len) + 1);
    return false;
  }
  switch (at(line, t.name_end)) {
    case ':': colon_form(cx, t); break;
    case '#': formula_form(cx, t); break;
    case '=': equals_form(cx, t); break;
    default: dispatch_command(cx); break;
  }
  return !failed(cx);
}

}  // namespace

int division_mode_line(std::string_view line) {
  if (line == "!nul") return 0;
  if (line == "!one") return 1;
  if (line == "!err") return -1;
  return kNoDivisionMode;
}

void store_numeric_result(Context& cx, const NumericTarget& t, float v) {
  if (t.kind == 0) {
    cx.mem.var[size_t(t.letter)] = v;
    return;
  }
  if (t.kind != 1 && t.kind != 2) return raise_error(cx, err::syntax, int(t.name_end));
  const TargetCheck c = check_target(cx.mem, t.letter, t.kind, t.i, t.j, t.name_end);
  if (c.error != err::none) return raise_error(cx, c.error, c.column);
  const int slot = t.kind == 1 ? cx.mem.a1.slot[size_t(t.letter)] : cx.mem.a2.slot[size_t(t.letter)];
  if (t.kind == 1) cx.mem.a1.at(slot, int(round_even(t.i))) = v;
  else cx.mem.a2.at(slot, int(round_even(t.i)), int(round_even(t.j))) = v;
}

void take_polled_key(Context& cx, Key k) {
  if (k.extended()) {
    cx.sh.last_key = float(k.scan) * 256;
  } else if (stops_run(k)) {
    raise_error(cx, err::interrupted, cx.sh.error_column);
  } else {
    cx.sh.last_key = float(k.code);
  }
}

void execute_line(Context& cx) {
  if (execute_line_unpolled(cx)) poll_keyboard(cx);
}

bool execute_line_unpolled(Context& cx) {
  Shared& sh = cx.sh;
  std::string& line = sh.line;
  if (!line.empty() && line[0] == '!') {
    int mode = division_mode_line(line);
    if (mode != kNoDivisionMode) sh.division_mode = mode;
  }

  size_t lead = line.find_first_not_of(' ');
  if (lead == std::string::npos) lead = line.size();
  line.erase(0, lead);
  start_line(sh, int(lead));

  // A typed line of blanks has no first character: it is no form at all.
  const char f = ascii_upper(at(line, 1));
  if (f == '!' || f == '@') return false;

  // Every error sets its own column. A fault raised where nothing set one
  // must not report a column left over from the previous line, nor column 0,
  // which would end the program instead of opening the editor at the line.
  start_work(sh, 1);
  if (f == '$') {
    dollar_line(cx);
    return false;
  }
  if (f >= 'A' && f <= 'Z') return letter_line(cx);
  raise_error(cx, err::syntax, 1);
  return false;
}

}  // namespace torva
