/*
 * Checks the glyph table that the program draws CP866 text with, reading it through glyph_rows and
 * reducing each glyph to a pixel count or an edge mask. The counts show which characters are blank
 * and how dense the shades are, and the masks show whether box-drawing lines meet across
 * neighbouring cells. The expected edges come from box_arms, applied to the character that
 * cp866_glyph gives for a code.
 */
#include "pc/font.h"

#include <gtest/gtest.h>

#include "pc/box_drawing.h"
#include "pc/cp866.h"

namespace torva {
namespace {

int lit_pixels(uint8_t code) {
  int n = 0;
  for (uint8_t row : glyph_rows(code)) n += __builtin_popcount(row);
  return n;
}

TEST(FontTest, EveryCodeHasAGlyphAndOnlyTheBlankCharactersAreEmpty) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    const bool blank = code == 0 || code == ' ' || code == 0xFF;  // NUL, space, no-break space
    EXPECT_EQ(lit_pixels(uint8_t(code)) == 0, blank) << "code " << code;
  }
}

TEST(FontTest, LettersAndBoxesComeFromTheConsoleFontAndOnlyItsGapsAreDrawnByRule) {
  for (int code = 0; code < 256; ++code) {
    const char32_t cp = cp866_glyph(uint8_t(code));
    // Ё and ё are named separately because Unicode places them outside the contiguous range А to
    // я.
    if ((cp >= U'А' && cp <= U'я') || cp == U'Ё' || cp == U'ё' || (code >= '!' && code <= '~') ||
        box_arms(cp).any()) {
      EXPECT_FALSE(glyph_drawn_by_rule(uint8_t(code))) << "code " << code;
    }
  }
  // The console font has no glyphs for these two arrows.
  EXPECT_TRUE(glyph_drawn_by_rule(0x10));
  EXPECT_TRUE(glyph_drawn_by_rule(0x11));
  EXPECT_NE(lit_pixels(0x10), 0);
}

TEST(FontTest, DistinctCharactersHaveDistinctGlyphs) {
  const char* pairs[][2] = {{"A", "B"}, {"0", "O"}, {"l", "1"}, {"Ш", "Щ"},
                            {"е", "ё"}, {"░", "▒"}, {"╔", "┌"}};
  for (auto& p : pairs) {
    // In CP866 each of these characters is one byte, so element 0 of the converted string is the
    // whole character code.
    uint8_t a = uint8_t(ru(p[0])[0]), b = uint8_t(ru(p[1])[0]);
    auto ga = glyph_rows(a), gb = glyph_rows(b);
    EXPECT_FALSE(std::equal(ga.begin(), ga.end(), gb.begin())) << p[0] << " " << p[1];
  }
}

TEST(FontTest, ShadesGrowDarker) {
  EXPECT_LT(lit_pixels(0xB0), lit_pixels(0xB1));
  EXPECT_LT(lit_pixels(0xB1), lit_pixels(0xB2));
  EXPECT_LT(lit_pixels(0xB2), lit_pixels(0xDB));
  // Every pixel of the 8 by 16 cell is lit: 8 * 16 = 128.
  EXPECT_EQ(lit_pixels(0xDB), 128);
}

// Rows of the glyph's leftmost or rightmost column as a 16-bit mask.
unsigned column_bits(uint8_t code, int bit) {
  unsigned m = 0;
  auto rows = glyph_rows(code);
  for (int r = 0; r < kGlyphHeight; ++r) m |= unsigned(rows[r] >> bit & 1) << r;
  return m;
}

TEST(FontTest, BoxDrawingCharactersJoinAcrossCells) {
  for (int a = 0; a < 256; ++a) {
    const BoxArms A = box_arms(cp866_glyph(uint8_t(a)));
    if (!A.any()) continue;
    // An edge without an arm is empty there, so nothing sticks out.
    if (!A.right) {
      EXPECT_EQ(column_bits(uint8_t(a), 0), 0u) << a;
    }
    if (!A.left) {
      EXPECT_EQ(column_bits(uint8_t(a), 7), 0u) << a;
    }
    if (!A.down) {
      EXPECT_EQ(glyph_rows(uint8_t(a))[15], 0) << a;
    }
    if (!A.up) {
      EXPECT_EQ(glyph_rows(uint8_t(a))[0], 0) << a;
    }
    // Both orders of each pair come up, so checking right and down also covers left and up. A
    // glyph is paired with itself too, as in a long straight line.
    for (int b = 0; b < 256; ++b) {
      const BoxArms B = box_arms(cp866_glyph(uint8_t(b)));
      if (A.right && A.right == B.left) {
        // Without this check two empty edges would compare equal and pass as joined.
        EXPECT_NE(column_bits(uint8_t(a), 0), 0u);
        EXPECT_EQ(column_bits(uint8_t(a), 0), column_bits(uint8_t(b), 7)) << a << " beside " << b;
      }
      if (A.down && A.down == B.up) {
        EXPECT_NE(glyph_rows(uint8_t(a))[15], 0);
        EXPECT_EQ(glyph_rows(uint8_t(a))[15], glyph_rows(uint8_t(b))[0]) << a << " above " << b;
      }
    }
  }
}

}  // namespace
}  // namespace torva
