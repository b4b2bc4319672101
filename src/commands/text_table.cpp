// memc, curr, umem and data: clearing, sizes and release of the storage,
// and program lines copied into the text table.
#include <algorithm>
#include <string>

#include "commands/handlers.h"
#include "core/context.h"
#include "lang/error_report.h"
#include "lang/line_scan.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "lang/storage.h"
#include "pc/fault.h"

namespace torva {

void cmd_memc(Context& cx) {
  const size_t len = line_length(cx);
  if (len == 4) {
    cx.mem.var.fill(0.0f);
    return;
  }
  if (len != 7) {
    raise_error(cx, err::syntax, int(len));
    return;
  }
  const char kind = column_char(cx, 6), letter_char = column_char(cx, 7);
  if (kind == '$' && letter_char == '$') {
    blank_text_table(cx);
    return;
  }
  if (kind != '1' && kind != '2') {
    raise_error(cx, err::syntax, 6);
    return;
  }
  // The letter is not checked first: anything but A-Z is an index outside
  // the slot table, a fault reported at the letter.
  if (!is_upper_letter(letter_char)) {
    cx.sh.error_column = 7;
    raise_fault(fault::kSubscriptOutOfRange);
  }
  const int letter = letter_char - 'A' + 1;
  if (kind == '1') {
    ArrayGroup1D& g = cx.mem.a1;
    const int member = g.slot[letter];
    if (member == 0) {
      raise_error(cx, err::no_such_array, 7);
      return;
    }
    auto row = g.block.begin() + ptrdiff_t(member - 1) * g.length;
    std::fill(row, row + g.length, 0.0f);
    return;
  }
  ArrayGroup2D& g = cx.mem.a2;
  const int member = g.slot[letter];
  if (member == 0) {
    raise_error(cx, err::no_such_array, 7);
    return;
  }
  const ptrdiff_t plane = ptrdiff_t(g.rows) * g.cols;
  auto begin = g.block.begin() + ptrdiff_t(member - 1) * plane;
  std::fill(begin, begin + plane, 0.0f);
}

void cmd_curr(Context& cx) {
  const size_t len = line_length(cx);
  if (len < 7) {
    raise_error(cx, err::syntax, int(len) + 1);
    return;
  }
  const char result = column_char(cx, 7);
  if (!is_upper_letter(result)) {
    raise_error(cx, err::unknown_symbol, 7);
    return;
  }
  int size = 0;
  switch (column_char(cx, 6)) {
    case '1': size = cx.mem.a1.length; break;
    case '2': size = cx.mem.a2.rows; break;
    case '3': size = cx.mem.text_count; break;
    default: raise_error(cx, err::unknown_symbol, 6); return;
  }
  cx.mem.var[result - 'A' + 1] = float(size);
}

void cmd_umem(Context& cx) {
  if (line_length(cx) < 6) {
    raise_error(cx, err::syntax, 1);
    return;
  }
  switch (column_char(cx, 6)) {
    case '1': reset_1d_group(cx); break;
    case '2': reset_2d_group(cx); break;
    case '3': reset_text_table(cx); break;
    default: raise_error(cx, err::unknown_symbol, 6); break;
  }
}

void cmd_data(Context& cx) {
  const size_t len = line_length(cx);
  if (len < 10) {
    raise_error(cx, err::syntax, int(len));
    return;
  }
  cx.sh.operand_cursor = 6;
  float first = 0, last = 0;
  if (!read_expression(cx, first)) return;
  if (first < 1) {
    raise_error(cx, err::bad_value, cx.sh.error_column);
    return;
  }
  if (!read_expression(cx, last)) return;
  if (last < first) {
    raise_error(cx, err::bad_value, cx.sh.error_column);
    return;
  }
  if (last > float(cx.mem.text_count)) {
    raise_error(cx, err::array_too_small, cx.sh.error_column);
    return;
  }
  int target = 0;
  if (!resolve_target(cx, cx.sh.operand_cursor, false, target)) return;
  // The copy runs over the rounded line numbers, which can lie one line
  // further apart than the values (2.5 and 3.5 give 2 and 4), so the bound
  // holds for them too: no line past 1000 is ever copied.
  const int from = int(round_even(first)), to = int(round_even(last));
  const int source = target + 1;
  if (double(source) + (double(last) - double(first)) > kProgramLines ||
      source + (to - from) > kProgramLines) {
    raise_error(cx, err::bad_line_number, int(line_length(cx)));
    return;
  }
  for (int i = from; i <= to; ++i) {
    line_scan::table_line(cx, i) = line_scan::fit_to_line(cx.sh.program[source + (i - from)]);
  }
}

}  // namespace torva
