// One-line text entry that edits at its end only.
#include "ui/input_line.h"

#include <vector>

#include "core/context.h"
#include "pc/console.h"
#include "ui/pasted_text.h"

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

  // A paste's count of '?' after the text, until the next key puts back
  // what it covered.
  std::vector<Cell> covered;
  int notice_at = 0;

  for (;;) {
    t.locate(row, col < kLastColumn ? col : kLastColumn);
    t.set_cursor_visible(true);
    Key k = cx.pc.wait_key();
    for (size_t i = 0; i < covered.size(); ++i)
      t.put_cell(row, notice_at + int(i), covered[i].ch, covered[i].attr);
    covered.clear();
    if (k.extended() && k.scan == scan::kPaste) {
      // The first line of the desktop's text, as if typed.
      PastedText p = paste_from_host(cx);
      const std::string first = p.lines.empty() ? std::string() : p.lines[0];
      for (char ch : first) {
        if (col >= kLastColumn) break;
        work.push_back(ch);
        put(t, row, col, ch);
        ++col;
      }
      if (p.missing > 0) {
        const std::string notice = " (" + missing_notice(p.missing) + ")";
        notice_at = col + 1;
        // On the text screen only, where the cells can be read back.
        for (size_t i = 0; !t.graphics() && i < notice.size() && notice_at + int(i) <= kLastColumn; ++i) {
          covered.push_back(cx.pc.text.read_cell(row, notice_at + int(i)));
          t.put_cell(row, notice_at + int(i), uint8_t(notice[i]), uint8_t(t.attribute() ^ 0x77));
        }
        if (covered.empty()) cx.pc.bell();  // no room: at least a sound
      }
      continue;
    }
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
