// evaluate_expression: the full infix evaluator with its 100-frame stack.
#pragma once
#include <string_view>

#include "lang/target_form.h"

namespace torva {
struct Context;

// Evaluates `text` from position start + 1 (1-based) to its end. Sets the
// error number (0 when valid) and the error column; returns the accumulator
// (also when an error was found). Never reports.
float evaluate_expression(Context& cx, std::string_view text, int start);

// Element of letter's array named by the index in its brackets.
float read_array_element(Context& cx, int letter, const IndexForm& index);
inline float read_array_element(Context& cx, int letter, std::string_view inner) {
  return read_array_element(cx, letter, split_inner(inner));
}
}  // namespace torva
