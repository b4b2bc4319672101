// The graphics screen as a terminal picture, read back through a small
// terminal that understands what the picture sends.
#include "frontends/terminal_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp866.h"
#include "pc/vga_picture.h"

namespace torva {
namespace {

// A palette register's colour as 0xRRGGBB.
uint32_t rgb_of(const GraphicsScreen& g, int index) {
  const Rgb6 c = g.palette(index);
  return dac8(c.r) << 16 | dac8(c.g) << 8 | dac8(c.b);
}

// Enough of a terminal for the picture: cursor moves, 256 and 24-bit
// colours, clear, cursor visibility, UTF-8 text.
struct MiniTerminal {
  struct Cell {
    char32_t ch = ' ';
    int fg = -1, bg = -1;
  };
  int cols, rows, row = 0, col = 0, fg = -1, bg = -1;
  bool cursor = true;
  std::vector<Cell> cells;
  MiniTerminal(int c, int r) : cols(c), rows(r), cells(size_t(c * r)) {}
  Cell& at(int r, int c) { return cells[size_t(r * cols + c)]; }

  void feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      if (s[i] == '\x1b') {
        ASSERT_EQ(s[i + 1], '[');
        size_t j = i + 2;
        while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
        csi(s.substr(i + 2, j - i - 2), s[j]);
        i = j + 1;
        continue;
      }
      unsigned char c = static_cast<unsigned char>(s[i]);
      int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
      char32_t cp = extra ? c & (0x3F >> extra) : c;
      for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
      i += size_t(extra) + 1;
      ASSERT_LT(row, rows);
      ASSERT_LT(col, cols);
      at(row, col) = Cell{cp, fg, bg};
      if (col + 1 < cols) ++col;
    }
  }
  void csi(const std::string& p, char final) {
    std::vector<int> n;
    size_t k = 0;
    if (p == "?25") {
      cursor = final == 'h';
      return;
    }
    while (k <= p.size()) {
      size_t e = p.find(';', k);
      if (e == std::string::npos) e = p.size();
      n.push_back(e == k ? 0 : std::stoi(p.substr(k, e - k)));
      k = e + 1;
    }
    if (final == 'H') {
      row = n[0] - 1;
      col = n[1] - 1;
    } else if (final == 'J') {
      for (Cell& c : cells) c = Cell{};
    } else if (final == 'm') {
      for (size_t i = 0; i < n.size(); ++i) {
        if (n[i] == 0) fg = bg = -1;
        if (n[i] == 38 || n[i] == 48) {
          int v = n[i + 1] == 5 ? n[i + 2] : (n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4]);
          (n[i] == 38 ? fg : bg) = v;
          i += n[i + 1] == 5 ? 2 : 4;
        }
      }
    }
  }
};

TEST(TerminalPicture, NearestXtermColours) {
  struct Case {
    uint32_t rgb;
    int xterm;
  } cases[] = {
      {0x000000, 16},  {0xFFFFFF, 231}, {0xFF0000, 196}, {0x0000AA, 19},
      {0xAA5500, 130}, {0x808080, 244}, {0x555555, 240}, {0x5555FF, 63},
  };
  for (const Case& c : cases) EXPECT_EQ(nearest_xterm_colour(c.rgb), c.xterm) << std::hex << c.rgb;
}

TEST(TerminalPicture, PictureFitsAtFourToThreeWithTheTextStripUnder) {
  struct Case {
    int cols, rows;
    int left, width, height, strip;
  } cases[] = {
      {80, 25, 13, 53, 20, 5},
      {80, 24, 13, 53, 20, 4},
      {200, 60, 28, 144, 54, 6},
      {40, 40, 0, 40, 15, 6},  // narrow: the width decides
  };
  GraphicsScreen g;
  for (const Case& c : cases) {
    TerminalPicture p(false);
    p.frame(g, c.cols, c.rows);
    const auto& l = p.layout();
    EXPECT_EQ(l.left, c.left) << c.cols << "x" << c.rows;
    EXPECT_EQ(l.width, c.width) << c.cols << "x" << c.rows;
    EXPECT_EQ(l.height, c.height) << c.cols << "x" << c.rows;
    EXPECT_EQ(l.strip_rows, c.strip) << c.cols << "x" << c.rows;
    EXPECT_EQ(l.strip_top, c.height);
  }
}

TEST(TerminalPicture, ThinLinesAndColoursSurviveTheScaling) {
  for (bool true_colour : {false, true}) {
    SCOPED_TRACE(true_colour);
    GraphicsScreen g;
    g.line(0, 240, 639, 240, 15);      // one pixel high, across the screen
    g.rectangle(320, 0, 639, 239, 4);  // red outline in the upper right quarter
    g.set_pixel(10, 470, 14);          // a lone yellow point
    MiniTerminal term(80, 25);
    TerminalPicture p(true_colour);
    term.feed(p.frame(g, 80, 25));
    const auto& l = p.layout();
    auto colour = [&](uint32_t rgb) { return true_colour ? int(rgb) : nearest_xterm_colour(rgb); };
    const int white = colour(rgb_of(g, 15)), black = colour(rgb_of(g, 0)), red = colour(rgb_of(g, 4)),
              yellow = colour(rgb_of(g, 14));
    // The line: pixel row 240 of 480 is half way down the picture rows.
    const int line_px = 240 * l.height * 2 / 480;
    for (int c = l.left; c < l.left + l.width; ++c) {
      const auto& cell = term.at(line_px / 2, c);
      EXPECT_EQ(cell.ch, U'▀');
      EXPECT_EQ(line_px % 2 ? cell.bg : cell.fg, white) << c;
    }
    EXPECT_EQ(term.at(l.height - 1, l.left).bg, yellow);  // the point's box
    EXPECT_EQ(term.at(0, l.left + l.width - 1).fg, red);  // the outline's corner
    EXPECT_EQ(term.at(0, l.left).fg, black);
    EXPECT_EQ(term.at(0, 0).ch, U' ');  // the margin
    EXPECT_FALSE(term.cursor);
  }
}

TEST(TerminalPicture, TextRowsStayReadableUnderThePicture) {
  GraphicsScreen g;
  g.set_colour(14, 1);
  g.locate(1, 1);
  g.print("title");
  g.locate(20, 1);
  g.print(ru("Введите число: "));
  g.set_cursor_visible(true);
  MiniTerminal term(80, 25);
  TerminalPicture p(false);
  term.feed(p.frame(g, 80, 25));
  const auto& l = p.layout();
  // The strip ends at the cursor's row (the line being read).
  EXPECT_EQ(l.first_text_row, 20 - l.strip_rows + 1);
  const int row = l.strip_top + l.strip_rows - 1;
  std::u32string shown;
  for (int c = 0; c < 15; ++c) shown += term.at(row, c).ch;
  EXPECT_EQ(shown, U"Введите число: ");
  EXPECT_EQ(term.at(row, 0).fg, nearest_xterm_colour(rgb_of(g, 14)));
  EXPECT_EQ(term.at(row, 0).bg, nearest_xterm_colour(rgb_of(g, 1)));
  EXPECT_TRUE(term.cursor);
  EXPECT_EQ(term.row, row);
  EXPECT_EQ(term.col, 15);

  // Without a cursor the strip ends at the last row holding text.
  g.set_cursor_visible(false);
  g.locate(22, 1);
  g.print("last");
  term.feed(p.frame(g, 80, 25));
  EXPECT_EQ(p.layout().first_text_row, 22 - l.strip_rows + 1);
  EXPECT_EQ(term.at(l.strip_top + l.strip_rows - 1, 0).ch, U'l');
  EXPECT_FALSE(term.cursor);
}

TEST(TerminalPicture, OnlyChangedCellsAreSent) {
  GraphicsScreen g;
  TerminalPicture p(false);
  MiniTerminal term(80, 25);
  term.feed(p.frame(g, 80, 25));
  EXPECT_EQ(p.frame(g, 80, 25), "");
  g.set_pixel(320, 100, 15);
  std::string out = p.frame(g, 80, 25);
  EXPECT_FALSE(out.empty());
  EXPECT_LT(out.size(), 60u);  // one cell, not a screen
  term.feed(out);
  // A new size is drawn in full.
  MiniTerminal wide(100, 30);
  wide.feed(p.frame(g, 100, 30));
  EXPECT_EQ(wide.at(0, p.layout().left).ch, U'▀');
}

}  // namespace
}  // namespace torva
