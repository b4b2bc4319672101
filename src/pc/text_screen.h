// The colour text screen of the virtual PC: 80x25 or 40x25 cells, four pages
// that keep their contents while another is shown, a cursor per page.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace torva {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;  // bits 0-3 foreground, 4-6 background, 7 blink
  friend bool operator==(Cell a, Cell b) { return a.ch == b.ch && a.attr == b.attr; }
};

struct Cursor {
  int row = 1, col = 1;  // 1-based
  bool visible = false;
  int start = 6, end = 7;  // scan lines: 6..7 underline, 0..7 block
};

class TextScreen {
 public:
  static constexpr int kRows = 25, kMaxCols = 80, kPages = 4;
  using Page = std::array<std::array<Cell, kMaxCols>, kRows>;

  TextScreen();

  // 80 or 40 columns. A change of width clears every page, as a mode set does.
  void set_width(int columns);
  int width() const { return width_; }
  // A mode set: every page cleared, cursors home, page 0 shown and written,
  // colours 7 on 0, whatever the width was.
  void reset(int columns);

  void set_active_page(int page);  // the page written
  void set_shown_page(int page);   // the page displayed
  int active_page() const { return active_; }
  int shown_page() const { return shown_; }

  // Foreground 0..15, plus 16 for blinking; background 0..7.
  void set_colour(int fg, int bg);
  void set_foreground(int fg);
  void set_background(int bg);
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  uint8_t attribute() const;
  static uint8_t make_attribute(int fg, int bg);

  // Clears the active page in the current colours; cursor to 1,1.
  void clear();

  // Cursor of the active page. locate raises fault 5 outside the screen.
  void locate(int row, int col);
  int row() const { return cursor().row; }
  int col() const { return cursor().col; }
  void set_cursor_visible(bool visible);
  void set_cursor_shape(int start, int end);
  const Cursor& cursor() const { return cursors_[active_]; }
  const Cursor& cursor_of(int page) const { return cursors_[page]; }

  // Teletype output at the cursor: wraps after the last column, scrolls at
  // the bottom row. CR, LF, BS and BEL act as on the PC console.
  void print(std::string_view cp866);
  void put_char(uint8_t ch);
  // Cursor to column 1 of the next row, scrolling at the bottom.
  void newline();

  // One cell of the active page, no scrolling and no cursor movement.
  void put_cell(int row, int col, uint8_t ch, uint8_t attr);
  Cell read_cell(int row, int col) const;
  Cell cell(int page, int row, int col) const { return pages_[page][row - 1][col - 1]; }
  const Page& page(int n) const { return pages_[n]; }

  // Rises on every change of what the shown page looks like; frontends
  // compare it to decide whether to redraw.
  uint64_t generation() const { return generation_; }
  // Called when the bell byte is printed.
  void set_bell_handler(void (*handler)(void*), void* ctx) {
    bell_ = handler;
    bell_ctx_ = ctx;
  }
  // Called before rows of a page are lost: its top row as it scrolls off,
  // all of them as the page is cleared (a run's transcript keeps them).
  using RowsLeaving = void (*)(void* ctx, const TextScreen& t, int page, int rows);
  void set_rows_leaving_handler(RowsLeaving handler, void* ctx) {
    leaving_ = handler;
    leaving_ctx_ = ctx;
  }

 private:
  Cursor& cursor_mut() { return cursors_[active_]; }
  void scroll_up();
  void touch(int page) {
    if (page == shown_) ++generation_;
  }

  std::array<Page, kPages> pages_{};
  std::array<Cursor, kPages> cursors_{};
  int width_ = 80;
  int active_ = 0, shown_ = 0;
  int fg_ = 7, bg_ = 0;
  uint64_t generation_ = 1;
  void (*bell_)(void*) = nullptr;
  void* bell_ctx_ = nullptr;
  RowsLeaving leaving_ = nullptr;
  void* leaving_ctx_ = nullptr;
  void leaving(int page, int rows) const {
    if (leaving_) leaving_(leaving_ctx_, *this, page, rows);
  }
};

}  // namespace torva
