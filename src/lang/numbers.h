// Single-precision arithmetic of the language and the number forms.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/fault.h"

namespace torva {

// The overflow bound: whether a double rounds to a finite float. Doubles
// from half an ulp above FLT_MAX up round to infinity as floats (a tie that
// goes to the even neighbour); checking before the conversion keeps it
// defined. NaN fails too.
inline bool fits_single(double v) { return std::fabs(v) < 0x1.ffffffp+127; }

// Rounds to single precision; a result outside the bound is the overflow
// fault (6), as on the original machine.
inline float single(double v) {
  if (!fits_single(v)) [[unlikely]]
    raise_fault(fault::kOverflow);
  return static_cast<float>(v);
}

// Nearest integer of a value from 0 to well inside the range of int64_t,
// halves to the even neighbour. Not nearbyint: the result must not depend on
// the floating-point mode. Truncation is the floor here, without a call.
inline int64_t round_even_nonnegative(double v) {
  const int64_t i = static_cast<int64_t>(v);
  const double d = v - static_cast<double>(i);  // exact for every double in range
  return d > 0.5 || (d == 0.5 && (i & 1)) ? i + 1 : i;
}

// The same for any value; saturates far outside the range of int so callers
// can range-check safely, and NaN is 0. Inline: it runs for every index,
// coordinate and colour.
inline int64_t round_even(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.0e18) return INT64_MAX;
  if (v <= -9.0e18) return INT64_MIN;
  // Halves to even is the same rule on either side of 0.
  return v < 0 ? -round_even_nonnegative(-v) : round_even_nonnegative(v);
}

// The number-to-text form: sign character ('-' or blank), then up to seven
// significant digits, plain or scientific. 12 -> " 12", 0.5 -> " .5",
// 1e7 -> " 1E+07".
std::string number_text(float v);
// The print form: the number-to-text form and one trailing blank.
std::string print_form(float v);

// The leading number of a text (blanks, sign, digits, point, exponent E or
// D); 0 when the text starts with no number. Too large a number is the
// overflow fault.
float text_to_number(std::string_view text);

}  // namespace torva
