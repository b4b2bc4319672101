// Resetting the language storage and the small parsers of the references
// to it that program lines hold.
#pragma once
#include <string>

#include "core/language_storage.h"

namespace torva {

struct Context;

void reset_text_table(Context& cx);
void reset_1d_group(Context& cx);
void reset_2d_group(Context& cx);
void blank_text_table(Context& cx);

// Look at the line buffer character at the error column (upper-cased).
// A digit gives $d's index; anything else sets error 3. Returns -1 on error.
int parse_string_variable(Context& cx);
// A digit gives 0..9; a letter gives -v for text-table line v (error 13 when
// v is outside 1..capacity); anything else error 3. Check cx.sh.error_number.
int parse_text_ref(Context& cx);

struct IndexResult {
  int kind = 0;  // 1 or 2
  float first = 0, second = 0;
  size_t after = 0;  // 1-based position just after "]"
};
// Finds the first "]" at or after the error column; `open_after` is the
// 1-based position just after "[". Sets error 11 (column = line length)
// when there is none; evaluates the index texts with evaluate_simple.
IndexResult parse_index(Context& cx, const std::string& line, size_t open_after);

}  // namespace torva
