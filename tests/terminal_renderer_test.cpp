/*
 * Checks the escape sequences that draw a TextScreen by replaying them in Vt, a small terminal
 * model, and comparing its grid with the shown page. The renderer remembers what it sent and later
 * frames carry just the differences, so a test has to apply every non-empty frame, in order, to
 * the same Vt. A change of terminal size or screen width, or a call of invalidate, starts a full
 * redraw. Write counts and flags in Vt show how much was really sent.
 */
#include "frontends/terminal_renderer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pc/cp866.h"

namespace torva {
namespace {

// SGR foreground code of each PC colour, written out independently of the
// renderer's bit arithmetic.
constexpr int kFg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
// Eight entries are enough, as the top bit of an attribute is blink and not a brighter background.
// PC colours keep blue in the lowest bit where SGR keeps red, so PC 1 is 44 and PC 4 is 41.
constexpr int kBg[8] = {40, 44, 42, 46, 41, 45, 43, 47};

// A small terminal that understands exactly what the renderer may send
// (and flags anything else), so frames can be checked by their effect.
class Vt {
 public:
  // The defaults 39 and 49 are in neither colour table, so a cell drawn before any colour was set
  // fails the comparison. The glyph is a string because one character may take several UTF-8
  // bytes.
  struct Cell {
    std::string glyph = " ";
    int fg = 39, bg = 49;
    bool blink = false;
    bool written = false;
  };

  Vt(int cols, int rows) : cols_(cols), rows_(rows), grid_(size_t(cols * rows)) {}

  // Cursor, colours and grid carry over from one call to the next. A failed ASSERT in put or csi
  // leaves just that function, so the loop here goes on with the following bytes.
  void apply(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
      unsigned char b = s[i];
      if (b == 0x1b) {
        ASSERT_LT(i + 1, s.size());
        ASSERT_EQ(s[i + 1], '[') << "unexpected escape at " << i;
        size_t j = i + 2;
        // Collects everything up to the final byte, 0x40 to 0x7e: "\x1b[0;30;40m" gives the
        // parameters "0;30;40" and the final m.
        std::string params;
        while (j < s.size() && (uint8_t(s[j]) < 0x40 || uint8_t(s[j]) > 0x7e)) params += s[j++];
        ASSERT_LT(j, s.size()) << "unfinished sequence";
        csi(params, s[j]);
        i = j + 1;
        continue;
      }
      ASSERT_GE(b, 0x20) << "control byte " << int(b) << " in the output";
      // The lead byte alone tells the length: ╔ starts with 0xE2, so three bytes go into one cell.
      size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      put(s.substr(i, len));
      i += len;
    }
  }

  const Cell& at(int row, int col) const { return grid_[size_t(row * cols_ + col)]; }
  int written() const { return written_; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  bool cursor_visible() const { return visible_; }
  int shape() const { return shape_; }
  std::string row_text(int row) const {
    std::string s;
    for (int c = 0; c < cols_; ++c) s += at(row, c).glyph;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Glyphs and colours stay, so the next frame is still laid over the old picture and just its own
  // writes are counted.
  void reset_counts() {
    written_ = 0;
    for (Cell& c : grid_) c.written = false;
  }

 private:
  void put(const std::string& g) {
    ASSERT_TRUE(row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_) << "write off screen";
    Cell& c = grid_[size_t(row_ * cols_ + col_)];
    c = Cell{g, fg_, bg_, blink_, true};
    ++written_;
    if (col_ < cols_ - 1) ++col_;  // no autowrap
  }

  // The added semicolon closes the last number, and an empty parameter counts as 0: "0;30" gives 0
  // and 30, and an empty string gives a single 0, which for SGR is a reset.
  static std::vector<int> nums(const std::string& p) {
    std::vector<int> v;
    std::string cur;
    for (char c : p + ";") {
      if (c == ';') {
        v.push_back(cur.empty() ? 0 : std::stoi(cur));
        cur.clear();
      } else {
        cur += c;
      }
    }
    return v;
  }

  void csi(const std::string& p, char final) {
    if (final == 'H') {
      std::vector<int> n = nums(p);
      ASSERT_EQ(n.size(), 2u);
      row_ = n[0] - 1;
      col_ = n[1] - 1;
    } else if (final == 'J') {
      ASSERT_EQ(p, "2");
      // Clearing takes the current colours but marks the cells unwritten, so tests can tell a
      // blank left by a clear from a blank that was sent.
      for (Cell& c : grid_) c = Cell{" ", fg_, bg_, blink_, false};
    } else if (final == 'm') {
      // Numbers apply from left to right, so the 0 in "0;5;93;41" drops the old state before
      // blink, yellow and red are set.
      for (int n : nums(p)) {
        if (n == 0) {
          fg_ = 39;
          bg_ = 49;
          blink_ = false;
        } else if (n == 5) blink_ = true;
        else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) fg_ = n;
        else if (n >= 40 && n <= 47) bg_ = n;
        else ADD_FAILURE() << "SGR " << n;
      }
    } else if ((final == 'h' || final == 'l') && p == "?25") {
      visible_ = final == 'h';
    } else if (final == 'q' && (p == "1 " || p == "3 ")) {
      shape_ = p[0] - '0';
    } else {
      ADD_FAILURE() << "sequence " << p << final;
    }
  }

  int cols_, rows_;
  std::vector<Cell> grid_;
  int row_ = 0, col_ = 0;
  int fg_ = 39, bg_ = 49;
  bool blink_ = false;
  // Starts visible like a real terminal, so a renderer that sent nothing about a hidden cursor
  // would be caught.
  bool visible_ = true;
  int shape_ = 0;
  int written_ = 0;
};

// Every cell of the shown page appears at its place with its colours.
void expect_shows(const Vt& vt, const TextScreen& text, int top, int left) {
  const auto& page = text.page(text.shown_page());
  // A 40-column screen sits in the middle of the 80-column area, with 20 columns free on either
  // side.
  int x0 = left + (text.width() == 40 ? 20 : 0);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < text.width(); ++c) {
      const Vt::Cell& got = vt.at(top + r, x0 + c);
      Cell want = page[r][c];
      char ch = char(want.ch);
      ASSERT_EQ(got.glyph, cp866_to_utf8(std::string_view(&ch, 1))) << r << "," << c;
      // Attribute 0x8C, for example, wants foreground 12, which is 91, background 0, which is 40,
      // and blink. ASSERT stops at the first wrong cell instead of reporting up to 2000.
      ASSERT_EQ(got.fg, kFg[want.attr & 15]) << r << "," << c;
      ASSERT_EQ(got.bg, kBg[(want.attr >> 4) & 7]) << r << "," << c;
      ASSERT_EQ(got.blink, (want.attr & 0x80) != 0) << r << "," << c;
    }
}

void fill_sample(TextScreen& t) {
  t.set_colour(14, 1);
  t.print(ru("Привет, ╔═╗ мир"));
  t.set_colour(16 + 12, 3);  // blinking light red on cyan
  // The ten letters start at column 70 of 80, or 30 of 40, and so end one short of the right edge.
  t.locate(25, t.width() - 10);
  t.print("bottom row");
  t.set_colour(7, 0);
}

TEST(TerminalColours, EveryPcColourMapsToItsAnsiCode) {
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      std::string want = "\x1b[0;" + std::to_string(kFg[fg]) + ";" + std::to_string(kBg[bg]) + "m";
      EXPECT_EQ(sgr_of(uint8_t(fg | bg << 4)), want) << fg << " on " << bg;
    }
  EXPECT_EQ(sgr_of(0x80 | 0x4E), "\x1b[0;5;93;41m");  // blinking yellow on red
}

TEST(TerminalRenderer, FirstFrameDrawsTheWholePage) {
  TextScreen t;
  fill_sample(t);
  TerminalRenderer r;
  Vt vt(80, 25);
  vt.apply(r.frame(t, 80, 25, true));
  expect_shows(vt, t, 0, 0);
  EXPECT_EQ(vt.row_text(0), "Привет, ╔═╗ мир");
  EXPECT_EQ(vt.written(), 80 * 25);
}

// top and left locate the 80x25 area even when the screen has 40 columns. At 120x40 centred they
// are (40-25)/2 = 7 and (120-80)/2 = 20, and 40-column text then starts at column 40. Odd
// remainders round down, so 101 columns give left 10.
struct Placement {
  int cols, rows;
  bool centre;
  int width;
  int top, left;  // of the 80x25 area
};

void PrintTo(const Placement& p, std::ostream* os) {
  *os << p.cols << "x" << p.rows << (p.centre ? " centred" : " top-left") << ", " << p.width << " columns";
}

class TerminalPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(TerminalPlacement, AreaAndFortyColumnScreenLandWhereExpected) {
  const Placement& p = GetParam();
  TextScreen t;
  // The width comes first, because fill_sample places its bottom text by it.
  t.set_width(p.width);
  fill_sample(t);
  TerminalRenderer r;
  Vt vt(p.cols, p.rows);
  vt.apply(r.frame(t, p.cols, p.rows, p.centre));
  expect_shows(vt, t, p.top, p.left);
  // Nothing is drawn outside the screen's own cells.
  int x0 = p.left + (p.width == 40 ? 20 : 0);
  for (int row = 0; row < p.rows; ++row)
    for (int col = 0; col < p.cols; ++col) {
      bool inside = row >= p.top && row < p.top + 25 && col >= x0 && col < x0 + p.width;
      EXPECT_EQ(vt.at(row, col).written, inside) << row << "," << col;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TerminalPlacement,
    ::testing::Values(Placement{80, 25, true, 80, 0, 0}, Placement{100, 30, true, 80, 2, 10},
                      Placement{101, 31, true, 80, 3, 10}, Placement{100, 30, false, 80, 0, 0},
                      Placement{80, 25, true, 40, 0, 0}, Placement{120, 40, true, 40, 7, 20},
                      Placement{120, 40, false, 40, 0, 0}));

TEST(TerminalRenderer, LaterFramesSendOnlyChangedCells) {
  TextScreen t;
  fill_sample(t);
  TerminalRenderer r;
  Vt vt(100, 30);
  vt.apply(r.frame(t, 100, 30, true));
  EXPECT_EQ(r.frame(t, 100, 30, true), "") << "nothing changed";

  t.put_cell(1, 1, 'X', 0x1F);
  t.put_cell(10, 40, ru("Ж")[0], 0x70);
  t.put_cell(25, 80, '!', 0x8C);
  vt.reset_counts();
  vt.apply(r.frame(t, 100, 30, true));
  EXPECT_EQ(vt.written(), 3);
  expect_shows(vt, t, 2, 10);

  // Two changes close together on one row: the cells between them may be
  // rewritten, but the result is the same and small.
  t.put_cell(5, 10, 'a', 0x07);
  // Rewriting columns 10 to 13 in one go makes four writes and jumping over the gap makes two;
  // both pass.
  t.put_cell(5, 13, 'b', 0x07);
  vt.reset_counts();
  std::string out = r.frame(t, 100, 30, true);
  vt.apply(out);
  EXPECT_LE(vt.written(), 4);
  EXPECT_LT(out.size(), 40u);
  expect_shows(vt, t, 2, 10);
}

TEST(TerminalRenderer, ScrollingRedrawsTheMovedRowsCorrectly) {
  TextScreen t;
  TerminalRenderer r;
  Vt vt(80, 25);
  for (int i = 0; i < 30; ++i) {
    t.set_colour(i % 16, i % 8);
    t.print("line " + std::to_string(i) + "\r\n");
    vt.apply(r.frame(t, 80, 25, true));
  }
  expect_shows(vt, t, 0, 0);
  EXPECT_EQ(vt.row_text(0), "line 6");
}

TEST(TerminalRenderer, CursorFollowsTheShownPage) {
  TextScreen t;
  t.set_width(40);
  TerminalRenderer r;
  Vt vt(100, 27);
  vt.apply(r.frame(t, 100, 27, true));
  EXPECT_FALSE(vt.cursor_visible()) << "a hidden cursor is hidden";

  t.locate(5, 7);
  t.set_cursor_visible(true);
  vt.apply(r.frame(t, 100, 27, true));
  EXPECT_TRUE(vt.cursor_visible());
  EXPECT_EQ(vt.cursor_row(), 1 + 4);
  EXPECT_EQ(vt.cursor_col(), 10 + 20 + 6);
  EXPECT_EQ(vt.shape(), 3);

  t.set_cursor_shape(0, 7);
  t.put_cell(1, 1, 'q', 0x07);  // drawing moves the terminal's cursor; it must come back
  vt.apply(r.frame(t, 100, 27, true));
  EXPECT_EQ(vt.shape(), 1);
  EXPECT_EQ(vt.cursor_row(), 5);
  EXPECT_EQ(vt.cursor_col(), 36);
  EXPECT_TRUE(vt.cursor_visible());

  // Another page shown: its own cursor, here hidden.
  t.set_active_page(1);
  t.print("page one");
  t.set_shown_page(1);
  vt.apply(r.frame(t, 100, 27, true));
  EXPECT_FALSE(vt.cursor_visible());
  expect_shows(vt, t, 1, 10);
}

// Characters of a UTF-8 text.
size_t chars_of(const std::string& utf8) {
  size_t n = 0;
  // Counts bytes that are not UTF-8 continuations (10xxxxxx), so the eight bytes of "Окно" count
  // as 4.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// The message is Russian like every text the user sees, wrapped at word
// ends to the terminal's width.
TEST(TerminalRenderer, TooSmallTerminalShowsAMessageAndRecovers) {
  TextScreen t;
  fill_sample(t);
  TerminalRenderer r;
  auto message = [](int cols, int rows) {
    return "Окно терминала слишком мало для torva: нужно не меньше 80x25, сейчас " + std::to_string(cols) +
           "x" + std::to_string(rows) + ". Нажатые клавиши ждут, пока окно не станет больше.";
  };
  for (auto [cols, rows] : {std::pair{70, 20}, std::pair{18, 12}, std::pair{79, 25}, std::pair{80, 24}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    // The terminal is new in each round but the renderer is not, so it has to notice the new size
    // and send the message again in full.
    Vt vt(cols, rows);
    vt.apply(r.frame(t, cols, rows, true));
    std::string joined;
    for (int row = 0; row < rows; ++row) {
      std::string line = vt.row_text(row);
      EXPECT_LE(chars_of(line), size_t(cols));
      // Joining the rows with single spaces undoes the wrapping. A word broken in the middle would
      // gain a space and no longer match.
      if (!line.empty()) joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, message(cols, rows));
    EXPECT_FALSE(vt.cursor_visible());
    EXPECT_EQ(r.frame(t, cols, rows, true), "") << "the message is not sent again";
  }
  Vt vt(80, 25);
  vt.apply(r.frame(t, 80, 25, true));
  EXPECT_EQ(vt.written(), 80 * 25);
  expect_shows(vt, t, 0, 0);
}

TEST(TerminalRenderer, InvalidateAndWidthChangeRedrawInFull) {
  TextScreen t;
  fill_sample(t);
  TerminalRenderer r;
  Vt vt(90, 26);
  vt.apply(r.frame(t, 90, 26, true));
  r.invalidate();
  vt.reset_counts();
  vt.apply(r.frame(t, 90, 26, true));
  EXPECT_EQ(vt.written(), 80 * 25);

  t.set_width(40);
  t.print(ru("меню"));
  vt.reset_counts();
  vt.apply(r.frame(t, 90, 26, true));
  EXPECT_EQ(vt.written(), 40 * 25);
  expect_shows(vt, t, 0, 5);
  EXPECT_EQ(vt.at(0, 5).glyph, " ") << "the old 80-column text is gone";
  // This cell held the first letter of the old text. It lies outside the 40 columns, which now
  // start at 25, so a clear and not a write must have blanked it.
  EXPECT_FALSE(vt.at(0, 5).written);
}

TEST(PlainRows, TrimsBlanksAndDropsEmptyRowsAtTheEdges) {
  TextScreen t;
  t.locate(2, 1);
  t.print(ru("Используйте:   "));
  t.locate(4, 41);
  t.print("(x)");
  // Row 1 is dropped, but the empty row 3 stays because it lies between text. Blanks are cut at
  // the end of a row and kept at its start, here 40 before column 41.
  EXPECT_EQ(plain_rows(t), std::string("Используйте:") + "\n\n" + std::string(40, ' ') + "(x)\n");

  TextScreen empty;
  EXPECT_EQ(plain_rows(empty), "");

  TextScreen narrow;
  narrow.set_width(40);
  narrow.locate(1, 40);
  narrow.print(ru("╝"));
  EXPECT_EQ(plain_rows(narrow), std::string(39, ' ') + "╝\n");
}

}  // namespace
}  // namespace torva
