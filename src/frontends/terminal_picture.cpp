/*
 * Draws a graphics screen into a terminal by keeping a copy of the cells last sent and emitting
 * escapes just for those that differ. Each frame fixes the layout, box-scales the palette pixels,
 * then passes picture, margins and text strip cell by cell through one comparison step. That step
 * also tracks the terminal's cursor position and selected colours, so neighbouring cells cost
 * little more than their glyph. When size or geometry changes, or after an invalidation, the copy
 * is distrusted and the terminal is cleared and redrawn.
 */
#include "frontends/terminal_picture.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "frontends/terminal_renderer.h"
#include "pc/cp866.h"
#include "pc/vga_picture.h"

namespace torva {
namespace {

constexpr uint32_t kUpperHalf = 0x2580;  // ▀
// Lies above the 24 rgb bits, so an encoded true colour cannot be confused with an xterm number,
// even for black.
constexpr uint32_t kTrueFlag = 1u << 24;

int channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s : {16, 8, 0}) {
    int x = channel(a, s) - channel(b, s);
    d += x * x;
  }
  return d;
}

// Colours are ignored: a row of spaces on a coloured background counts as empty.
bool holds_text(const GraphicsScreen& g, int row) {
  for (int c = 1; c <= GraphicsScreen::kCols; ++c) {
    uint8_t ch = g.cell(row, c).ch;
    if (ch != ' ' && ch != 0) return true;
  }
  return false;
}

}  // namespace

// Compares the nearest cube colour with the nearest grey; a tie goes to the cube. For 0x808080 the
// cube offers 135 per channel (distance 147) and the grey ramp exactly 128 with k = 12, giving
// 244.
int nearest_xterm_colour(uint32_t rgb) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  auto level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
    return best;
  };
  const int r = level(channel(rgb, 16)), g = level(channel(rgb, 8)), b = level(channel(rgb, 0));
  const uint32_t cube = uint32_t(kLevels[r]) << 16 | uint32_t(kLevels[g]) << 8 | uint32_t(kLevels[b]);
  const int grey_avg = (channel(rgb, 16) + channel(rgb, 8) + channel(rgb, 0)) / 3;
  const int k = std::clamp((grey_avg - 8 + 5) / 10, 0, 23);
  const uint32_t grey_level = uint32_t(8 + 10 * k);
  const uint32_t grey = grey_level << 16 | grey_level << 8 | grey_level;
  return distance(rgb, grey) < distance(rgb, cube) ? 232 + k : 16 + 36 * r + 6 * g + b;
}

bool terminal_has_true_colour() {
  const char* v = std::getenv("COLORTERM");
  return v && (std::strcmp(v, "truecolor") == 0 || std::strcmp(v, "24bit") == 0);
}

int TerminalPicture::strip_rows(int rows) { return std::clamp(rows / 5, 2, 6); }

// For 80x25 the strip takes 5 rows, leaving 20: width is min(80, 53) = 53, height 20, left 13.
// With one or two rows the strip takes everything and the picture is empty.
void TerminalPicture::plan(const GraphicsScreen& g, int cols, int rows) {
  Layout l;
  l.strip_rows = std::min(strip_rows(rows), rows);
  const int picture_rows = rows - l.strip_rows;
  // Half-block pixels are about square: 4:3 is width = 2/3 of the pixel rows x 2.
  l.width = std::min(cols, picture_rows * 8 / 3);
  l.height = std::min(picture_rows, (l.width * 3 / 4 + 1) / 2);
  l.left = (cols - l.width) / 2;
  l.strip_top = l.height;
  // The strip ends at the cursor when it shows (the line being typed),
  // else at the last row that holds text.
  int focus = 0;
  if (g.cursor().visible) {
    focus = g.cursor().row;
  } else {
    for (int r = GraphicsScreen::kRows; r >= 1 && !focus; --r)
      if (holds_text(g, r)) focus = r;
  }
  // Puts the focus row last in the strip: focus 25 with 5 strip rows starts at 21. A focus nearer
  // the top, or none, starts at 1.
  l.first_text_row = std::max(1, std::max(focus, l.strip_rows) - l.strip_rows + 1);
  if (l.left != layout_.left || l.width != layout_.width || l.height != layout_.height ||
      l.strip_rows != layout_.strip_rows || l.strip_top != layout_.strip_top)
    valid_ = false;
  layout_ = l;
}

uint32_t TerminalPicture::encode(uint32_t rgb) const {
  return true_colour_ ? (rgb | kTrueFlag) : uint32_t(nearest_xterm_colour(rgb));
}

// The -1 in fg_ and bg_ equals no encoded colour, so after a reset the first cell sends both.
void TerminalPicture::colour(std::string& out, bool fg, uint32_t c) {
  int64_t& last = fg ? fg_ : bg_;
  if (last == int64_t(c)) return;
  last = c;
  out += fg ? "\x1b[38;" : "\x1b[48;";
  if (c & kTrueFlag) {
    out += "2;" + std::to_string(channel(c, 16)) + ';' + std::to_string(channel(c, 8)) + ';' +
           std::to_string(channel(c, 0));
  } else {
    out += "5;" + std::to_string(c);
  }
  out += 'm';
}

void TerminalPicture::put(std::string& out, int row, int col, const Shown& s) {
  // Row-major index; frame() must have set cols_ and sized shown_ first.
  Shown& seen = shown_[size_t(row) * size_t(cols_) + size_t(col)];
  if (valid_ && seen == s) return;
  seen = s;
  set_cursor_shown(out, cursor_shown_, false);
  if (row != at_row_ || col != at_col_) {
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
  }
  colour(out, true, s.fg);
  colour(out, false, s.bg);
  append_utf8(out, s.ch);
  at_row_ = row;
  at_col_ = col + 1 < cols_ ? col + 1 : -1;  // in the last column the cursor stays put
}

std::string TerminalPicture::frame(const GraphicsScreen& g, int cols, int rows) {
  std::string out;
  if (cols < 1 || rows < 1) return out;
  if (cols != cols_ || rows != rows_) valid_ = false;
  cols_ = cols;
  rows_ = rows;
  // Must precede the test below, since a changed geometry clears valid_.
  plan(g, cols, rows);
  if (!valid_) {
    out += "\x1b[0m\x1b[2J";
    fg_ = bg_ = -1;
    at_row_ = at_col_ = -1;
    shown_.assign(size_t(cols) * size_t(rows), Shown{});
  }

  std::array<uint32_t, 16> rgb;
  for (int i = 0; i < 16; ++i) {
    const Rgb6 c = g.palette(i);
    rgb[size_t(i)] = dac8(c.r) << 16 | dac8(c.g) << 8 | dac8(c.b);
  }

  // Scaled down by boxes. A box takes the screen's background only when it
  // has nothing else; otherwise the scarcest other colour in it, so that
  // one-pixel lines, points and outlines round a filled shape survive the
  // scaling.
  const Layout& l = layout_;
  const int pw = l.width, ph = l.height * 2;
  std::array<int, 16> all{};
  for (int y = 0; y < GraphicsScreen::kHeight; ++y) {
    const uint8_t* row = g.row_pixels(y);
    for (int x = 0; x < GraphicsScreen::kWidth; ++x) ++all[row[x] & 15];
  }
  // On a tie the lowest colour number is the background.
  const int background = int(std::max_element(all.begin(), all.end()) - all.begin());
  scaled_.assign(size_t(pw) * size_t(ph), rgb[size_t(background)]);
  for (int j = 0; j < ph; ++j) {
    // When the picture has more pixel rows than the screen, boxes would come out empty; the +1
    // makes them repeat a screen row instead.
    const int y0 = j * GraphicsScreen::kHeight / ph,
              y1 = std::max(y0 + 1, (j + 1) * GraphicsScreen::kHeight / ph);
    for (int i = 0; i < pw; ++i) {
      const int x0 = i * GraphicsScreen::kWidth / pw,
                x1 = std::max(x0 + 1, (i + 1) * GraphicsScreen::kWidth / pw);
      std::array<int, 16> count{};
      for (int y = y0; y < y1; ++y) {
        const uint8_t* row = g.row_pixels(y);
        for (int x = x0; x < x1; ++x) ++count[row[x] & 15];
      }
      int best = background;
      // With 10 background pixels, 5 of colour 7 and 1 of colour 12, the box becomes 12.
      for (int c = 0; c < 16; ++c)
        if (c != background && count[size_t(c)] > 0 &&
            (best == background || count[size_t(c)] < count[size_t(best)]))
          best = c;
      scaled_[size_t(j) * size_t(pw) + size_t(i)] = rgb[size_t(best)];
    }
  }

  const uint32_t black = encode(0);
  for (int r = 0; r < l.height; ++r)
    for (int c = 0; c < cols; ++c) {
      const int i = c - l.left;
      if (i < 0 || i >= pw) {
        put(out, r, c, Shown{black, black, ' '});
        continue;
      }
      put(out, r, c,
          Shown{encode(scaled_[size_t(2 * r) * size_t(pw) + size_t(i)]),
                encode(scaled_[size_t(2 * r + 1) * size_t(pw) + size_t(i)]), kUpperHalf});
    }
  // The text strip: 80 columns of the screen's text, left-aligned.
  for (int s = 0; s < l.strip_rows; ++s) {
    const int text_row = l.first_text_row + s;
    for (int c = 0; c < cols; ++c) {
      if (text_row > GraphicsScreen::kRows || c >= GraphicsScreen::kCols) {
        put(out, l.strip_top + s, c, Shown{black, black, ' '});
        continue;
      }
      const Cell cell = g.cell(text_row, c + 1);
      // Attribute 0x1E gives colour 14 on colour 1. Character 0 becomes a space, as 0 in Shown
      // means unknown.
      put(out, l.strip_top + s, c,
          Shown{encode(rgb[cell.attr & 15]), encode(rgb[(cell.attr >> 4) & 15]),
                uint32_t(cell.ch ? cp866_glyph(cell.ch) : U' ')});
    }
  }
  for (int r = l.strip_top + l.strip_rows; r < rows; ++r)
    for (int c = 0; c < cols; ++c) put(out, r, c, Shown{black, black, ' '});
  // Set after the last cell: until then put() sends every cell, whatever the copy holds.
  valid_ = true;

  // The cursor where the program reads a line.
  const Cursor& cur = g.cursor();
  const int cr = cur.row - l.first_text_row;
  const bool want = cur.visible && cr >= 0 && cr < l.strip_rows && cur.col - 1 < cols;
  if (want) {
    const int row = l.strip_top + cr, col = cur.col - 1;
    // Drawing any cell hid the cursor, so it is placed again then; an unchanged frame adds
    // nothing.
    if (row != at_row_ || col != at_col_ || !cursor_shown_) {
      out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
      at_row_ = row;
      at_col_ = col;
    }
  }
  set_cursor_shown(out, cursor_shown_, want);
  return out;
}

}  // namespace torva
