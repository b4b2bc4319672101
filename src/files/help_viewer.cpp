// The help file in a full-screen view of 24 lines on its own text page; the
// scroll position survives between calls, the text is read at every call.
#include "files/help_viewer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/context.h"
#include "host/host_files.h"
#include "host/input_bounds.h"
#include "lang/memory.h"
#include "pc/cp866.h"
#include "pc/fault.h"

namespace torva {

namespace {

constexpr int kWidth = 70;      // characters of a help line
constexpr int kShown = 24;      // lines on one screen
constexpr int kTextColumn = 6;  // first column of the text
constexpr int kMaxLines = 1000;
constexpr uint8_t kTextAttr = 0 | (3 << 4);  // black on cyan
constexpr uint8_t kKeyAttr = 4 | (3 << 4);   // red on cyan

// Cell by cell, so nothing ever scrolls, not even on the bottom row.
void put_text(TextScreen& t, int row, int col, const std::string& s, uint8_t attr) {
  for (size_t i = 0; i < s.size() && col + int(i) <= t.width(); ++i)
    t.put_cell(row, col + int(i), uint8_t(s[i]), attr);
}

// Shows a message in the middle of the page and waits for any key.
int message(Context& cx, std::string_view utf8, int status) {
  TextScreen& t = cx.pc.text;
  t.set_cursor_visible(false);
  t.set_colour(4, 3);
  put_text(t, 11, 22, ru(utf8), kKeyAttr);
  cx.pc.bell();
  cx.pc.wait_key();
  return status;
}

enum class Read { kOk, kMissing, kBad };

// The first `count` lines, each padded to 70 characters. A line ends at CR
// (an LF right after it belongs to the line end), so the lines are exactly
// what the start-up count of CR bytes promised.
Read read_lines(const std::string& path, int count, std::vector<std::string>& lines) {
  std::string bytes;
  try {
    bytes = read_whole_file(path, bounds::kHelpFileBytes);
  } catch (const Fault&) {
    return Read::kMissing;  // gone since start-up, or unreadable
  }
  size_t pos = 0;
  lines.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    if (pos >= bytes.size()) return Read::kBad;  // shorter than its count
    size_t end = bytes.find('\r', pos);
    if (end == std::string::npos) end = bytes.size();
    if (end - pos > size_t(kWidth)) return Read::kBad;
    std::string line = bytes.substr(pos, end - pos);
    line.resize(size_t(kWidth), ' ');
    lines.push_back(std::move(line));
    pos = end + 1;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
  return Read::kOk;
}

// A short help file keeps the top at 0 rather than going negative.
int clamp_top(int top, int count) {
  top = std::min(top, count - kShown);
  return std::max(top, 0);
}

void show_lines(TextScreen& t, const std::vector<std::string>& lines, int top) {
  const std::string blank(size_t(kWidth), ' ');
  for (int r = 1; r <= kShown; ++r) {
    const size_t n = size_t(top + r - 1);
    put_text(t, r, kTextColumn, n < lines.size() ? lines[n] : blank, kTextAttr);
  }
}

}  // namespace

int show_help(Context& cx, const std::string& path, int count, int page) {
  if (count < 0 || count > kMaxLines) return 1;
  if (page < 0 || page > 3) return 2;

  TextScreen& t = cx.pc.text;
  cx.pc.show_text(80);  // no-op (and no clearing of other pages) when already 80
  t.set_active_page(page);
  t.set_shown_page(page);
  t.set_colour(0, 3);
  t.clear();

  if (path.empty() || count == 0) return message(cx, "ФАЙЛ ПОМОЩИ НЕ НАЙДЕН ИЛИ ПОВРЕЖДЕН", 0);
  if (long(count) * kWidth + 66000 > free_memory(cx)) return message(cx, "НЕТ НУЖНОЙ ПАМЯТИ", 0);

  std::vector<std::string> lines;
  switch (read_lines(path, count, lines)) {
    case Read::kMissing: return message(cx, "ФАЙЛ ПОМОЩИ НЕ НАЙДЕН ИЛИ ПОВРЕЖДЕН", 0);
    case Read::kBad: return message(cx, "ОШИБКА В ФАЙЛЕ ПОМОЩИ", 3);
    case Read::kOk: break;
  }

  t.set_cursor_visible(false);
  put_text(t, 25, 8, ru("перемещения: <стрелки>,<PgUp>,<PgDn>,<Home>,<End>;    выход: <Esc>"), kKeyAttr);
  int& top = cx.help_top;
  top = clamp_top(top, count);
  show_lines(t, lines, top);

  for (;;) {
    Key k = cx.pc.wait_key();
    if (!k.extended()) {
      if (k.code == keycode::kEsc) break;
      continue;
    }
    switch (k.scan) {
      case scan::kUp: top -= 1; break;
      case scan::kDown: top += 1; break;
      case scan::kPgUp: top -= kShown; break;
      case scan::kPgDn: top += kShown; break;
      case scan::kHome: top = 0; break;
      case scan::kEnd: top = count - kShown; break;
      default: continue;
    }
    top = clamp_top(top, count);
    show_lines(t, lines, top);
  }
  t.set_colour(0, 3);
  t.clear();
  return -1;
}

}  // namespace torva
