/*
 * Turns the emulated screen into host pixels and returns the rectangle that has to be uploaded.
 * draw sends the machine's text or graphics screen down its own path; both compare the new
 * contents with the copy kept from the last draw, repaint the differences and add them to a damage
 * rectangle. mode_ tells whether that copy can be used: a change of mode, or invalidate, leads to
 * a resize and a full repaint. A text draw also leaves the blink and cursor flags from which
 * next_turn works out when to draw again.
 */
#include "pc/vga_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pc/font.h"
#include "pc/machine.h"

namespace torva {

const std::array<uint32_t, 16> kTextColours = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

// The first half of a period is on: with half = 0.2, t = 0.3 leaves a remainder of 0.3 and is off,
// t = 0.5 leaves 0.1 and is on. Negative times count as 0.
bool phase_on(double t, double half) { return std::fmod(std::max(0.0, t), 2 * half) < half; }

// The line-drawing codes, whose ninth column carries on the eighth so that
// frames join.
bool repeats_eighth(uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

}  // namespace

const Font8x16& builtin_font() {
  static const Font8x16 font = [] {
    Font8x16 f{};
    for (int ch = 0; ch < 256; ++ch) {
      auto rows = glyph_rows(uint8_t(ch));
      std::copy(rows.begin(), rows.end(), f[size_t(ch)].begin());
    }
    return f;
  }();
  return font;
}

void PixelRect::add(const PixelRect& r) {
  if (r.empty()) return;
  // An empty rectangle is replaced, not merged, or its corner at 0,0 would stretch the union to
  // the top left.
  if (empty()) {
    *this = r;
    return;
  }
  // The far edges are taken while x and y still hold the old corner: {9,0,9,16} and {27,16,9,16}
  // give x1 = 36, y1 = 32 and so {9,0,27,32}.
  int x1 = std::max(x + w, r.x + r.w), y1 = std::max(y + h, r.y + r.h);
  x = std::min(x, r.x);
  y = std::min(y, r.y);
  w = x1 - x;
  h = y1 - y;
}

void cursor_lines(const Cursor& c, int& from, int& to) {
  if (c.end == 7 && c.start >= 6) {
    from = 13;
    to = 14;
    return;
  }
  // Lines of the 8-line form count double: 2 to 5 becomes 4 to 11. A start below the end line,
  // such as 5 to 2, gives 10 to 5, which covers nothing.
  from = std::clamp(c.start * 2, 0, 15);
  to = std::clamp(c.end * 2 + 1, 0, 15);
}

// The font is held by reference, so it must outlive the picture.
VgaPicture::VgaPicture(const Font8x16& font) : font_(font) {}

void VgaPicture::resize(Mode mode, int w, int h) {
  mode_ = mode;
  width_ = w;
  height_ = h;
  pixels_.assign(size_t(w) * size_t(h), kOpaque);
}

void VgaPicture::draw_cell(int row, int col, Cell cell, bool blink_on, int cursor_from, int cursor_to) {
  const int scale = mode_ == Mode::text40 ? 2 : 1;
  const uint32_t fg = kOpaque | kTextColours[cell.attr & 15];
  // Bit 7 is the blink flag, which leaves three bits of background: 0x9E is colour 14 on colour 1,
  // blinking.
  const uint32_t bg = kOpaque | kTextColours[(cell.attr >> 4) & 7];
  // A blinking character in its off phase shows only its background.
  const bool hidden = (cell.attr & 0x80) && !blink_on;
  const auto& glyph = font_[cell.ch];
  const bool ninth = repeats_eighth(cell.ch);
  uint32_t* origin =
      pixels_.data() + size_t(row * kCellHeight) * size_t(width_) + size_t(col * kCellWidth * scale);
  for (int y = 0; y < kCellHeight; ++y) {
    unsigned bits = hidden ? 0 : glyph[size_t(y)];
    // A row of 0x81 becomes 0x102, or 0x103 when the eighth column is repeated.
    bits = (bits << 1) | (ninth ? (bits & 1) : 0);  // nine columns, bit 8 leftmost
    // Applied after the blink mask, so the cursor bar also shows over a hidden character.
    if (y >= cursor_from && y <= cursor_to) bits = 0x1FF;
    uint32_t* p = origin + size_t(y) * size_t(width_);
    for (int x = 0; x < kCellWidth; ++x) {
      uint32_t colour = (bits >> (8 - x)) & 1 ? fg : bg;
      for (int k = 0; k < scale; ++k) *p++ = colour;
    }
  }
}

PixelRect VgaPicture::draw_text(const TextScreen& text, double t) {
  const Mode mode = text.width() == 40 ? Mode::text40 : Mode::text80;
  // Worked out before resize, which sets mode_ and would hide the change.
  const bool full = mode_ != mode;
  if (full) resize(mode, kTextWidth, kTextHeight);
  const int cols = text.width();
  const int cell_w = kCellWidth * (kTextWidth / kCellWidth / cols);

  const bool blink_on = phase_on(t, kBlinkHalfPeriod);
  const bool blink_turned = blink_on != blink_on_;
  blink_on_ = blink_on;

  // The cursor blinks in the colour of the character under it.
  const Cursor& cur = text.cursor_of(text.shown_page());
  int row = -1, col = -1, from = 0, to = -1;
  if (cur.visible && cur.row >= 1 && cur.row <= TextScreen::kRows && cur.col >= 1 && cur.col <= cols) {
    cursor_lines(cur, from, to);
    row = cur.row - 1;
    col = cur.col - 1;
    has_cursor_ = true;
    // The off phase empties the line range but keeps the position, so a turn of the phase shows up
    // as a changed cursor_to_ and repaints the cell.
    if (!phase_on(t, kCursorHalfPeriod)) to = -1;
  } else {
    has_cursor_ = false;
  }
  // The old place is kept so that the cell the cursor has left is repainted too.
  const int old_row = cursor_row_, old_col = cursor_col_;
  const bool cursor_moved =
      row != cursor_row_ || col != cursor_col_ || from != cursor_from_ || to != cursor_to_;
  cursor_row_ = row;
  cursor_col_ = col;
  cursor_from_ = from;
  cursor_to_ = to;

  PixelRect damage;
  bool blinks = false;
  const TextScreen::Page& page = text.page(text.shown_page());
  for (int r = 0; r < TextScreen::kRows; ++r) {
    const auto& src = page[size_t(r)];
    auto& seen = cells_[size_t(r)];
    int first = -1, last = -1;
    for (int c = 0; c < cols; ++c) {
      const Cell cell = src[size_t(c)];
      const bool blinking = (cell.attr & 0x80) != 0;
      // Counted before the skip below, since an unchanged blinking cell still needs its next turn.
      blinks = blinks || blinking;
      const bool at_cursor = r == row && c == col;
      const bool was_cursor = r == old_row && c == old_col;
      if (!full && cell == seen[size_t(c)] && !(blinking && blink_turned) &&
          !(cursor_moved && (at_cursor || was_cursor)))
        continue;
      seen[size_t(c)] = cell;
      draw_cell(r, c, cell, blink_on, at_cursor ? from : 0, at_cursor ? to : -1);
      if (first < 0) first = c;
      last = c;
    }
    // One span a row, from the first repainted cell to the last: columns 3 and 10 in 80-column
    // mode give x = 27 and a width of 72.
    if (first >= 0) damage.add({first * cell_w, r * kCellHeight, (last - first + 1) * cell_w, kCellHeight});
  }
  has_blink_ = blinks;
  return damage;
}

PixelRect VgaPicture::draw_graphics(const uint8_t* indices, const std::array<uint32_t, 16>& colours) {
  constexpr int w = kGraphicsWidth, h = kGraphicsHeight;
  // The buffer holds final colours, so a new palette repaints rows whose indices stayed the same.
  bool full = mode_ != Mode::graphics || colours != colours_;
  if (mode_ != Mode::graphics) {
    resize(Mode::graphics, w, h);
    indices_.assign(size_t(w) * size_t(h), 0);
  }
  colours_ = colours;
  has_blink_ = has_cursor_ = false;
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = kOpaque | colours[size_t(i)];

  PixelRect damage;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = indices + size_t(y) * w;
    uint8_t* seen = indices_.data() + size_t(y) * w;
    if (!full && std::memcmp(src, seen, w) == 0) continue;
    std::memcpy(seen, src, w);
    uint32_t* out = pixels_.data() + size_t(y) * w;
    for (int x = 0; x < w; ++x) out[x] = lut[src[x] & 15];
    damage.add({0, y, w, 1});
  }
  return damage;
}

PixelRect VgaPicture::draw(const Machine& pc, double t) {
  if (pc.mode() != ScreenMode::graphics) return draw_text(pc.text, t);
  std::array<uint32_t, 16> colours;
  for (int i = 0; i < 16; ++i) {
    const Rgb6 c = pc.graphics.palette(i);
    colours[size_t(i)] = dac8(c.r) << 16 | dac8(c.g) << 8 | dac8(c.b);
  }
  // draw_graphics steps on from row 0 by itself, which needs the rows to lie one after another in
  // memory.
  return draw_graphics(pc.graphics.row_pixels(0), colours);
}

double VgaPicture::next_turn(double t) const {
  double next = INFINITY;
  auto turn = [&](double half) {
    // Adding 1 moves on to the coming multiple: t = 0.3 with half = 0.2 gives k = 2 and a turn at
    // 0.4.
    double k = std::floor(std::max(0.0, t) / half) + 1;
    next = std::min(next, k * half);
  };
  if (mode_ == Mode::text80 || mode_ == Mode::text40) {
    if (has_blink_) turn(kBlinkHalfPeriod);
    if (has_cursor_) turn(kCursorHalfPeriod);
  }
  return next;
}

}  // namespace torva
