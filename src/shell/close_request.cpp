/*
 * Handles the user's request to close the session. With nothing at stake it goes straight to
 * exit_program; otherwise it saves the bottom row of the shown screen, asks there whether to save,
 * and waits for F2, F10 or Esc. The two Covered classes offer the same width, ask and restore, one
 * for text and one for graphics, so a single template runs the dialogue on both.
 */
#include "shell/close_request.h"

#include <array>
#include <string>
#include <vector>

#include "core/context.h"
#include "pc/cp866.h"
#include "shell/session_exit.h"

namespace torva {
namespace {

constexpr uint8_t kPromptAttr = 0x31;  // 1 on 3, as the system's prompts

// The bottom row of the text page shown: what the question covers, put
// back when the user goes on working.
class CoveredTextRow {
 public:
  explicit CoveredTextRow(TextScreen& t)
      : t_(t), active_(t.active_page()), fg_(t.foreground()), bg_(t.background()) {
    // Cells are read and written on the active page, so the shown page is made active for as long
    // as the question stands. The program's own page and colours were saved in the initialisers
    // above.
    t.set_active_page(t.shown_page());
    // Read after the switch, to get the cursor of the shown page and not that of the program's
    // page.
    cursor_ = t.cursor();
    for (int c = 1; c <= t.width(); ++c) row_[size_t(c - 1)] = t.read_cell(TextScreen::kRows, c);
  }
  int width() const { return t_.width(); }
  void ask(const std::string& text) {
    for (int c = 1; c <= t_.width(); ++c)
      t_.put_cell(TextScreen::kRows, c, uint8_t(text[size_t(c - 1)]), kPromptAttr);
    t_.set_cursor_visible(false);
  }
  void restore() {
    for (int c = 1; c <= t_.width(); ++c) {
      const Cell cell = row_[size_t(c - 1)];
      t_.put_cell(TextScreen::kRows, c, cell.ch, cell.attr);
    }
    // The cursor goes back while the shown page is still active; after the next page switch these
    // calls would act on the program's page.
    t_.locate(cursor_.row, cursor_.col);
    t_.set_cursor_visible(cursor_.visible);
    t_.set_active_page(active_);
    t_.set_colour(fg_, bg_);
  }

 private:
  TextScreen& t_;
  int active_, fg_, bg_;
  Cursor cursor_;
  std::array<Cell, TextScreen::kMaxCols> row_{};
};

// The same on the graphics screen, where the bottom text row is pixels.
class CoveredGraphicsRow {
 public:
  static constexpr int kTop = (GraphicsScreen::kRows - 1) * 16;
  explicit CoveredGraphicsRow(GraphicsScreen& g) : g_(g), fg_(g.foreground()), bg_(g.background()) {
    cursor_ = g.cursor();
    // Both the cells and the pixels are saved, because drawing in that row need not match any
    // character.
    for (int c = 1; c <= GraphicsScreen::kCols; ++c) cells_[size_t(c - 1)] = g.cell(GraphicsScreen::kRows, c);
    for (int y = kTop; y < GraphicsScreen::kHeight; ++y)
      pixels_.insert(pixels_.end(), g.row_pixels(y), g.row_pixels(y) + GraphicsScreen::kWidth);
  }
  int width() const { return GraphicsScreen::kCols; }
  void ask(const std::string& text) {
    for (int c = 1; c <= GraphicsScreen::kCols; ++c)
      g_.put_cell(GraphicsScreen::kRows, c, uint8_t(text[size_t(c - 1)]), kPromptAttr);
    g_.set_cursor_visible(false);
  }
  void restore() {
    for (int c = 1; c <= GraphicsScreen::kCols; ++c) {
      const Cell cell = cells_[size_t(c - 1)];
      g_.put_cell(GraphicsScreen::kRows, c, cell.ch, cell.attr);
    }
    size_t i = 0;
    // Pixels go back after the cells, since putting a cell paints its glyph over them. The loops
    // run in the order the constructor saved them, so i stays in step.
    for (int y = kTop; y < GraphicsScreen::kHeight; ++y)
      for (int x = 0; x < GraphicsScreen::kWidth; ++x) g_.set_pixel(x, y, pixels_[i++]);
    g_.locate(cursor_.row, cursor_.col);
    g_.set_cursor_visible(cursor_.visible);
    g_.set_colour(fg_, bg_);
  }

 private:
  GraphicsScreen& g_;
  int fg_, bg_;
  Cursor cursor_;
  std::array<Cell, GraphicsScreen::kCols> cells_{};
  std::vector<uint8_t> pixels_;
};

// Covered must already have saved its row when this is called, and restore runs only on the way
// out through Esc.
template <class Covered>
void ask(Context& cx, Covered& covered) {
  const char* question = covered.width() == 40 ? "Сохранить? F2-да F10-нет Esc-отмена"
                                               : "Программа изменена. F2 - записать, F10 - выйти без записи, "
                                                 "Esc - вернуться";
  std::string row = ru(question);
  // Done after the conversion to CP866, where a character is one byte, so the row is exactly as
  // wide as the screen; the ask methods index it up to that width.
  row.resize(size_t(covered.width()), ' ');
  covered.ask(row);
  cx.pc.bell();
  // Keys other than the three named are swallowed and the question stays.
  for (;;) {
    const Key k = cx.pc.wait_key();
    if (k == Key::ext(scan::kF2)) {
      cx.sh.modified = -1;  // the exit offers the save dialog until it is saved or declined
      exit_program(cx);
    }
    if (k == Key::ext(scan::kF10)) {
      cx.sh.modified = 0;
      exit_program(cx);
    }
    if (k == Key::ch(keycode::kEsc)) break;
  }
  covered.restore();
}

}  // namespace

void answer_close_request(Context& cx) {
  // A negative `modified` or an open editor leads to the question.
  if (cx.sh.modified >= 0 && !cx.sh.editing) exit_program(cx);
  if (cx.pc.mode() == ScreenMode::graphics) {
    CoveredGraphicsRow covered(cx.pc.graphics);
    ask(cx, covered);
  } else {
    CoveredTextRow covered(cx.pc.text);
    ask(cx, covered);
  }
}

void install_close_handler(Context& cx) {
  // The handler holds a reference to cx, which must live as long as the handler can be called.
  cx.pc.set_close_handler([&cx] { answer_close_request(cx); });
}

}  // namespace torva
