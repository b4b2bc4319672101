// Pieces shared by the two expression scanners.
#pragma once
#include <cstdint>
#include <string_view>

#include "lang/decimal_text.h"
#include "lang/numbers.h"

namespace torva {

inline bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The leading decimal number of a run of digits and points: a second point
// ends it, so "1.5.5" is 1.5 and "." is 0.
inline float leading_number(std::string_view run) {
  // Whole numbers of up to nine digits convert exactly.
  uint32_t v = 0;
  size_t i = 0;
  for (; i < run.size() && i < 9 && run[i] >= '0' && run[i] <= '9'; i++) v = v * 10 + uint32_t(run[i] - '0');
  if (i == run.size()) return float(v);
  size_t end = run.find('.');
  if (end != std::string_view::npos) end = run.find('.', end + 1);
  if (end == std::string_view::npos) end = run.size();
  float f = 0;
  if (decimal_to_binary(run.substr(0, end), f) == std::errc::result_out_of_range)
    return text_to_number(run.substr(0, end));
  return f;  // "." alone is no number: 0
}

}  // namespace torva
