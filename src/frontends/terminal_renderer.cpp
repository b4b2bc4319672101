#include "frontends/terminal_renderer.h"

#include <string_view>

#include "pc/cp866.h"

namespace torva {
namespace {

// UTF-8 of every CP866 byte, built once.
const std::string& glyph(uint8_t ch) {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) {
      char c = char(b);
      t[b] = cp866_to_utf8(std::string_view(&c, 1));
    }
    return t;
  }();
  return table[ch];
}

// Beyond this many unchanged cells it is cheaper to jump than to rewrite
// them.
constexpr int kMaxRewrite = 4;

}  // namespace

void set_cursor_shown(std::string& out, bool& shown, bool want) {
  if (shown == want) return;
  out += want ? "\x1b[?25h" : "\x1b[?25l";
  shown = want;
}

std::string sgr_of(uint8_t attr) {
  int fg = attr & 15, bg = (attr >> 4) & 7;
  std::string s = "\x1b[0;";
  if (attr & 0x80) s += "5;";
  s += std::to_string((fg < 8 ? 30 : 90) + ansi_of_pc(fg & 7));
  s += ';';
  s += std::to_string(40 + ansi_of_pc(bg));
  s += 'm';
  return s;
}

void TerminalRenderer::move(std::string& out, int row, int col) {
  if (row == at_row_ && col == at_col_) return;
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(col + 1);
  out += 'H';
  at_row_ = row;
  at_col_ = col;
}

void TerminalRenderer::too_small(std::string& out, int cols, int rows) {
  out += "\x1b[0m\x1b[?25l\x1b[2J";
  cursor_shown_ = false;
  attr_ = -1;
  at_row_ = at_col_ = -1;
  valid_ = false;
  message_ = true;
  cols_ = cols;
  rows_ = rows;
  std::string text = "Окно терминала слишком мало для torva: нужно не меньше " + std::to_string(kCols) + "x" +
                     std::to_string(kRows) + ", сейчас " + std::to_string(cols) + "x" + std::to_string(rows) +
                     ". Нажатые клавиши ждут, пока окно не станет больше.";
  // Word-wrapped, since a line longer than the terminal would be cut off;
  // in CP866 a character is a byte.
  size_t width = cols > 0 ? size_t(cols) : 1;
  std::string line;
  int row = 0;
  auto flush = [&] {
    if (row < rows && !line.empty()) {
      move(out, row, 0);
      out += cp866_to_utf8(line);
      at_row_ = at_col_ = -1;
    }
    ++row;
    line.clear();
  };
  const std::string all = ru(text);
  size_t i = 0;
  while (i < all.size()) {
    size_t j = all.find(' ', i);
    if (j == std::string::npos) j = all.size();
    std::string word = all.substr(i, j - i);
    i = j + 1;
    while (word.size() > width) {  // a word wider than the terminal
      if (!line.empty()) flush();
      line = word.substr(0, width);
      word = word.substr(width);
      flush();
    }
    if (!line.empty() && line.size() + 1 + word.size() > width) flush();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) flush();
}

std::string TerminalRenderer::frame(const TextScreen& text, int cols, int rows, bool centre) {
  std::string out;
  if (cols < kCols || rows < kRows) {
    if (!message_ || cols != cols_ || rows != rows_) too_small(out, cols, rows);
    return out;
  }
  int width = text.width();
  int left = area_left(cols, centre), top = area_top(rows, centre);
  bool full = !valid_ || message_ || cols != cols_ || rows != rows_ || width != width_ || left != left_ ||
              top != top_;
  if (full) {
    out += "\x1b[0m\x1b[2J";
    attr_ = -1;
    at_row_ = at_col_ = -1;
    panel_drawn_ = 0;  // cleared with the rest
  }
  cols_ = cols;
  rows_ = rows;
  width_ = width;
  left_ = left;
  top_ = top;
  message_ = false;
  valid_ = true;

  const TextScreen::Page& page = text.page(text.shown_page());
  int x0 = left + screen_offset(width);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < width; ++c) {
      Cell cell = page[r][c];
      if (!full && cell == last_[r][c]) continue;
      set_cursor_shown(out, cursor_shown_, false);  // a cursor flying over the screen would flicker
      // A short run of unchanged cells in the current colours is rewritten
      // rather than jumped over.
      if (at_row_ == top + r && at_col_ >= x0 && at_col_ < x0 + c && x0 + c - at_col_ <= kMaxRewrite) {
        bool same = true;
        for (int k = at_col_ - x0; k < c; ++k) same = same && page[r][k].attr == attr_;
        if (same) {
          for (int k = at_col_ - x0; k < c; ++k) out += glyph(page[r][k].ch);
          at_col_ = x0 + c;
        }
      }
      move(out, top + r, x0 + c);
      if (cell.attr != attr_) {
        out += sgr_of(cell.attr);
        attr_ = cell.attr;
      }
      out += glyph(cell.ch);
      // In the last column the cursor stays put (or waits to wrap).
      at_col_ = x0 + c + 1 < cols ? x0 + c + 1 : -1;
      last_[r][c] = cell;
    }
  }

  place_cursor(out, text);
  return out;
}

void TerminalRenderer::place_cursor(std::string& out, const TextScreen& text) {
  const int x0 = left_ + screen_offset(width_), top = top_;
  const Cursor& cur = text.cursor_of(text.shown_page());
  bool want = cur.visible && cur.row >= 1 && cur.row <= kRows && cur.col >= 1 && cur.col <= width_;
  if (want) {
    move(out, top + cur.row - 1, x0 + cur.col - 1);
    int shape = cur.end - cur.start >= 3 ? 1 : 3;  // blinking block or underline, as the PC's
    if (cursor_shapes_ && shape != shape_) {
      out += "\x1b[" + std::to_string(shape) + " q";
      shape_ = shape;
    }
  }
  set_cursor_shown(out, cursor_shown_, want);
}

std::string plain_rows(const TextScreen& text) {
  const TextScreen::Page& page = text.page(text.shown_page());
  std::string out;
  size_t kept = 0;  // length of out up to the last non-empty row
  for (int r = 0; r < TextScreen::kRows; ++r) {
    std::string line;
    size_t used = 0;
    for (int c = 0; c < text.width(); ++c) {
      line += glyph(page[r][c].ch);
      if (page[r][c].ch != ' ' && page[r][c].ch != 0) used = line.size();
    }
    if (!used && out.empty()) continue;  // the screen started blank: nothing above was ours
    line.resize(used);
    out += line;
    out += '\n';
    if (used) kept = out.size();
  }
  out.resize(kept);
  return out;
}

}  // namespace torva

namespace torva {

std::string TerminalRenderer::watch_panel(const WatchPanel& w, const TextScreen& text, int cols, int rows,
                                          bool centre) {
  std::string out;
  if (!valid_ || panel_drawn_ == w.generation + 1) return out;
  panel_drawn_ = w.generation + 1;
  const int left = area_left(cols, centre) + kCols + kPanelGap, top = area_top(rows, centre);
  const std::vector<std::string> lines = w.rows();
  set_cursor_shown(out, cursor_shown_, false);
  constexpr uint8_t kPanelAttr = 0x30;  // black on cyan, as the help
  out += sgr_of(kPanelAttr);
  attr_ = kPanelAttr;
  for (int r = 0; r < kRows; ++r) {
    std::string row = size_t(r) < lines.size() ? lines[size_t(r)] : std::string();
    row.resize(size_t(WatchPanel::kWidth), ' ');
    move(out, top + r, left);
    out += cp866_to_utf8(row);
    at_row_ = at_col_ = -1;  // glyph widths are the terminal's to decide
  }
  place_cursor(out, text);
  return out;
}

}  // namespace torva
