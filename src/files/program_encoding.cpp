#include "files/program_encoding.h"

#include <algorithm>
#include <array>
#include <utility>

#include "pc/cp866.h"

namespace torva {

namespace {

// The CP866 byte above the ASCII range of a code point, or -1: a table
// sorted by code point, built once, for a search of a few steps.
int high_byte_of(char32_t cp) {
  static const auto table = [] {
    std::array<std::pair<char32_t, unsigned char>, 128> t{};
    for (int b = 0x80; b <= 0xFF; ++b) t[size_t(b - 0x80)] = {cp866_glyph(uint8_t(b)), uint8_t(b)};
    std::sort(t.begin(), t.end());
    return t;
  }();
  auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(cp, uint8_t(0)));
  return it != table.end() && it->first == cp ? it->second : -1;
}

}  // namespace

bool Utf8Decoder::emit(char32_t cp, std::string& out) {
  multibyte_ = true;
  if (at_start_ && cp == 0xFEFF) {
    bom_ = true;
    at_start_ = false;
    return true;
  }
  at_start_ = false;
  int b = high_byte_of(cp);
  if (b < 0) return ok_ = false;  // none, or only a glyph of a control code
  out += char(b);
  return true;
}

bool Utf8Decoder::feed(std::string_view bytes, std::string& out) {
  for (unsigned char b : bytes) {
    if (!ok_) return false;
    if (need_ > 0) {
      if (b < lo_ || b > hi_) return ok_ = false;
      lo_ = 0x80;
      hi_ = 0xBF;
      cp_ = cp_ << 6 | (b & 0x3F);
      if (--need_ == 0 && !emit(cp_, out)) return false;
      continue;
    }
    if (b < 0x80) {
      out += char(b);
      at_start_ = false;
      continue;
    }
    // The first continuation byte's range rules out overlong forms,
    // surrogates and code points above 10FFFFh.
    if (b >= 0xC2 && b <= 0xDF) need_ = 1, cp_ = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) need_ = 2, cp_ = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) need_ = 3, cp_ = b & 0x07;
    else return ok_ = false;
    if (b == 0xE0) lo_ = 0xA0;
    if (b == 0xED) hi_ = 0x9F;
    if (b == 0xF0) lo_ = 0x90;
    if (b == 0xF4) hi_ = 0x8F;
  }
  return ok_;
}

}  // namespace torva
