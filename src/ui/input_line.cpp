// One-line text entry that edits at its end only.
#include "ui/input_line.h"

#include "core/context.h"
#include "pc/console.h"

namespace torva {

namespace {
constexpr int kLastColumn = 80;

// Writes one cell of the field in the current colours; cells beyond the
// right edge (only reachable with a very long initial text) are dropped.
void put(Console& t, int row, int col, char ch) {
  if (col >= 1 && col <= kLastColumn) t.put_cell(row, col, uint8_t(ch), t.attribute());
}
}  // namespace

void input_line(Context& cx, std::string& text) {
  Console t(cx.pc);
  const int row = t.row();
  const int start = t.col();
  std::string work = text;
  for (size_t i = 0; i < work.size(); ++i) put(t, row, start + int(i), work[i]);
  int col = start + int(work.size());

  for (;;) {
    t.locate(row, col < kLastColumn ? col : kLastColumn);
    t.set_cursor_visible(true);
    Key k = cx.pc.wait_key();
    if (k.extended()) continue;  // arrows, function keys and the like do nothing
    const uint8_t c = k.code;
    if (c == 13) break;
    if (c == 27) {
      for (size_t i = 0; i < work.size(); ++i) put(t, row, start + int(i), ' ');
      work.clear();
      col = start;
    }
    if (c == 8 && !work.empty()) {
      work.pop_back();
      --col;
      put(t, row, col, ' ');
    }
    if (c >= 32 && col < kLastColumn) {
      work.push_back(char(c));
      put(t, row, col, char(c));
      ++col;
    }
  }
  text = work;
}

}  // namespace torva
