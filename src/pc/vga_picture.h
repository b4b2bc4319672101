// The picture a VGA card puts on the monitor, composed in host pixels: the
// text modes in 9x16 cells (720x400; 40 columns at double width) and the
// graphics screen at 640x480. Only what changed is drawn again, and the
// caller learns where, so that it uploads no more than that.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "pc/text_screen.h"

namespace torva {

class Machine;

// 16 rows of 8 pixels a glyph, bit 7 leftmost, for the 256 CP866 codes.
using Font8x16 = std::array<std::array<uint8_t, 16>, 256>;

// The built-in font in that form.
const Font8x16& builtin_font();

// The 16 text colours as the card's default palette gives them (0xRRGGBB).
extern const std::array<uint32_t, 16> kTextColours;

// A 6-bit palette component as 8 bits, the way the DAC drives the monitor.
constexpr uint32_t dac8(uint32_t v6) { return ((v6 & 63) << 2) | ((v6 & 63) >> 4); }

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  void add(const PixelRect& r);  // the smallest rectangle holding both
};

class VgaPicture {
 public:
  static constexpr int kTextWidth = 720, kTextHeight = 400, kCellWidth = 9, kCellHeight = 16;
  static constexpr int kGraphicsWidth = 640, kGraphicsHeight = 480;
  // The card's rates at 70 frames a second: the cursor turns every 8
  // frames, blinking characters every 16.
  static constexpr double kCursorHalfPeriod = 8 / 70.0, kBlinkHalfPeriod = 16 / 70.0;

  explicit VgaPicture(const Font8x16& font);

  // Brings the pixels up to what the shown text page looks like at time
  // `t` (seconds, any steady origin: it sets the blink phases) and returns
  // the area that changed.
  PixelRect draw_text(const TextScreen& text, double t);
  // The same for the graphics screen: 640x480 colour indices, a row after
  // row, and the 16 palette colours (0xRRGGBB).
  PixelRect draw_graphics(const uint8_t* indices, const std::array<uint32_t, 16>& colours);
  // Whichever screen the machine shows.
  PixelRect draw(const Machine& pc, double t);

  // The next time after `t` the text picture changes by itself (a blink or
  // cursor phase turns); only meaningful after draw_text.
  double next_turn(double t) const;
  // Forgets what was drawn: the next draw paints everything.
  void invalidate() { mode_ = Mode::none; }

  int width() const { return width_; }
  int height() const { return height_; }
  // width() x height() pixels 0xFFRRGGBB, row after row.
  const uint32_t* pixels() const { return pixels_.data(); }
  uint32_t pixel(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

 private:
  enum class Mode { none, text80, text40, graphics };
  void resize(Mode mode, int w, int h);
  void draw_cell(int row, int col, Cell cell, bool blink_on, int cursor_from, int cursor_to);

  const Font8x16& font_;
  Mode mode_ = Mode::none;
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
  // What the text picture shows now.
  TextScreen::Page cells_{};
  bool blink_on_ = true;
  int cursor_row_ = -1, cursor_col_ = -1, cursor_from_ = 0, cursor_to_ = -1;  // -1: not shown
  bool has_blink_ = false;                                                    // some cell blinks
  bool has_cursor_ = false;
  // What the graphics picture shows now.
  std::vector<uint8_t> indices_;
  std::array<uint32_t, 16> colours_{};
};

// The scan lines (0..15) a cursor of the text screen's shape covers in a
// 16-line cell: the underline on lines 13 and 14 as the card's BIOS sets it,
// other shapes stretched from the 8-line form.
void cursor_lines(const Cursor& c, int& from, int& to);

}  // namespace torva
