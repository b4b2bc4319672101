// The screen that text goes to: the text screen's active page, or the 30
// text rows of the graphics screen while the display shows it. The program's
// text commands, the input line and the reports write through it.
#pragma once
#include <cstdint>
#include <string_view>

#include "pc/machine.h"

namespace torva {

class Console {
 public:
  explicit Console(Machine& pc) : pc_(pc), graphics_(pc.mode() == ScreenMode::graphics) {}

  bool graphics() const { return graphics_; }
  int rows() const { return graphics_ ? GraphicsScreen::kRows : TextScreen::kRows; }
  int width() const { return graphics_ ? GraphicsScreen::kCols : pc_.text.width(); }

  void print(std::string_view cp866) { graphics_ ? pc_.graphics.print(cp866) : pc_.text.print(cp866); }
  void newline() { graphics_ ? pc_.graphics.newline() : pc_.text.newline(); }
  void put_cell(int row, int col, uint8_t ch, uint8_t attr) {
    graphics_ ? pc_.graphics.put_cell(row, col, ch, attr) : pc_.text.put_cell(row, col, ch, attr);
  }
  void locate(int row, int col) { graphics_ ? pc_.graphics.locate(row, col) : pc_.text.locate(row, col); }
  int row() const { return graphics_ ? pc_.graphics.row() : pc_.text.row(); }
  int col() const { return graphics_ ? pc_.graphics.col() : pc_.text.col(); }
  void set_cursor_visible(bool v) {
    graphics_ ? pc_.graphics.set_cursor_visible(v) : pc_.text.set_cursor_visible(v);
  }

  void set_colour(int fg, int bg) {
    graphics_ ? pc_.graphics.set_colour(fg, bg) : pc_.text.set_colour(fg, bg);
  }
  void set_foreground(int fg) { graphics_ ? pc_.graphics.set_foreground(fg) : pc_.text.set_foreground(fg); }
  void set_background(int bg) { graphics_ ? pc_.graphics.set_background(bg) : pc_.text.set_background(bg); }
  // The attribute byte of the current colours, as a cell write takes it.
  uint8_t attribute() const {
    return graphics_ ? uint8_t(pc_.graphics.foreground() | pc_.graphics.background() << 4)
                     : pc_.text.attribute();
  }
  // Clears in the current background, cursor to 1,1.
  void clear() { graphics_ ? pc_.graphics.clear_to_background() : pc_.text.clear(); }

 private:
  Machine& pc_;
  bool graphics_;
};

}  // namespace torva
