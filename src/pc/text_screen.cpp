/*
 * Turns printed bytes and direct cell writes into four pages that share one width and one pair of
 * colours. Writes go to the active page, and touch raises the generation only if that page is also
 * shown. Rows about to be scrolled off or cleared are first reported through leaving, while still
 * intact.
 */
#include "pc/text_screen.h"

#include "pc/fault.h"

namespace torva {

TextScreen::TextScreen() {
  for (auto& p : pages_)
    for (auto& r : p) r.fill(Cell{});
}

void TextScreen::set_width(int columns) {
  int w = columns == 40 ? 40 : 80;
  if (w == width_) return;
  // Called before width_ changes, so the handler still sees the old width and text. Only the
  // active page is reported, though all four are cleared.
  leaving(active_, kRows);
  width_ = w;
  for (auto& p : pages_)
    for (auto& r : p) r.fill(Cell{' ', 0x07});
  for (auto& c : cursors_) c = Cursor{};
  ++generation_;
}

void TextScreen::reset(int columns) {
  leaving(active_, kRows);
  width_ = columns == 40 ? 40 : 80;
  for (auto& p : pages_)
    for (auto& r : p) r.fill(Cell{' ', 0x07});
  for (auto& c : cursors_) c = Cursor{};
  active_ = shown_ = 0;
  fg_ = 7;
  bg_ = 0;
  ++generation_;
}

void TextScreen::set_active_page(int page) {
  if (page < 0 || page >= kPages) raise_fault(fault::kIllegalCall);
  active_ = page;
}

void TextScreen::set_shown_page(int page) {
  if (page < 0 || page >= kPages) raise_fault(fault::kIllegalCall);
  if (shown_ != page) ++generation_;
  shown_ = page;
}

uint8_t TextScreen::make_attribute(int fg, int bg) {
  // Foreground 20 on background 1 gives 4 | 0x10 | 0x80 = 0x94: the 16 becomes the blink bit.
  return uint8_t((fg & 15) | ((bg & 7) << 4) | ((fg & 16) ? 0x80 : 0));
}

uint8_t TextScreen::attribute() const { return make_attribute(fg_, bg_); }

void TextScreen::set_colour(int fg, int bg) {
  set_foreground(fg);
  set_background(bg);
}

void TextScreen::set_foreground(int fg) {
  if (fg < 0 || fg > 31) raise_fault(fault::kIllegalCall);
  fg_ = fg;
}

void TextScreen::set_background(int bg) {
  if (bg < 0 || bg > 15) raise_fault(fault::kIllegalCall);
  // 8..15 are accepted but lose their high bit: 12 is stored as 4.
  bg_ = bg & 7;
}

void TextScreen::clear() {
  Cell blank{' ', attribute()};
  leaving(active_, kRows);
  for (auto& r : pages_[active_]) r.fill(blank);
  cursor_mut().row = 1;
  cursor_mut().col = 1;
  touch(active_);
}

void TextScreen::locate(int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > width_) raise_fault(fault::kIllegalCall);
  cursor_mut().row = row;
  cursor_mut().col = col;
  touch(active_);
}

void TextScreen::set_cursor_visible(bool visible) {
  cursor_mut().visible = visible;
  touch(active_);
}

void TextScreen::set_cursor_shape(int start, int end) {
  cursor_mut().start = start;
  cursor_mut().end = end;
  touch(active_);
}

void TextScreen::scroll_up() {
  auto& p = pages_[active_];
  leaving(active_, 1);
  // Goes from top to bottom, so each row is read before it is overwritten. The new bottom row
  // takes the current colours.
  for (int r = 0; r + 1 < kRows; ++r) p[r] = p[r + 1];
  p[kRows - 1].fill(Cell{' ', attribute()});
  touch(active_);
}

void TextScreen::newline() {
  Cursor& c = cursor_mut();
  c.col = 1;
  if (c.row >= kRows) scroll_up();
  else ++c.row;
  touch(active_);
}

void TextScreen::put_char(uint8_t ch) {
  Cursor& c = cursor_mut();
  switch (ch) {
    case 7:
      if (bell_) bell_(bell_ctx_);
      return;
    case 8:
      if (c.col > 1) --c.col;
      touch(active_);
      return;
    case 10:
      if (c.row >= kRows) scroll_up();
      else ++c.row;
      touch(active_);
      return;
    case 13:
      c.col = 1;
      touch(active_);
      return;
    default: break;
  }
  pages_[active_][c.row - 1][c.col - 1] = Cell{ch, attribute()};
  // The wrap happens at once, not at the next character: a byte written at row 25, column 80
  // scrolls the page and leaves the cursor at 25,1.
  if (c.col >= width_) newline();
  else ++c.col;
  touch(active_);
}

void TextScreen::print(std::string_view text) {
  for (unsigned char ch : text) put_char(ch);
}

void TextScreen::put_cell(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kRows || col < 1 || col > width_) raise_fault(fault::kIllegalCall);
  // Control bytes such as 7 or 13 are stored like any character here, and attr is used as given,
  // whatever the current colours.
  pages_[active_][row - 1][col - 1] = Cell{ch, attr};
  touch(active_);
}

Cell TextScreen::read_cell(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > width_) raise_fault(fault::kIllegalCall);
  return pages_[active_][row - 1][col - 1];
}

}  // namespace torva
