// The left side of a numeric line (X, X[i], X[i,j], X[], X[,]) and the
// bracketed index after a name, found once for the text path and the
// pre-scan alike: the parts and their columns, or the error the text alone
// decides.
#pragma once
#include <cstddef>
#include <string_view>

#include "core/language_storage.h"
#include "lang/errors.h"

namespace torva {

// The text inside "[" ... "]", split at its first comma.
struct IndexForm {
  bool closed = false;  // a "]" was found
  size_t after = 0;     // 1-based position just after "]"
  int kind = 1;         // 1: one index; 2: two, split at the comma
  std::string_view first, second;
  bool empty() const { return kind == 1 && first.empty(); }                         // X[]
  bool comma_only() const { return kind == 2 && first.empty() && second.empty(); }  // X[,]
};

// The index whose text begins at 1-based `open_after`; its "]" is the first
// at or after 1-based `from`.
IndexForm split_index(std::string_view line, size_t from, size_t open_after);
// The text between the brackets, split (closed, `after` left 0).
IndexForm split_inner(std::string_view inner);

// Column where the text path starts counting the characters of a target's
// index texts: one past the "[", as the index evaluator advances before it
// looks at a character.
inline constexpr int kTargetIndexColumn = 3;

struct TargetForm {
  int letter = 0;       // 1..26
  int kind = 0;         // 0 variable, 1 X[i], 2 X[i,j], -1 X[], -2 X[,]
  IndexForm index;      // kinds 1 and 2
  size_t name_end = 2;  // 1-based position of the operator character; may lie past the end
  int error = err::none, error_column = 0;
};

// The target at the start of `line`, whose first character is a letter.
TargetForm split_target(std::string_view line);

// Whether a value can be stored into target kind 1 or 2 of `letter` with
// indices i and j: none, or the error and its column (a missing array at
// the bracket that closed the index, before `name_end`; an index outside
// the array at its column).
struct TargetCheck {
  int error = err::none, column = 0;
};
TargetCheck check_target(const Storage& mem, int letter, int kind, float i, float j, size_t name_end);

}  // namespace torva
