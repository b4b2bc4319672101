// Decimal text to the nearest float or double, as std::from_chars gives it
// (an optional '-', digits with at most one point, an optional exponent; no
// blanks, no '+'): not every standard library we build with (the web
// build's) has from_chars for floating point. strtof/strtod round exactly
// too; the "C" locale is the only one the program uses.
#pragma once
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace torva {

// errc{} with the value in `out`; invalid_argument when no number begins the
// text; result_out_of_range when it is too large or rounds to zero. `out` is
// left as it was unless the conversion succeeded.
template <class T>
std::errc decimal_to_binary(std::string_view text, T& out) {
  if (text.empty() || text[0] == '+' || text[0] == ' ') return std::errc::invalid_argument;
  char small[64];
  std::string large;
  const char* s = small;
  if (text.size() < sizeof small) {
    text.copy(small, text.size());
    small[text.size()] = '\0';
  } else {
    large.assign(text);
    s = large.c_str();
  }
  char* end = nullptr;
  errno = 0;
  const T v = sizeof(T) == sizeof(float) ? T(std::strtof(s, &end)) : T(std::strtod(s, &end));
  if (end == s) return std::errc::invalid_argument;
  // A subnormal result counts as a value, as from_chars has it.
  if (std::isinf(v) || (v == 0 && errno == ERANGE)) return std::errc::result_out_of_range;
  out = v;
  return std::errc();
}

}  // namespace torva
