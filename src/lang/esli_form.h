// The parts of an `esli` line, found once for the text path and the
// pre-scan alike: the shape, the operands' columns, the operator's and the
// jump target's columns, or the error a malformed line gives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lang/errors.h"

namespace torva {

// esli x op y; t / x op {lo,hi} t / x op }lo,hi{ t / $d op $e t / $d op 'text' t
enum class EsliShape : uint8_t { kSimple, kClosed, kOpen, kString };

// 1-based columns from..to of a numeric operand (empty when to < from).
struct ColumnSpan {
  size_t from = 0, to = 0;
};

struct EsliForm {
  EsliShape shape = EsliShape::kSimple;
  size_t op_col = 0;  // first column of the two-character operator
  size_t target = 0;  // first column of the jump target
  size_t end = 0;     // "; " or the closing bracket after the numeric operands
  ColumnSpan x, lo, hi;
  int first_var = 0, second_var = -1;  // $d and $e; -1 when a literal is compared
  std::string_view literal;            // in the line
  int error = err::none, error_column = 0;
};

// The parts of `line`, its trailing backslash (a relative target) already
// taken off. On a malformed line `error` and `error_column` say what the
// text path reports; the operator is not checked here.
EsliForm split_esli(std::string_view line);

// Whether o1 o2 is an operator of the shape: "==" and "|=" always, "<<",
// "<=", ">>" and ">=" for the comparisons of one value.
bool esli_operator_valid(EsliShape shape, char o1, char o2);

// The results of a comparison for which a valid operator holds, as bits:
// 1 less, 2 equal, 4 greater.
uint8_t esli_holds_bits(char o1, char o2);

// Whether the operator of `bits` holds for a comparison result -1, 0 or 1.
inline bool esli_holds(uint8_t bits, int cmp) { return (bits >> (cmp + 1)) & 1; }
inline int compare_numbers(float x, float y) { return x < y ? -1 : (x > y ? 1 : 0); }
// Texts compare by unsigned character codes, as std::string does.
inline int compare_texts(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0;
}

// The bracket shapes: "==" holds inside the bounds ({} closed, }{ open),
// "|=" outside them.
inline bool esli_bounds_hold(EsliShape shape, char o1, float x, float lo, float hi) {
  const bool inside = shape == EsliShape::kClosed ? (lo <= x && x <= hi) : (lo < x && x < hi);
  return (o1 == '=') == inside;
}

}  // namespace torva
