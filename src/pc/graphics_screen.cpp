/*
 * Draws shapes and text into a buffer of one byte per pixel, each holding a colour 0..15. Text
 * goes from print through put_char to draw_glyph, which paints the pixels and also records
 * character and attribute in cells_; the shape routines change pixels only. Changes to the picture
 * widen one damage rectangle through touch and raise generation_, and take_damage hands that
 * rectangle over and empties it. Shapes are clipped at the screen edges, while bad text positions,
 * colours and band ranges raise a fault.
 */
#include "pc/graphics_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pc/fault.h"
#include "pc/font.h"

namespace torva {

namespace {
constexpr int kWords = GraphicsScreen::kWidth / 64;  // fill marks a row
}

GraphicsScreen::GraphicsScreen()
    : pixels_(size_t(kWidth) * kHeight, 0), visited_(size_t(kWords) * kHeight, 0), palette_(kDefaultPalette) {
  cells_.fill(Cell{' ', 0x07});
}

void GraphicsScreen::reset() {
  palette_ = kDefaultPalette;
  damage_.palette = true;
  fg_ = 7;
  bg_ = 0;
  cursor_ = Cursor{};
  clear();
}

// Paints colour 0 and resets the cells to 0x07 whatever the current colours are, and leaves those
// colours set; clear_to_background uses them instead.
void GraphicsScreen::clear() {
  std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
  cells_.fill(Cell{' ', 0x07});
  cursor_.row = cursor_.col = 1;
  touch_all();
}

void GraphicsScreen::clear_to_background() {
  std::fill(pixels_.begin(), pixels_.end(), uint8_t(bg_));
  cells_.fill(Cell{' ', uint8_t(fg_ | bg_ << 4)});
  cursor_.row = cursor_.col = 1;
  touch_all();
}

void GraphicsScreen::touch(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, kWidth - 1);
  y1 = std::min(y1, kHeight - 1);
  // A change wholly off the screen leaves both the damage and generation_ alone.
  if (x1 < x0 || y1 < y0) return;
  // x1 < x0 marks empty damage, so the first rectangle is taken as it is. Later ones are merged:
  // (0,0)-(9,9) and (100,50)-(109,59) become (0,0)-(109,59).
  if (damage_.x1 < damage_.x0) {
    damage_.x0 = x0, damage_.y0 = y0, damage_.x1 = x1, damage_.y1 = y1;
  } else {
    damage_.x0 = std::min(damage_.x0, x0);
    damage_.y0 = std::min(damage_.y0, y0);
    damage_.x1 = std::max(damage_.x1, x1);
    damage_.y1 = std::max(damage_.y1, y1);
  }
  ++generation_;
}

// Empties the record although const, so a second call with no drawing between gets no damage.
Damage GraphicsScreen::take_damage() const {
  Damage d = damage_;
  damage_ = Damage{};
  return d;
}

void GraphicsScreen::set_pixel(int x, int y, int colour) {
  if (!inside(x, y)) return;
  pixels_[size_t(y) * kWidth + x] = uint8_t(colour & 15);
  touch(x, y, x, y);
}

void GraphicsScreen::span(int y, int x0, int x1, int colour) {
  if (x0 > x1) std::swap(x0, x1);
  if (y < 0 || y >= kHeight || x1 < 0 || x0 >= kWidth) return;
  // Without this clamp the memset would run into the neighbouring rows.
  x0 = std::max(x0, 0);
  x1 = std::min(x1, kWidth - 1);
  std::memset(&pixels_[size_t(y) * kWidth + x0], colour & 15, size_t(x1 - x0 + 1));
  touch(x0, y, x1, y);
}

void GraphicsScreen::line(int x1, int y1, int x2, int y2, int colour) {
  if (y1 == y2) return span(y1, x1, x2, colour);
  // Bresenham: every step moves one pixel along the major axis.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // dy is negative, so err weighs both axes in one number. From (0,0) to (3,1) it starts at 3 - 1
  // = 2, and the pixels are (0,0), (1,0), (2,1), (3,1).
  int err = dx + dy;
  int x = x1, y = y1;
  const uint8_t c = uint8_t(colour & 15);
  for (;;) {
    // Points off the screen are skipped but still stepped through, so the visible part keeps the
    // slope of the whole line.
    if (inside(x, y)) pixels_[size_t(y) * kWidth + x] = c;
    if (x == x2 && y == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
  touch(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void GraphicsScreen::rectangle(int x1, int y1, int x2, int y2, int colour) {
  span(y1, x1, x2, colour);
  span(y2, x1, x2, colour);
  line(x1, y1, x1, y2, colour);
  line(x2, y1, x2, y2, colour);
}

void GraphicsScreen::ellipse(int cx, int cy, int rx, int ry, int colour) {
  rx = std::abs(rx);
  ry = std::abs(ry);
  // A zero radius would divide by zero below; the ellipse is then a straight line, or one pixel
  // when both are zero.
  if (rx == 0 || ry == 0) return line(cx - rx, cy - ry, cx + rx, cy + ry, colour);
  const uint8_t c = uint8_t(colour & 15);
  auto plot4 = [&](int x, int y) {
    const int xs[2] = {cx + x, cx - x}, ys[2] = {cy + y, cy - y};
    for (int yy : ys)
      for (int xx : xs)
        if (inside(xx, yy)) pixels_[size_t(yy) * kWidth + xx] = c;
  };
  // One point for each column and one for each row of a quadrant: together
  // they leave no gap on the flat or the steep part of the curve.
  for (int x = 0; x <= rx; ++x) {
    double t = double(x) / rx;
    // With rx = 10, ry = 5 and x = 6, t is 0.6, the root 0.8 and y is 4; plot4 mirrors the point
    // into all four quadrants.
    plot4(x, int(std::lround(ry * std::sqrt(std::max(0.0, 1 - t * t)))));
  }
  for (int y = 0; y <= ry; ++y) {
    double t = double(y) / ry;
    plot4(int(std::lround(rx * std::sqrt(std::max(0.0, 1 - t * t)))), y);
  }
  touch(cx - rx, cy - ry, cx + rx, cy + ry);
}

// Floods outward from the point, through any colours, until it meets the border colour or the
// screen edge. Starting on a border pixel does nothing.
void GraphicsScreen::fill(int x, int y, int colour, int border) {
  if (!inside(x, y)) return;
  const uint8_t c = uint8_t(colour & 15), b = uint8_t(border & 15);
  if (pixels_[size_t(y) * kWidth + x] == b) return;
  // Marks are needed because colour alone cannot tell a pixel filled now from one that had the
  // fill colour before. Each pixel has one bit: x = 130 is bit 2 of word 2 in its row.
  std::fill(visited_.begin(), visited_.end(), 0);
  auto open = [&](int px, int py) {  // not border, not yet filled
    return pixels_[size_t(py) * kWidth + px] != b &&
           !(visited_[size_t(py) * kWords + px / 64] >> (px % 64) & 1);
  };
  struct Seed {
    int x, y;
  };
  std::vector<Seed> stack{{x, y}};
  int minx = x, maxx = x, miny = y, maxy = y;
  while (!stack.empty()) {
    Seed s = stack.back();
    stack.pop_back();
    // Another span may have filled this pixel after its seed was pushed.
    if (!open(s.x, s.y)) continue;
    int l = s.x, r = s.x;
    while (l > 0 && open(l - 1, s.y)) --l;
    while (r < kWidth - 1 && open(r + 1, s.y)) ++r;
    uint8_t* row = &pixels_[size_t(s.y) * kWidth];
    uint64_t* marks = &visited_[size_t(s.y) * kWords];
    for (int i = l; i <= r; ++i) {
      row[i] = c;
      marks[i / 64] |= uint64_t(1) << (i % 64);
    }
    minx = std::min(minx, l), maxx = std::max(maxx, r);
    miny = std::min(miny, s.y), maxy = std::max(maxy, s.y);
    // One seed for each run of open pixels above and below the span.
    for (int ny : {s.y - 1, s.y + 1}) {
      if (ny < 0 || ny >= kHeight) continue;
      bool in_run = false;
      // With a span of 10..20 and border pixels at 14 and 15 in the next row, the seeds are 10 and
      // 16. A run may reach beyond the span; its seed widens both ways when popped.
      for (int i = l; i <= r; ++i) {
        bool o = open(i, ny);
        if (o && !in_run) stack.push_back({i, ny});
        in_run = o;
      }
    }
  }
  touch(minx, miny, maxx, maxy);
}

void GraphicsScreen::copy_band_out(int top, std::span<uint8_t> out) const {
  if (top < 0 || top + kBandRows > kHeight || out.size() < kBandBytes) raise_fault(fault::kIllegalCall);
  const uint8_t* p = &pixels_[size_t(top) * kWidth];
  // Two pixels share a byte, the left one in the high half; copy_band_in undoes exactly this.
  for (size_t i = 0; i < kBandBytes; ++i, p += 2) out[i] = uint8_t(p[0] << 4 | p[1]);
}

void GraphicsScreen::copy_band_in(int top, std::span<const uint8_t> in) {
  if (top < 0 || top + kBandRows > kHeight || in.size() < kBandBytes) raise_fault(fault::kIllegalCall);
  uint8_t* p = &pixels_[size_t(top) * kWidth];
  for (size_t i = 0; i < kBandBytes; ++i, p += 2) {
    p[0] = in[i] >> 4;
    p[1] = in[i] & 15;
  }
  touch(0, top, kWidth - 1, top + kBandRows - 1);
}

void GraphicsScreen::set_palette(int index, Rgb6 colour) {
  if (index < 0 || index > 15 || colour.r > 63 || colour.g > 63 || colour.b > 63)
    raise_fault(fault::kIllegalCall);
  // Setting the same colour again causes no palette damage and so no needless redraw.
  if (palette_[index] == colour) return;
  palette_[index] = colour;
  damage_.palette = true;
  ++generation_;
}

void GraphicsScreen::reset_palette() {
  if (palette_ == kDefaultPalette) return;
  palette_ = kDefaultPalette;
  damage_.palette = true;
  ++generation_;
}

void GraphicsScreen::set_colour(int fg, int bg) {
  set_foreground(fg);
  set_background(bg);
}

void GraphicsScreen::set_foreground(int fg) {
  if (fg < 0 || fg > 31) raise_fault(fault::kIllegalCall);
  // Values 16..31 are accepted but lose their top bit: 17 acts as 1.
  fg_ = fg & 15;  // no blinking on the graphics screen
}

void GraphicsScreen::set_background(int bg) {
  if (bg < 0 || bg > 15) raise_fault(fault::kIllegalCall);
  bg_ = bg;
}

void GraphicsScreen::locate(int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) raise_fault(fault::kIllegalCall);
  cursor_.row = row;
  cursor_.col = col;
  ++generation_;
}

void GraphicsScreen::set_cursor_visible(bool visible) {
  cursor_.visible = visible;
  ++generation_;
}

// Does no range check, so row and col must already be within 1..kRows and 1..kCols. Row 2, column
// 3 starts at pixel (16,16). The cursor is not moved.
void GraphicsScreen::draw_glyph(int row, int col, uint8_t ch, int fg, int bg) {
  const int x0 = (col - 1) * kGlyphWidth, y0 = (row - 1) * kGlyphHeight;
  auto rows = glyph_rows(ch);
  for (int r = 0; r < kGlyphHeight; ++r) {
    uint8_t* p = &pixels_[size_t(y0 + r) * kWidth + x0];
    for (int c = 0; c < kGlyphWidth; ++c) p[c] = uint8_t((rows[r] & (0x80 >> c)) ? fg : bg);
  }
  cells_[size_t(row - 1) * kCols + (col - 1)] = Cell{ch, uint8_t((fg & 15) | (bg & 15) << 4)};
  touch(x0, y0, x0 + kGlyphWidth - 1, y0 + kGlyphHeight - 1);
}

void GraphicsScreen::put_cell(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) raise_fault(fault::kIllegalCall);
  // The low half of the attribute is the foreground and the high half the background: 0x1E is 14
  // on 1.
  draw_glyph(row, col, ch, attr & 15, attr >> 4);
}

void GraphicsScreen::scroll_up() {
  const size_t band = size_t(kGlyphHeight) * kWidth;
  // Source and target overlap, hence memmove. The cells move up one row with the pixels so that
  // both keep describing the same text.
  std::memmove(pixels_.data(), pixels_.data() + band, pixels_.size() - band);
  std::memset(pixels_.data() + pixels_.size() - band, bg_, band);
  std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kCols, cells_.end(), Cell{' ', uint8_t(fg_ | bg_ << 4)});
  touch_all();
}

void GraphicsScreen::newline() {
  cursor_.col = 1;
  if (cursor_.row >= kRows) scroll_up();
  else ++cursor_.row;
  ++generation_;
}

void GraphicsScreen::put_char(uint8_t ch) {
  switch (ch) {
    case 7:
      if (bell_) bell_(bell_ctx_);
      return;
    case 8:
      // Backspace stops at column 1 and erases nothing.
      if (cursor_.col > 1) --cursor_.col;
      ++generation_;
      return;
    case 10:
      // A line feed keeps the column, unlike newline, which also returns to column 1.
      if (cursor_.row >= kRows) scroll_up();
      else ++cursor_.row;
      ++generation_;
      return;
    case 13:
      cursor_.col = 1;
      ++generation_;
      return;
    default: break;
  }
  draw_glyph(cursor_.row, cursor_.col, ch, fg_, bg_);
  // The wrap comes at once, so a character printed in the last column of the bottom row scrolls
  // the screen; put_cell can fill that cell without scrolling.
  if (cursor_.col >= kCols) newline();
  else ++cursor_.col;
}

void GraphicsScreen::print(std::string_view text) {
  for (unsigned char ch : text) put_char(ch);
}

}  // namespace torva
