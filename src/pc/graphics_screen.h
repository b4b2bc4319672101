// The 640x480 16-colour graphics screen of the virtual PC: one colour number
// (0..15) a pixel, 16 palette registers of 6-bit components, and 30 rows of
// 80 text cells drawn into the pixels with the built-in 8x16 font, so text
// is pixels here as on the real card.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pc/text_screen.h"

namespace torva {

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;  // 0..63 each
  friend bool operator==(Rgb6, Rgb6) = default;
};

// A palette table entry: red + 256 x green + 65536 x blue.
constexpr uint32_t pack_rgb(Rgb6 c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16; }
constexpr Rgb6 unpack_rgb(uint32_t v) {
  return {uint8_t(v & 0xFF), uint8_t(v >> 8 & 0xFF), uint8_t(v >> 16 & 0xFF)};
}

// The pixels changed since a frontend last took the damage: an inclusive
// rectangle, empty when x1 < x0.
struct Damage {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool palette = false;  // a palette register changed: everything looks different
  bool empty() const { return x1 < x0 && !palette; }
};

class GraphicsScreen {
 public:
  static constexpr int kWidth = 640, kHeight = 480;
  static constexpr int kRows = 30, kCols = 80;                          // text cells of 8x16 pixels
  static constexpr int kBandRows = 160;                                 // a band of the screen save
  static constexpr size_t kBandBytes = size_t(kWidth) * kBandRows / 2;  // two pixels a byte
  static constexpr std::array<Rgb6, 16> kDefaultPalette = {{
      {0, 0, 0},
      {0, 0, 42},
      {0, 42, 0},
      {0, 42, 42},
      {42, 0, 0},
      {42, 0, 42},
      {40, 21, 0},
      {42, 42, 42},
      {21, 21, 21},
      {0, 0, 63},
      {0, 63, 0},
      {0, 63, 63},
      {63, 0, 0},
      {63, 0, 63},
      {63, 63, 0},
      {63, 63, 63},
  }};

  GraphicsScreen();

  // What a mode set does: pixels to 0, palette to its defaults, cursor to
  // 1,1, text colours 7 on 0.
  void reset();
  // Clears the pixels to colour 0 (text cells too); cursor to 1,1.
  void clear();
  // Clears to the text background, as the console's clear-screen does.
  void clear_to_background();

  // Pixels: reads outside the screen give 0, writes outside are dropped.
  int pixel(int x, int y) const { return inside(x, y) ? pixels_[size_t(y) * kWidth + x] : 0; }
  void set_pixel(int x, int y, int colour);
  const uint8_t* row_pixels(int y) const { return &pixels_[size_t(y) * kWidth]; }
  static bool inside(int x, int y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }

  // Solid line, both ends included; parts outside the screen are dropped.
  void line(int x1, int y1, int x2, int y2, int colour);
  // Outline of the axis-parallel rectangle with these opposite corners.
  void rectangle(int x1, int y1, int x2, int y2, int colour);
  // Outline of the ellipse with horizontal radius rx and vertical ry.
  void ellipse(int cx, int cy, int rx, int ry, int colour);
  // Every pixel reachable from (x, y) through horizontal and vertical
  // neighbours without crossing the border colour takes the fill colour.
  // Scan-line spans on a heap stack: a full-screen fill needs no recursion.
  void fill(int x, int y, int colour, int border);

  // Band copies for the screen save: rows top..top+159, two pixels a byte,
  // the left one in the high nibble. `out`/`in` hold kBandBytes.
  void copy_band_out(int top, std::span<uint8_t> out) const;
  void copy_band_in(int top, std::span<const uint8_t> in);

  // Palette registers of the display.
  Rgb6 palette(int index) const { return palette_[index & 15]; }
  void set_palette(int index, Rgb6 colour);
  void reset_palette();

  // Text: colours (foreground 0..15, background 0..15 as colour numbers).
  void set_colour(int fg, int bg);
  void set_foreground(int fg);
  void set_background(int bg);
  int foreground() const { return fg_; }
  int background() const { return bg_; }

  // Cursor, 1-based; locate raises fault 5 outside the 30x80 cells.
  void locate(int row, int col);
  int row() const { return cursor_.row; }
  int col() const { return cursor_.col; }
  const Cursor& cursor() const { return cursor_; }
  void set_cursor_visible(bool visible);

  // Teletype output at the cursor: wraps after column 80, scrolls the pixel
  // rows at row 30. CR, LF, BS and BEL act as on the console.
  void print(std::string_view cp866);
  void put_char(uint8_t ch);
  void newline();
  // Draws one cell: the glyph's pixels in the attribute's foreground (bits
  // 0-3), the others in its background (bits 4-7). No cursor movement.
  void put_cell(int row, int col, uint8_t ch, uint8_t attr);
  // The character last drawn into a cell (blank after a clear), for a
  // frontend that keeps text readable; the pixels are what counts.
  Cell cell(int row, int col) const { return cells_[size_t(row - 1) * kCols + (col - 1)]; }
  void set_bell_handler(void (*handler)(void*), void* ctx) {
    bell_ = handler;
    bell_ctx_ = ctx;
  }

  // Change tracking for frontends: the generation rises on every visible
  // change (cursor moves too); take_damage returns the pixels changed since
  // the last take and forgets them. A frontend sees the machine as const,
  // so taking is allowed there: the damage is bookkeeping, not screen state.
  uint64_t generation() const { return generation_; }
  const Damage& damage() const { return damage_; }
  Damage take_damage() const;

 private:
  void touch(int x0, int y0, int x1, int y1);
  void touch_all() { touch(0, 0, kWidth - 1, kHeight - 1); }
  void span(int y, int x0, int x1, int colour);  // clipped horizontal run
  void draw_glyph(int row, int col, uint8_t ch, int fg, int bg);
  void scroll_up();

  std::vector<uint8_t> pixels_;    // kWidth x kHeight colour numbers
  std::vector<uint64_t> visited_;  // the fill's marks, one bit a pixel
  std::array<Cell, kRows * kCols> cells_{};
  std::array<Rgb6, 16> palette_;
  Cursor cursor_;
  int fg_ = 7, bg_ = 0;
  uint64_t generation_ = 1;
  mutable Damage damage_;
  void (*bell_)(void*) = nullptr;
  void* bell_ctx_ = nullptr;
};

// The default palette as a palette table.
constexpr std::array<uint32_t, 16> default_palette_table() {
  std::array<uint32_t, 16> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = pack_rgb(GraphicsScreen::kDefaultPalette[i]);
  return t;
}

}  // namespace torva
