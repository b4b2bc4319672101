/*
 * Looks up glyph bitmaps and drawn-by-rule flags by character byte in tables included from
 * font_data.inc.
 */
#include "pc/font.h"

namespace torva {
namespace {
#include "font_data.inc"
}  // namespace

std::span<const uint8_t, kGlyphHeight> glyph_rows(uint8_t code) {
  return std::span<const uint8_t, kGlyphHeight>(kGlyphRows[code], kGlyphHeight);
}

bool glyph_drawn_by_rule(uint8_t code) { return kDrawnByRule[code]; }

}  // namespace torva
