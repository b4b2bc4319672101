// Where a jump goes: one rule for `goto`, `esli` and their pre-scanned forms.
#pragma once
#include <algorithm>
#include <cstdint>

#include "core/program_store.h"
#include "lang/numbers.h"

namespace torva {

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
