// find and dlin: a pattern's position in a text and a string's length.
#include <string>
#include <string_view>

#include "commands/handlers.h"
#include "core/context.h"
#include "lang/error_report.h"
#include "lang/line_scan.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "lang/storage.h"

namespace torva {

namespace {

using line_scan::find_from;

// A short numeric field at column c: a variable ("X;"), an array element
// ("X[i]" and one separator) or the leading number of the text up to ";".
// `next` becomes the column of the operand that follows.
bool read_code_or_number(Context& cx, size_t c, float& value, size_t& next) {
  const std::string& line = cx.sh.line;
  char ch = column_char(cx, c);
  if (is_upper_letter(ch)) {
    const int letter = ch - 'A' + 1;
    const char after = column_char(cx, c + 1);
    if (after == ';') {
      value = cx.mem.var[letter];
      next = c + 2;
      return true;
    }
    size_t close = 0;
    if (!read_bracketed_element(cx, letter, c + 1, value, close)) return false;
    next = close + 2;
    return true;
  }
  size_t semi = find_from(line, ';', c);
  if (semi == 0) {
    raise_error(cx, err::syntax, int(line.size()));
    return false;
  }
  value = text_to_number(std::string_view(line).substr(c - 1, semi - c));
  next = semi + 1;
  return true;
}

// The pattern of find at column 9: $d, 'text' or a character code.
bool read_pattern(Context& cx, std::string& pattern, size_t& next) {
  const std::string& line = cx.sh.line;
  const char c9 = column_char(cx, 9);
  if (c9 == '$') {
    cx.sh.error_column = 10;
    int d = parse_string_variable(cx);
    if (d < 0) {
      report_error(cx);
      return false;
    }
    pattern = cx.mem.str[size_t(d)];
    next = 12;
    return true;
  }
  if (c9 == '\'') {
    // The closing quote is looked for from column 11, so '' is no pattern.
    size_t close = find_from(line, '\'', 11);
    if (close == 0) {
      raise_error(cx, err::syntax, int(line.size()));
      return false;
    }
    pattern = line.substr(9, close - 10);
    next = close + 2;
    return true;
  }
  float code = 0;
  if (!read_code_or_number(cx, 9, code, next)) return false;
  if (!(code >= 0 && code <= 255)) {
    raise_error(cx, err::bad_value, int(next) - 2);
    return false;
  }
  pattern.assign(1, char(round_even(code)));
  return true;
}

}  // namespace

void cmd_find(Context& cx) {
  if (line_length(cx) < 11) {
    raise_error(cx, err::syntax, 5);
    return;
  }
  if (column_char(cx, 6) != '$') {
    raise_error(cx, err::syntax, 6);
    return;
  }
  cx.sh.error_column = 7;
  int ref = 0;
  if (!line_scan::text_ref(cx, ref)) return;
  std::string pattern;
  size_t column = 0;
  if (!read_pattern(cx, pattern, column)) return;
  float start = 0;
  if (!read_code_or_number(cx, column, start, column)) return;

  const size_t source_length = ref >= 0 ? cx.mem.str[size_t(ref)].size() : size_t(Storage::kTextWidth);
  if (!(start >= 1 && start <= float(source_length))) {
    raise_error(cx, err::bad_value, int(column) - 2);
    return;
  }
  const char result = column_char(cx, column);
  if (!is_upper_letter(result)) {
    raise_error(cx, err::syntax, int(column));
    return;
  }
  if (ref < 0 && -ref > cx.mem.text_count) {
    raise_error(cx, err::array_too_small, 7);
    return;
  }
  const std::string& source = ref >= 0 ? cx.mem.str[size_t(ref)] : line_scan::table_line(cx, -ref);
  size_t at = source.find(pattern, size_t(round_even(start)) - 1);
  cx.mem.var[result - 'A' + 1] = at == std::string::npos ? 0.0f : float(at + 1);
}

void cmd_dlin(Context& cx) {
  if (line_length(cx) != 9) {
    raise_error(cx, err::syntax, 5);
    return;
  }
  int d = 0;
  if (!read_string_variable_operand(cx, d)) return;
  const char result = column_char(cx, 9);
  if (!is_upper_letter(result)) {
    raise_error(cx, err::syntax, 9);
    return;
  }
  cx.mem.var[result - 'A' + 1] = float(cx.mem.str[size_t(d)].size());
}

}  // namespace torva
