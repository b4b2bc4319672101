// The built-in 8x16 font of code page 866, the same in every frontend. It is
// generated at build time from a console font; glyphs that font lacks are
// drawn by rule.
#pragma once
#include <cstdint>
#include <span>

namespace torva {

constexpr int kGlyphWidth = 8, kGlyphHeight = 16;

// The 16 rows of a glyph, top first; bit 7 is the leftmost pixel.
std::span<const uint8_t, kGlyphHeight> glyph_rows(uint8_t code);

// True when the console font had no glyph for the code and it was drawn by rule.
bool glyph_drawn_by_rule(uint8_t code);

}  // namespace torva
