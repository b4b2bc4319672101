// The arms of the box-drawing characters of code page 866: which of the four
// cell edges a line leaves by, and whether single (1) or double (2). The font
// draws missing box glyphs from it, and it says which glyphs must join.
#pragma once
#include <cstdint>

namespace torva {

struct BoxArms {
  uint8_t up = 0, down = 0, left = 0, right = 0;
  bool any() const { return up || down || left || right; }
};

// No arms for a code point that is not one of the box-drawing characters.
BoxArms box_arms(char32_t cp);

}  // namespace torva
