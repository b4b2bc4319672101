/*
 * Cuts a line into 1-based columns and a view of its literal, without evaluating the operands.
 * Column 6 picks the text or the numeric branch; each then works rightwards, and the first part
 * missing ends the split with an error. esli_holds_bits relies on esli_operator_valid having
 * accepted the operator.
 */
#include "lang/esli_form.h"

#include "lang/line_scan.h"

namespace torva {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Outside the line this reads as '\0', which matches no digit, quote or bracket, so callers need
// no length check.
char column(std::string_view line, size_t c) { return c >= 1 && c <= line.size() ? line[c - 1] : '\0'; }

EsliForm failed(EsliForm f, int number, size_t col) {
  f.error = number;
  f.error_column = int(col);
  return f;
}

}  // namespace

EsliForm split_esli(std::string_view line) {
  using line_scan::find_from;
  EsliForm f;
  const size_t len = line.size();
  const int past_end = int(len) + 1;
  if (len < 11) return failed(f, err::syntax, 5);
  if (column(line, 6) == '$') {
    f.shape = EsliShape::kString;
    const char d = column(line, 7);
    if (!is_digit(d)) return failed(f, err::unknown_symbol, 7);
    f.first_var = d - '0';
    f.op_col = 8;
    const char c10 = column(line, 10);
    if (c10 == '$') {
      const char d2 = column(line, 11);
      if (!is_digit(d2)) return failed(f, err::unknown_symbol, 11);
      f.second_var = d2 - '0';
      f.target = 13;
    } else if (c10 == '\'') {
      const size_t close = find_from(line, '\'', 11);
      if (close == 0) return failed(f, err::syntax, size_t(past_end));
      // With the closing quote in column 14, the literal is columns 11 to 13 and the target starts
      // in 16.
      f.literal = line.substr(10, close - 11);
      f.target = close + 2;
    } else {
      return failed(f, err::unknown_symbol, 10);
    }
  } else {
    // For "esli A == 5; 10" b is 7: x is column 6, the operator starts in 8, the operand in 11,
    // the target in 14.
    const size_t b = find_from(line, ' ', 6);
    if (b == 0) return failed(f, err::syntax, size_t(past_end));
    f.x = {6, b - 1};
    f.op_col = b + 1;
    const char selector = column(line, b + 4);
    if (selector == '{' || selector == '}') {
      f.shape = selector == '{' ? EsliShape::kClosed : EsliShape::kOpen;
      const size_t comma = find_from(line, ',', b + 5);
      if (comma == 0) return failed(f, err::syntax, size_t(past_end));
      const size_t bracket = find_from(line, f.shape == EsliShape::kClosed ? "} " : "{ ", comma + 1);
      if (bracket == 0) return failed(f, err::syntax, size_t(past_end));
      f.lo = {b + 5, comma - 1};
      f.hi = {comma + 1, bracket - 1};
      f.end = bracket;
    } else {
      f.shape = EsliShape::kSimple;
      const size_t semi = find_from(line, "; ", b + 4);
      if (semi == 0) return failed(f, err::syntax, size_t(past_end));
      f.lo = {b + 4, semi - 1};
      f.end = semi;
    }
    f.target = f.end + 2;
  }
  if (f.target > len) return failed(f, err::syntax, f.target);
  return f;
}

bool esli_operator_valid(EsliShape shape, char o1, char o2) {
  if ((o1 == '=' || o1 == '|') && o2 == '=') return true;
  if (shape == EsliShape::kClosed || shape == EsliShape::kOpen) return false;
  return (o1 == '<' || o1 == '>') && (o2 == '=' || o2 == o1);
}

uint8_t esli_holds_bits(char o1, char o2) {
  // The second character matters only after < or >: "<=" is 1 + 2 = 3, while "|=" is 1 + 4 = 5.
  return o1 == '=' ? 2 : o1 == '|' ? 5 : o1 == '<' ? (o2 == '<' ? 1 : 3) : (o2 == '>' ? 4 : 6);
}

}  // namespace torva
