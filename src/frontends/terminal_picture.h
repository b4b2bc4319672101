// The graphics screen in a terminal: the picture scaled to fit in
// half-block cells (two pixels a cell, the upper one the foreground), in
// true colour or the nearest of the 256 xterm colours, and under it a strip
// of the screen's text rows as text, so that what a program prints and the
// line `vvod` reads stay readable. Only cells that changed are sent.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/graphics_screen.h"

namespace torva {

// The xterm colour (16..255: the 6x6x6 cube and the greys) nearest to rgb.
int nearest_xterm_colour(uint32_t rgb);

// Whether COLORTERM says the terminal takes 24-bit colour.
bool terminal_has_true_colour();

class TerminalPicture {
 public:
  explicit TerminalPicture(bool true_colour) : true_colour_(true_colour) {}

  // The bytes that turn what the terminal shows into `g` for a terminal of
  // cols x rows. Empty when nothing changed.
  std::string frame(const GraphicsScreen& g, int cols, int rows);
  // The terminal's contents are no longer known: the next frame is full.
  void invalidate() { valid_ = false; }

  // Where things stand (0-based terminal cells), after a frame.
  struct Layout {
    int left = 0, width = 0, height = 0;  // the picture: width cells, height rows
    int strip_top = 0, strip_rows = 0;    // the text rows under it
    int first_text_row = 1;               // the screen's text row shown first in the strip
  };
  const Layout& layout() const { return layout_; }
  // Rows of text the strip holds in a terminal `rows` high.
  static int strip_rows(int rows);

 private:
  struct Shown {
    uint32_t fg = 0, bg = 0;  // colours as sent (rgb, or xterm number)
    uint32_t ch = 0;          // code point; 0 unknown
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  void plan(const GraphicsScreen& g, int cols, int rows);
  void put(std::string& out, int row, int col, const Shown& s);
  void colour(std::string& out, bool fg, uint32_t c);
  uint32_t encode(uint32_t rgb) const;

  bool true_colour_;
  bool valid_ = false;
  int cols_ = 0, rows_ = 0;
  Layout layout_;
  std::vector<Shown> shown_;       // cols_ x rows_
  std::vector<uint32_t> scaled_;   // picture pixels, width x 2*height, rgb
  int at_row_ = -1, at_col_ = -1;  // where the terminal's cursor is
  int64_t fg_ = -1, bg_ = -1;      // colours last selected
  bool cursor_shown_ = true;
};

}  // namespace torva
