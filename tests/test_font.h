// A font for the picture tests whose every glyph row differs, with the
// rightmost pixel set in some rows, so that a wrong glyph, row, column or
// ninth column shows in the pixels.
#pragma once
#include "pc/vga_picture.h"

namespace torva::testing_font {

inline const Font8x16& font() {
  static const Font8x16 f = [] {
    Font8x16 t{};
    for (int ch = 0; ch < 256; ++ch)
      for (int y = 0; y < 16; ++y)
        t[size_t(ch)][size_t(y)] = uint8_t((ch * 29 + y * 71 + (ch >> 3)) ^ ((y >> 1) & 1));
    return t;
  }();
  return f;
}

// The pixel a VGA card shows at (x, y) of the text picture, worked out for
// that one pixel alone.
inline uint32_t text_pixel(const TextScreen& t, int x, int y, bool blink_on, bool cursor_on) {
  const int cell_w = t.width() == 40 ? 18 : 9;
  const int col = x / cell_w, row = y / 16, line = y % 16;
  const int dot = (x % cell_w) / (cell_w / 9);  // 0..8
  const Cell c = t.cell(t.shown_page(), row + 1, col + 1);
  const Cursor& cur = t.cursor_of(t.shown_page());
  const uint32_t fg = kTextColours[c.attr & 15] | 0xFF000000u,
                 bg = kTextColours[(c.attr >> 4) & 7] | 0xFF000000u;
  int from, to;
  cursor_lines(cur, from, to);
  if (cursor_on && cur.visible && cur.row == row + 1 && cur.col == col + 1 && line >= from && line <= to)
    return fg;
  if ((c.attr & 0x80) && !blink_on) return bg;
  const uint8_t bits = font()[c.ch][size_t(line)];
  bool on;
  if (dot < 8) on = (bits >> (7 - dot)) & 1;
  else on = c.ch >= 0xC0 && c.ch <= 0xDF && (bits & 1);
  return on ? fg : bg;
}

}  // namespace torva::testing_font
