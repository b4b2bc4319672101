// What the editor draws: title, status row, the page of 20 lines with its
// labels and frame, and the three rows of key help.
#include <string>

#include "core/context.h"
#include "editor/editor_state.h"
#include "lang/numbers.h"
#include "pc/cp866.h"

namespace torva::editor {

namespace {
constexpr int kColumns = 80;

const char* const kHelpRows[3] = {
    "  <BkSp>, <Tab>, <Del>, <Home>, <End>, <PgUp>, <PgDn>, стрелки  -  стандартные  ",
    "<F1>-помощь  <F7>-поиск  <Alt><F7>-повтор.  <F8>-время  <F9>-кальк.  <F10>-выход",
    "строка: ^Y -удалить, ^V -вставить, ^C -запомнить, ^P -копировать, <Enter>-след. ",
};

// The last three digits of a line number, right-aligned: line 1000 is "000".
std::string label(int number) {
  std::string digits = std::to_string(number);
  if (digits.size() > 3) digits = digits.substr(digits.size() - 3);
  return std::string(3 - digits.size(), ' ') + digits;
}
}  // namespace

const std::string& State::line() const { return cx.sh.program[line_number()]; }
void State::set_line(std::string text) { cx.edit_history.set(cx.sh.program, line_number(), std::move(text)); }

void put_text(Context& cx, int row, int col, const std::string& cp866, uint8_t attr) {
  for (size_t i = 0; i < cp866.size() && col + int(i) <= kColumns; ++i)
    cx.pc.text.put_cell(row, col + int(i), uint8_t(cp866[i]), attr);
}

void fill(Context& cx, int row, int from, int to, uint8_t attr) {
  for (int c = from; c <= to; ++c) cx.pc.text.put_cell(row, c, ' ', attr);
}

void draw_title(const State& s) {
  fill(s.cx, 1, 1, kColumns, kFrameAttr);
  put_text(s.cx, 1, 1, s.title, kFrameAttr);
}

void draw_help_rows(Context& cx) {
  for (int i = 0; i < 3; ++i) {
    fill(cx, 23 + i, 1, kColumns, kHelpAttr);
    put_text(cx, 23 + i, 1, ru(kHelpRows[i]), kHelpAttr);
  }
}

void draw_page(State& s) {
  if (s.page < 0) {
    s.page = 0;
    return;
  }
  if (s.page > kPages - 1) {
    s.page = kPages - 1;
    return;
  }
  for (int r = 1; r <= kPageRows; ++r) {
    const int screen_row = r + 2;
    std::string left = label(s.page * kPageRows + r);
    left += char(kBar);
    put_text(s.cx, screen_row, 1, left, kFrameAttr);
    fill(s.cx, screen_row, kTextColumn, kTextColumn + kWidth - 1, kTextAttr);
    s.cx.pc.text.put_cell(screen_row, kColumns, kBar, kFrameAttr);
  }
  for (int r = 1; r <= kPageRows; ++r) {
    const int number = s.page * kPageRows + r;
    put_text(s.cx, r + 2, kTextColumn, s.cx.sh.program[number], number == s.marked ? kMarkedAttr : kTextAttr);
  }
}

// An edited line is drawn plainly: a marked line loses its inverse colours
// until the next page draw.
void draw_current_line(State& s) {
  const int screen_row = s.row + 2;
  fill(s.cx, screen_row, kTextColumn, kTextColumn + kWidth - 1, kTextAttr);
  put_text(s.cx, screen_row, kTextColumn, s.line(), kTextAttr);
}

void draw_status(State& s, long free_bytes) {
  put_text(s.cx, 2, 2, ru("свободно") + print_form(float(free_bytes)) + ru("байт"), kFrameAttr);
  put_text(s.cx, 2, 32, ru("столбец") + print_form(float(s.col)), kFrameAttr);
}

// The code of what the cursor stands on, read back from the screen: blank
// cells give 32, the place after a full line is the frame and gives 179.
void draw_char_code(State& s) {
  const Cell under = s.cx.pc.text.read_cell(s.row + 2, s.col + 4);
  put_text(s.cx, 2, 52, ru("код символа") + print_form(float(under.ch)), kFrameAttr);
}

}  // namespace torva::editor
