// Resetting the language storage and the small reference parsers of lines.
#include "lang/storage.h"
#include "lang/errors.h"

#include "core/context.h"
#include "lang/numbers.h"
#include "lang/simple_expression.h"
#include "lang/target_form.h"

namespace torva {

void reset_text_table(Context& cx) {
  std::vector<std::string>().swap(cx.mem.text_table);  // give the memory back
  cx.mem.text_capacity = 0;
  cx.mem.text_count = 0;
}

void reset_1d_group(Context& cx) {
  ArrayGroup1D& g = cx.mem.a1;
  std::vector<float>().swap(g.block);
  g.length = 0;
  g.members = 0;
  g.slot.fill(0);
}

void reset_2d_group(Context& cx) {
  ArrayGroup2D& g = cx.mem.a2;
  std::vector<float>().swap(g.block);
  g.rows = g.cols = 0;
  g.members = 0;
  g.slot.fill(0);
}

void blank_text_table(Context& cx) {
  size_t n = cx.mem.text_capacity > 0 ? size_t(cx.mem.text_capacity) : 0;  // never a negative size
  cx.mem.text_table.assign(n, std::string(Storage::kTextWidth, ' '));
}

namespace {
// Upper-cased character of the line buffer at the error column; 0 past its ends.
char char_at_column(const Context& cx) {
  // The column is 1-based, so column 1 reads index 0 of the buffer; anything below 1 or beyond the
  // length gives 0, which both parsers below refuse with error 3.
  int col = cx.sh.error_column;
  if (col < 1 || size_t(col) > cx.sh.line.size()) return 0;
  char c = cx.sh.line[size_t(col) - 1];
  return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}
}  // namespace

int parse_string_variable(Context& cx) {
  char c = char_at_column(cx);
  if (c >= '0' && c <= '9') return c - '0';
  cx.sh.error_number = err::unknown_symbol;
  return -1;
}

int parse_text_ref(Context& cx) {
  char c = char_at_column(cx);
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') {
    float v = cx.mem.var[c - 64];
    // Compared as a number first, then rounded: 0.6 is refused, 2.5 is line 2.
    if (v < 1 || v > float(cx.mem.text_capacity)) {
      cx.sh.error_number = err::bad_value;
      return 0;
    }
    return -int(round_even(v));
  }
  cx.sh.error_number = err::unknown_symbol;
  return 0;
}

IndexResult parse_index(Context& cx, const std::string& line, size_t open_after) {
  IndexResult r;
  const int from = cx.sh.error_column < 0 ? 0 : cx.sh.error_column;
  const IndexForm f = split_index(line, size_t(from), open_after);
  if (!f.closed) {
    cx.sh.error_column = int(line.size());
    cx.sh.error_number = err::syntax;
    return r;
  }
  r.after = f.after;
  r.kind = f.kind;
  r.first = evaluate_simple(cx, f.first);
  if (r.kind == 1 || cx.sh.error_number != 0) return r;
  r.second = evaluate_simple(cx, f.second);
  return r;
}

}  // namespace torva
