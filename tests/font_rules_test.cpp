// The glyphs drawn by rule when a console font lacks them: box-drawing
// characters that join, shades, blocks and arrows that are never blank.
#include "font_rules.h"

#include <gtest/gtest.h>

#include <array>

#include "pc/box_drawing.h"
#include "pc/cp866.h"

namespace torva {
namespace {

using Glyph = std::array<uint8_t, 16>;

// Calls the drawing rule directly, so the result is the rule's own glyph even where the console
// font has one. The array starts zeroed and holds one byte per row, top row first.
Glyph drawn(uint8_t code) {
  Glyph g{};
  font_rules::draw(cp866_glyph(code), g.data());
  return g;
}

// Bit 0 is the rightmost pixel and bit 7 the leftmost. Row r lands in bit r of the mask, so a
// column lit in rows 7 and 8 gives 0x180.
unsigned column(const Glyph& g, int bit) {
  unsigned m = 0;
  for (int r = 0; r < 16; ++r) m |= unsigned(g[size_t(r)] >> bit & 1) << r;
  return m;
}

TEST(FontRules, DrawnBoxCharactersJoinTheirNeighboursAndStopAtBareEdges) {
  for (int a = 0; a < 256; ++a) {
    const BoxArms A = box_arms(cp866_glyph(uint8_t(a)));
    if (!A.any()) continue;
    const Glyph ga = drawn(uint8_t(a));
    EXPECT_EQ(column(ga, 0) != 0, A.right != 0) << a;
    EXPECT_EQ(column(ga, 7) != 0, A.left != 0) << a;
    EXPECT_EQ(ga[15] != 0, A.down != 0) << a;
    EXPECT_EQ(ga[0] != 0, A.up != 0) << a;
    for (int b = 0; b < 256; ++b) {
      const BoxArms B = box_arms(cp866_glyph(uint8_t(b)));
      const Glyph gb = drawn(uint8_t(b));
      // Arms must be present and equal to be compared; pairs whose facing arms differ are left
      // unchecked.
      if (A.right && A.right == B.left) {
        EXPECT_EQ(column(ga, 0), column(gb, 7)) << a << " beside " << b;
      }
      if (A.down && A.down == B.up) {
        EXPECT_EQ(ga[15], gb[0]) << a << " above " << b;
      }
    }
  }
}

TEST(FontRules, EveryOtherCharacterIsDrawnVisibly) {
  for (int code = 0; code < 256; ++code) {
    const char32_t cp = code == 0 ? U'\0' : cp866_glyph(uint8_t(code));
    Glyph g = drawn(uint8_t(code));
    EXPECT_EQ(font_rules::is_blank(g.data()), font_rules::blank_by_design(cp)) << code;
  }
  Glyph full = drawn(0xDB), upper = drawn(0xDF), lower = drawn(0xDC);
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(full[size_t(r)], 0xFF);
    // Together with the next check this puts each pixel in exactly one half: an upper row of 0xFF
    // forces a lower row of 0x00.
    EXPECT_EQ(upper[size_t(r)] | lower[size_t(r)], 0xFF);
    EXPECT_EQ(upper[size_t(r)] & lower[size_t(r)], 0);
  }
}

}  // namespace
}  // namespace torva
