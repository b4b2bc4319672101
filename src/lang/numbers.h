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

// Nearest integer, halves to the even neighbour; saturates far outside the
// range of int so callers can range-check safely.
int64_t round_even(double v);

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
