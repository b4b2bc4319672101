// Where a jump goes: one rule for `goto`, `esli` and their pre-scanned forms.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/label_index.h"
#include "core/program_store.h"
#include "lang/errors.h"
#include "lang/keywords.h"
#include "lang/numbers.h"

namespace torva {

// Column of goto's target, its first operand: a line no longer than the
// column before it is an error at that column.
inline constexpr size_t kGotoTarget = kFirstOperand;

// A trailing backslash makes a line-number target relative: it is taken off.
inline bool strip_offset_mark(std::string_view& line) {
  if (line.empty() || line.back() != '\\') return false;
  line.remove_suffix(1);
  return true;
}

// Whether the target at 1-based column s is a label (begins with "@").
inline bool names_label(std::string_view line, size_t s) {
  return s >= 1 && s <= line.size() && line[s - 1] == '@';
}

// The label a target at 1-based column s names: the line it stands on, or
// the error of a label that is missing or written more than once.
struct LabelTarget {
  int value = 0;
  int error = err::none;
};
inline LabelTarget label_target(Context& cx, std::string_view line, size_t s) {
  const int found = find_label(cx, line.substr(s - 1));
  if (found < 0) return {0, err::duplicate_labels};
  if (found == 0) return {0, err::no_such_label};
  return {found, err::none};
}

// The line before the one a jump value leads to (the run loop's advance
// step adds the one), counted from `current_line` for a relative jump; -1
// when that is outside the program's 1000 lines.
inline int jump_line_before(float value, bool offset, int current_line) {
  constexpr int64_t kFar = 1 << 20;  // beyond every line number and offset
  // Far-out values saturate; clamp them so the offset sum cannot overflow.
  int64_t t = std::clamp<int64_t>(round_even(value), -kFar, kFar) - 1;
  if (offset) t += current_line;
  return t < 0 || t > kProgramLines - 1 ? -1 : int(t);
}

}  // namespace torva
