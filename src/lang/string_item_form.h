// The parts of one item of a string assignment, found once for the text
// path and the pre-scan alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lang/errors.h"

namespace torva {

struct StringItemForm {
  enum class Kind : uint8_t {
    kReference,  // $d or $X: the reference is at position + 1
    kLiteral,    // 'text'
    kNumber,     // a numeric variable A..Z
    kPercent,    // %DATE, %TIME, %CHR(...), %MID(...): read by their own rules
  };
  Kind kind = Kind::kLiteral;
  size_t next = 0;           // 1-based position of the next item
  std::string_view literal;  // the text between the apostrophes
  int error = err::none, error_column = 0;
};

// The item at 1-based position p of `line`. Every item is followed by one
// separator that is never examined.
StringItemForm split_string_item(std::string_view line, size_t p);

}  // namespace torva
