#include "pc/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/fault.h"

namespace torva {
namespace {

// Trailing spaces are trimmed, so "" stands for a row of spaces only, and printed spaces at the
// end of a row can't be told from untouched cells. Pages count from 0, rows and columns from 1.
std::string row_of(const TextScreen& t, int page, int row) {
  std::string s;
  for (int c = 1; c <= t.width(); ++c) s += char(t.cell(page, row, c).ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// 0 means that nothing was thrown, so an expected 0 reads as "accepted". An exception of another
// type is not caught here and fails the test.
int fault_of(auto&& f) {
  try {
    f();
  } catch (const Fault& e) {
    return e.code;
  }
  return 0;
}

class TextScreenTest : public ::testing::TestWithParam<int> {};

TEST_P(TextScreenTest, TeletypeWrapsAfterTheLastColumn) {
  TextScreen t;
  t.set_width(GetParam());
  const int w = t.width();
  ASSERT_EQ(w, GetParam());
  t.print(std::string(size_t(w) - 1, 'a'));
  EXPECT_EQ(t.row(), 1);
  EXPECT_EQ(t.col(), w);
  t.print("b");  // the last column: the cursor moves on to the next row at once
  EXPECT_EQ(t.cell(0, 1, w).ch, 'b');
  EXPECT_EQ(t.row(), 2);
  EXPECT_EQ(t.col(), 1);
  t.print("cd");
  EXPECT_EQ(row_of(t, 0, 2), "cd");
}

TEST_P(TextScreenTest, ScrollsAtTheBottomRow) {
  TextScreen t;
  t.set_width(GetParam());
  for (int r = 1; r <= 25; ++r) {
    t.locate(r, 1);
    t.print(std::string(1, char('A' + r - 1)));
  }
  t.set_colour(14, 1);
  t.locate(25, 2);
  t.print("\r\n");
  EXPECT_EQ(t.row(), 25);
  EXPECT_EQ(t.col(), 1);
  EXPECT_EQ(row_of(t, 0, 1), "B");  // the top row is gone
  EXPECT_EQ(row_of(t, 0, 24), "Y");
  EXPECT_EQ(row_of(t, 0, 25), "");
  // The new row takes the current colours.
  EXPECT_EQ(t.cell(0, 25, 1).attr, TextScreen::make_attribute(14, 1));
  EXPECT_EQ(t.cell(0, 24, 1).attr, 0x07);

  // Writing the very last cell scrolls as well.
  t.locate(25, t.width());
  t.print("z");
  EXPECT_EQ(t.row(), 25);
  EXPECT_EQ(t.col(), 1);
  EXPECT_EQ(t.cell(0, 24, t.width()).ch, 'z');
  EXPECT_EQ(row_of(t, 0, 1), "C");
}

INSTANTIATE_TEST_SUITE_P(Widths, TextScreenTest, ::testing::Values(80, 40));

TEST(TextScreen, ControlCodesActAsOnTheConsole) {
  TextScreen t;
  int bells = 0;
  t.set_bell_handler([](void* n) { ++*static_cast<int*>(n); }, &bells);
  t.locate(3, 5);
  // a lands in column 5 and b in 6, the backspace returns from 7 to 6, and X replaces the b.
  t.print("ab\bX");  // backspace steps back without erasing
  EXPECT_EQ(row_of(t, 0, 3), "    aX");
  t.print("\r");
  EXPECT_EQ(t.col(), 1);
  t.print("\n");  // line feed keeps the column
  EXPECT_EQ(t.row(), 4);
  t.locate(4, 7);
  t.print("\n");
  EXPECT_EQ(t.row(), 5);
  EXPECT_EQ(t.col(), 7);
  t.print("\a\a");
  EXPECT_EQ(bells, 2);
  EXPECT_EQ(row_of(t, 0, 5), "");  // the bell prints nothing
  t.locate(6, 1);
  // In column 1 there is nowhere to step back to, so the column stays 1.
  t.print("\b");
  EXPECT_EQ(t.col(), 1);
}

TEST(TextScreen, PagesKeepTheirContentsAndCursors) {
  TextScreen t;
  t.locate(2, 3);
  t.print("zero");
  t.set_active_page(1);
  EXPECT_EQ(t.row(), 1);  // a page has its own cursor
  EXPECT_EQ(t.col(), 1);
  t.set_colour(0, 7);
  t.clear();
  t.locate(10, 10);
  t.print("one");
  t.set_shown_page(1);
  t.set_active_page(0);
  EXPECT_EQ(t.row(), 2);
  // Column 3 plus the four letters of "zero". Page 1 likewise ends at 10 + 3 = 13.
  EXPECT_EQ(t.col(), 7);
  EXPECT_EQ(row_of(t, 0, 2), "  zero");
  EXPECT_EQ(row_of(t, 1, 10), "         one");
  EXPECT_EQ(t.cell(1, 1, 1).attr, 0x70);  // cleared in 0 on 7
  EXPECT_EQ(t.cell(0, 1, 1).attr, 0x07);
  EXPECT_EQ(t.cursor_of(1).row, 10);
  EXPECT_EQ(t.cursor_of(1).col, 13);
  EXPECT_EQ(t.shown_page(), 1);
  EXPECT_EQ(t.active_page(), 0);
  EXPECT_EQ(fault_of([&] { t.set_active_page(4); }), fault::kIllegalCall);
  EXPECT_EQ(fault_of([&] { t.set_shown_page(-1); }), fault::kIllegalCall);
}

TEST(TextScreen, AttributesWithBlink) {
  struct Case {
    int fg, bg;
    uint8_t attr;
  } cases[] = {{7, 0, 0x07},       {14, 4, 0x4E}, {0, 7, 0x70},  {15, 7, 0x7F},
               {16 + 14, 1, 0x9E}, {31, 7, 0xFF}, {16, 0, 0x80}, {11, 5, 0x5B}};
  for (const Case& c : cases) {
    TextScreen t;
    t.set_colour(c.fg, c.bg);
    EXPECT_EQ(t.attribute(), c.attr) << c.fg << " on " << c.bg;
    t.print("x");
    EXPECT_EQ(t.cell(0, 1, 1).attr, c.attr);
  }
  TextScreen t;
  EXPECT_EQ(fault_of([&] { t.set_foreground(32); }), fault::kIllegalCall);
  EXPECT_EQ(fault_of([&] { t.set_foreground(-1); }), fault::kIllegalCall);
  EXPECT_EQ(fault_of([&] { t.set_background(16); }), fault::kIllegalCall);
}

TEST(TextScreen, PutCellNeitherScrollsNorMovesTheCursor) {
  TextScreen t;
  t.locate(5, 6);
  // Printing into this cell would scroll. A scroll here would show as a Q in row 24, which is
  // checked below.
  t.put_cell(25, 80, 'Q', 0x1E);
  EXPECT_EQ(t.cell(0, 25, 80), (Cell{'Q', 0x1E}));
  EXPECT_EQ(t.read_cell(25, 80), (Cell{'Q', 0x1E}));
  EXPECT_EQ(t.row(), 5);
  EXPECT_EQ(t.col(), 6);
  EXPECT_EQ(row_of(t, 0, 24), "");
  EXPECT_EQ(fault_of([&] { t.put_cell(26, 1, 'x', 7); }), fault::kIllegalCall);
  EXPECT_EQ(fault_of([&] { t.put_cell(1, 81, 'x', 7); }), fault::kIllegalCall);
  // The column limit follows the current width: column 41 is refused once the screen is 40 wide.
  t.set_width(40);
  EXPECT_EQ(fault_of([&] { t.put_cell(1, 41, 'x', 7); }), fault::kIllegalCall);
  EXPECT_EQ(fault_of([&] { (void)t.read_cell(1, 41); }), fault::kIllegalCall);
}

TEST(TextScreen, LocateRefusesPositionsOutsideTheScreen) {
  struct Case {
    int width, row, col, fault;
  } cases[] = {{80, 1, 1, 0},  {80, 25, 80, 0}, {80, 26, 1, 5}, {80, 0, 1, 5},  {80, 1, 0, 5},
               {80, 1, 81, 5}, {40, 25, 40, 0}, {40, 1, 41, 5}, {40, 26, 40, 5}};
  for (const Case& c : cases) {
    TextScreen t;
    t.set_width(c.width);
    t.locate(3, 3);
    EXPECT_EQ(fault_of([&] { t.locate(c.row, c.col); }), c.fault) << c.width << ": " << c.row << "," << c.col;
    if (c.fault) {
      EXPECT_EQ(t.row(), 3);  // a refused position leaves the cursor
    }
  }
}

TEST(TextScreen, ChangingWidthClearsEveryPage) {
  TextScreen t;
  t.set_colour(14, 1);
  t.print("x");
  t.set_active_page(2);
  t.print("y");
  t.set_width(40);
  for (int p = 0; p < TextScreen::kPages; ++p) {
    // Cleared cells take 0x07, not the 14 on 1 that was set before the width changed.
    EXPECT_EQ(t.cell(p, 1, 1), (Cell{' ', 0x07})) << p;
    EXPECT_EQ(t.cursor_of(p).col, 1);
  }
  t.set_active_page(0);
  t.print("z");
  t.set_width(40);  // the same width again changes nothing
  EXPECT_EQ(t.cell(0, 1, 1).ch, 'z');
}

TEST(TextScreen, GenerationRisesOnlyForTheShownPage) {
  TextScreen t;
  uint64_t g = t.generation();
  t.set_active_page(1);
  t.print("hidden");
  EXPECT_EQ(t.generation(), g);
  t.set_active_page(0);
  t.print("seen");
  EXPECT_GT(t.generation(), g);
  g = t.generation();
  // No cell changes here, yet the visible picture does, so the counter must rise.
  t.set_shown_page(1);
  EXPECT_GT(t.generation(), g);
}

TEST(TextScreen, CursorShapeAndVisibilityPerPage) {
  TextScreen t;
  t.set_cursor_visible(true);
  t.set_cursor_shape(0, 7);
  t.set_active_page(3);
  EXPECT_FALSE(t.cursor().visible);
  EXPECT_EQ(t.cursor().start, 6);
  EXPECT_TRUE(t.cursor_of(0).visible);
  EXPECT_EQ(t.cursor_of(0).start, 0);
  EXPECT_EQ(t.cursor_of(0).end, 7);
}

}  // namespace
}  // namespace torva
