// The help file in a full-screen view of 24 lines on its own text page; the
// scroll position survives between calls, the text is read at every call.
#include "files/help_viewer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/context.h"
#include "files/help_text.h"
#include "host/host_files.h"
#include "host/input_bounds.h"
#include "lang/memory.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "ui/input_line.h"
#include "ui/list_picker.h"

namespace torva {

namespace {

constexpr int kWidth = 70;      // characters of a help line
constexpr int kShown = 24;      // lines on one screen
constexpr int kTextColumn = 6;  // first column of the text
constexpr int kMaxLines = 1000;
constexpr uint8_t kTextAttr = 0 | (3 << 4);    // black on cyan
constexpr uint8_t kKeyAttr = 4 | (3 << 4);     // red on cyan
constexpr uint8_t kFoundAttr = 15 | (1 << 4);  // white on blue: the match
// The key line as the viewer always showed it; the search (F7, Alt+F7) and
// the list of sections (F2) are told by the help's own first page.
const char kKeyLine[] = "перемещения: <стрелки>,<PgUp>,<PgDn>,<Home>,<End>;    выход: <Esc>";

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

// The viewer's working state: the text, the top line, the last search.
struct View {
  TextScreen& t;
  std::vector<std::string> lines;
  int& top;
  std::string search;
  HelpMatch found;  // shown in its own colours while on the screen
};

void show_lines(View& v) {
  const std::string blank(size_t(kWidth), ' ');
  for (int r = 1; r <= kShown; ++r) {
    const size_t n = size_t(v.top + r - 1);
    put_text(v.t, r, kTextColumn, n < v.lines.size() ? v.lines[n] : blank, kTextAttr);
    if (v.found.line == int(n))
      put_text(v.t, r, kTextColumn + v.found.col, v.lines[n].substr(size_t(v.found.col), v.search.size()),
               kFoundAttr);
  }
}

// Row 25 as the page was cleared (0 on 3), the key line from column 8.
void show_key_line(TextScreen& t) {
  for (int c = 1; c <= 80; ++c) t.put_cell(25, c, ' ', kTextAttr);
  put_text(t, 25, 8, ru(kKeyLine), kKeyAttr);
}

// Puts line n at the top, or as near it as the end allows.
void go_to(View& v, int n) { v.top = clamp_top(n, int(v.lines.size())); }

// The next match after the last one (from the top line the first time).
void search_next(Context& cx, View& v) {
  if (v.search.empty()) return;
  const int from = v.found.line >= 0 ? v.found.line + 1 : v.top;
  HelpMatch m = find_in_help(v.lines, v.search, from);
  if (m.line < 0) {
    put_text(v.t, 25, 1, ru("  не найдено  "), kKeyAttr);
    cx.pc.bell();
    cx.pc.wait_key();
    show_key_line(v.t);
    return;
  }
  v.found = m;
  go_to(v, m.line);
}

// The prompt on the key line; an empty answer searches for the last text.
void search_with_prompt(Context& cx, View& v) {
  for (int c = 1; c <= 80; ++c) v.t.put_cell(25, c, ' ', kKeyAttr);
  put_text(v.t, 25, 1, ru("Найти: "), kKeyAttr);
  v.t.set_colour(4, 3);
  v.t.locate(25, 8);
  std::string answer;
  input_line(cx, answer);
  v.t.set_cursor_visible(false);
  if (!answer.empty()) {
    v.search = answer;
    v.found = HelpMatch{};
  }
  show_key_line(v.t);
  search_next(cx, v);
}

// The sections in the list picker, opening on the one being read; the
// picker's remembered item is the program's and is given back.
void pick_section(Context& cx, View& v) {
  const std::vector<HelpSection> sections = help_sections(v.lines);
  if (sections.empty()) {
    cx.pc.bell();
    return;
  }
  std::vector<std::string> items;
  int current = 1;
  for (size_t i = 0; i < sections.size(); ++i) {
    items.push_back(" " + sections[i].title + " ");
    if (sections[i].line <= v.top) current = int(i) + 1;
  }
  const int kept = cx.last_pick;
  cx.last_pick = current;
  const int page_size = std::min(int(items.size()), 20);
  const int chosen = pick_from_list(cx, items, int(items.size()), page_size, 2, 8);
  cx.last_pick = kept;
  v.t.set_cursor_visible(false);
  if (chosen >= 1) {
    v.found = HelpMatch{};
    go_to(v, sections[size_t(chosen - 1)].line);
  }
}

}  // namespace

int show_help(Context& cx, const std::string& path, int count, int page, const std::string& topic) {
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
  show_key_line(t);
  View v{t, std::move(lines), cx.help_top, {}, {}};
  int& top = v.top;
  top = clamp_top(top, count);
  if (!topic.empty()) {
    const int at = help_topic_line(v.lines, topic);
    if (at >= 0) {
      const size_t col = cp866_lower(v.lines[size_t(at)]).find(cp866_lower(topic));
      v.search = topic;  // Alt+F7 goes on to its next use
      if (col != std::string::npos) v.found = HelpMatch{at, int(col)};
      go_to(v, at);
    } else {
      cx.pc.bell();
    }
  }
  show_lines(v);

  for (;;) {
    Key k = cx.pc.wait_key();
    if (!k.extended()) {
      if (k.code == keycode::kEsc) break;
      continue;
    }
    switch (k.scan) {
      case scan::kF7: search_with_prompt(cx, v); break;
      case scan::kAltF7: search_next(cx, v); break;
      case scan::kF2: pick_section(cx, v); break;
      case scan::kUp: top -= 1; break;
      case scan::kDown: top += 1; break;
      case scan::kPgUp: top -= kShown; break;
      case scan::kPgDn: top += kShown; break;
      case scan::kHome: top = 0; break;
      case scan::kEnd: top = count - kShown; break;
      default: continue;
    }
    top = clamp_top(top, count);
    show_lines(v);
  }
  t.set_colour(0, 3);
  t.clear();
  return -1;
}

}  // namespace torva
