// Program files written on Linux: UTF-8 whose every character has a CP866
// spelling is taken as such; anything else is CP866 bytes as they stand.
#pragma once
#include <string>
#include <string_view>

namespace torva {

// Decodes UTF-8 into CP866 as the bytes arrive, block by block. It gives up
// for good on a byte that is no valid UTF-8 (overlong forms and surrogates
// included) and on a character that has no CP866 byte of its own above the
// ASCII range, since such a character would not come back the same way.
class Utf8Decoder {
 public:
  // Appends the CP866 of `bytes` to `out`; false once the text cannot be
  // UTF-8 of that kind.
  bool feed(std::string_view bytes, std::string& out);

  // The whole text was such UTF-8 and held at least one character of
  // several bytes (a byte-order mark counts): it was written as UTF-8.
  bool is_utf8() const { return ok_ && need_ == 0 && multibyte_; }
  bool ok() const { return ok_; }
  // It began with a byte-order mark (not passed on).
  bool bom() const { return bom_; }

 private:
  bool emit(char32_t cp, std::string& out);
  char32_t cp_ = 0;
  int need_ = 0;                         // continuation bytes still to come
  unsigned char lo_ = 0x80, hi_ = 0xBF;  // range of the next continuation byte
  bool ok_ = true, multibyte_ = false, bom_ = false, at_start_ = true;
};

}  // namespace torva
