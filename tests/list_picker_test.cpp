/*
 * Runs the list picker against a scripted keyboard and checks the value it returns, what it draws
 * and the state it leaves behind. A bench joins a machine, a context and a headless frontend, and
 * the frontend copies the screen each time a key is asked for. A test can therefore look at the
 * picture as it stood before each key took effect, even after the picker has cleared its box.
 * Calls on the same bench share the remaining keys and the last pick, so their order matters.
 */
#include "ui/list_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "pc/machine.h"

namespace torva {
namespace {

constexpr uint8_t kBoxAttr = 0x34;   // red on cyan
constexpr uint8_t kItemAttr = 0x3A;  // light green on cyan

// What the screen showed each time the picker waited for a key.
struct Shot {
  // The page is held by value, so later drawing cannot change a picture already taken.
  TextScreen::Page page;
  Cursor cursor;
  std::string row(int r) const {
    std::string s;
    for (const Cell& c : page[size_t(r - 1)]) s += char(c.ch);
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole string
    // is erased and the row reads as empty.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  uint8_t attr(int r, int c) const { return page[size_t(r - 1)][size_t(c - 1)].attr; }
};

class SnoopFrontend : public HeadlessFrontend {
 public:
  using HeadlessFrontend::HeadlessFrontend;
  std::vector<Shot> shots;
  std::optional<Key> next_key(Machine& pc, std::optional<double> timeout) override {
    // The picture is taken before the key is fetched, so shots[0] is the opening screen and
    // shots[i] shows the effect of the first i keys.
    shots.push_back({pc.text.page(pc.text.active_page()), pc.text.cursor()});
    return HeadlessFrontend::next_key(pc, timeout);
  }
};

struct Bench {
  explicit Bench(std::string_view keys) : fe(parse_key_script(keys)), pc(&fe), cx(pc) { fe.attach(pc); }
  // The order of these members matters: they are built from top to bottom, the machine is given
  // the address of the frontend, and the context is built on the machine.
  SnoopFrontend fe;
  Machine pc;
  Context cx;
};

std::vector<std::string> numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back("item " + std::to_string(i));
  return v;
}

// The checks go in a fixed order: count, then page size and top, then width and left edge. A line
// wrong in several ways gives the code of the first. Rows are reckoned from the page size, not the
// item count: 3 items with page 6 at top 20 would need row 26. A box takes the item width plus 2
// columns, so left 69 with width 10 would end at column 81.
TEST(ListPicker, RefusesWhatCannotBeShown) {
  struct Case {
    int count, page, top, left, width;
    int code;
  } cases[] = {
      {0, 10, 2, 2, 5, -1}, {-3, 0, -1, -1, 1, -1},  // count first
      {3, 0, 2, 2, 5, -2},  {3, 5, -1, 2, 5, -2},   {3, 6, 20, 2, 5, -2},
      {3, 0, 2, 2, 1, -2},  // top and page size before the width
      {3, 5, 2, 2, 1, -3},  {3, 5, 2, -1, 5, -3},   {3, 5, 2, 69, 10, -3},
  };
  for (const Case& c : cases) {
    Bench b("x");
    // An unusual cursor position, so that any move made by a refused call shows up below.
    b.pc.text.locate(7, 9);
    std::vector<std::string> items(size_t(c.count > 0 ? c.count : 0), std::string(size_t(c.width), 'a'));
    auto before = b.pc.text.page(0);
    EXPECT_EQ(pick_from_list(b.cx, items, c.count, c.page, c.top, c.left), c.code)
        << c.count << " " << c.page << " " << c.top << " " << c.left << " " << c.width;
    EXPECT_TRUE(b.pc.text.page(0) == before) << "nothing drawn";
    EXPECT_EQ(b.fe.keys_left(), 1u) << "no key taken";
    EXPECT_EQ(b.pc.text.row(), 7);
    EXPECT_EQ(b.pc.text.col(), 9);
  }
}

TEST(ListPicker, FitsAtTheEdges) {
  Bench b("<Enter><Enter>");
  std::vector<std::string> items(5, std::string(10, 'a'));
  EXPECT_EQ(pick_from_list(b.cx, items, 5, 5, 20, 68), 1);  // rows 21..25, columns 69..80
  EXPECT_EQ(b.fe.shots[0].attr(25, 80), kBoxAttr);
  EXPECT_EQ(pick_from_list(b.cx, items, 5, 3, 22, 0), 1);  // two pages of 3 rows: 23..25
}

// With top 2 and left 2 the rows start at 3, and the box spans columns 3 to 11. PgDn goes from
// item 1 to item 20, the last row of page two. The next PgDn keeps row 10, but the last page has
// only 5 items, so the cursor wraps to item 21.
TEST(ListPicker, PagesThroughTwentyFiveItems) {
  Bench b("<PgDn><PgDn><Enter>");
  EXPECT_EQ(pick_from_list(b.cx, numbered(25), 25, 10, 2, 2), 21);
  ASSERT_EQ(b.fe.shots.size(), 3u);

  const Shot& first = b.fe.shots[0];
  for (int r = 1; r <= 10; ++r) {
    EXPECT_EQ(first.row(2 + r), "   item " + std::to_string(r));
    EXPECT_EQ(first.attr(2 + r, 4), kItemAttr);
    EXPECT_EQ(first.attr(2 + r, 3), kBoxAttr);   // cursor column L+1
    EXPECT_EQ(first.attr(2 + r, 11), kBoxAttr);  // box right edge L+W+2 with W = 7
    EXPECT_EQ(first.attr(2 + r, 12), 0x07);
  }
  EXPECT_EQ(first.row(2), "");
  EXPECT_EQ(first.row(13), "");
  EXPECT_EQ(first.cursor.row, 3);
  EXPECT_EQ(first.cursor.col, 3);
  EXPECT_TRUE(first.cursor.visible);
  EXPECT_EQ(first.cursor.start, 0);
  EXPECT_EQ(first.cursor.end, 7);

  const Shot& second = b.fe.shots[1];  // PgDn: the row of the old page's last item
  EXPECT_EQ(second.row(3), "   item 11");
  EXPECT_EQ(second.row(12), "   item 20");
  EXPECT_EQ(second.cursor.row, 12);

  const Shot& last = b.fe.shots[2];  // 5 items; row 10 wraps to the first
  EXPECT_EQ(last.row(3), "   item 21");
  EXPECT_EQ(last.row(7), "   item 25");
  // A short last page keeps the full box height: the rows left over lose their old text but stay
  // in the box colour.
  for (int r = 8; r <= 12; ++r) {
    EXPECT_EQ(last.row(r), "") << r;
    EXPECT_EQ(last.attr(r, 5), kBoxAttr) << r;
  }
  EXPECT_EQ(last.cursor.row, 3);
}

// Up and Down go round within the page shown, and only PgDn and PgUp change it. After two PgDn the
// cursor is on 21, and five Down steps go round the 5 items back to 21. PgUp lands on the first
// row of the page it shows, so PgDn then PgUp gives 1, not 10.
TEST(ListPicker, CursorMovesInsideItsPage) {
  struct Case {
    const char* keys;
    int result;
  } cases[] = {
      {"<Enter>", 1},
      {"<Down><Down><Enter>", 3},
      {"<Up><Enter>", 10},  // never to the previous page
      {"<PgDn><Up><Enter>", 19},
      {"<PgDn><Down><Enter>", 11},        // past the page's last row wraps
      {"<Down><Down><PgUp><Enter>", 1},   // first page: only to its first row
      {"<PgDn><PgDn><PgDn><Enter>", 25},  // last page: only to its last item
      {"<PgDn><PgDn><Down><Down><Down><Down><Down><Enter>", 21},
      {"<PgDn><PgUp><Enter>", 1},
      {"<Esc>", 0},
      {"x<F1><Left><Enter>", 1},  // other keys only sound
  };
  for (const Case& c : cases) {
    Bench b(c.keys);
    EXPECT_EQ(pick_from_list(b.cx, numbered(25), 25, 10, 2, 2), c.result) << c.keys;
    EXPECT_EQ(b.cx.last_pick, c.result);
  }
}

// A count that divides evenly must not produce an empty extra page: 20 items make two pages, and a
// second PgDn stays on the last and goes to item 20. With 11 items the last page holds one, so Up
// has nowhere to go and stays on 11.
TEST(ListPicker, FullLastPageAndOneFullPage) {
  struct Case {
    int count;
    const char* keys;
    int result;
  } cases[] = {
      {20, "<PgDn><PgDn><Enter>", 20},  // two full pages: the last one holds ten
      {20, "<PgDn><Down><Enter>", 11},   {20, "<PgDn><PgDn><PgUp><Enter>", 1},
      {10, "<PgDn><Enter>", 10},                                     // one page of exactly the page size
      {10, "<PgUp><Up><Enter>", 10},     {11, "<PgDn><Enter>", 11},  // one item on the last page
      {11, "<PgDn><Up><Up><Enter>", 11},
  };
  for (const Case& c : cases) {
    Bench b(c.keys);
    EXPECT_EQ(pick_from_list(b.cx, numbered(c.count), c.count, 10, 2, 2), c.result)
        << c.count << " " << c.keys;
  }
}

TEST(ListPicker, ErrorToneForKeysThatCannotAct) {
  Bench b("x<F1><Tab><Enter>");
  pick_from_list(b.cx, numbered(3), 3, 10, 0, 0);
  ASSERT_EQ(b.pc.tones().size(), 3u);
  for (const ToneRecord& t : b.pc.tones()) {
    EXPECT_EQ(t.freq, 999);
    EXPECT_EQ(t.ticks, 1);
  }
}

TEST(ListPicker, OnePageIsOnlyAsHighAsItsItems) {
  Bench b("<Enter>");
  pick_from_list(b.cx, numbered(3), 3, 10, 4, 0);
  const Shot& s = b.fe.shots[0];
  for (int r = 5; r <= 7; ++r) EXPECT_EQ(s.attr(r, 1), kBoxAttr) << r;
  EXPECT_EQ(s.attr(8, 1), 0x07);
  EXPECT_EQ(s.attr(4, 1), 0x07);
}

// The five calls share one key script, each ending with its own Enter or Esc. Item 7 is shown on
// row 2 + 7 = 9. Item 17 is the seventh of page two, so it opens on row 9 as well.
TEST(ListPicker, OpensOnTheLastPick) {
  Bench b("<Down><Down><Down><Down><Down><Down><Enter><Enter><Esc><Enter><Enter>");
  auto items = numbered(25);
  EXPECT_EQ(pick_from_list(b.cx, items, 25, 10, 2, 2), 7);
  EXPECT_EQ(pick_from_list(b.cx, items, 25, 10, 2, 2), 7);
  EXPECT_EQ(b.fe.shots.back().cursor.row, 9);
  EXPECT_EQ(pick_from_list(b.cx, items, 25, 10, 2, 2), 0);
  EXPECT_EQ(pick_from_list(b.cx, items, 25, 10, 2, 2), 1);  // after Esc: item 1
  b.cx.last_pick = 17;                                      // opens on the page of item 17, on its row
  EXPECT_EQ(pick_from_list(b.cx, items, 25, 10, 2, 2), 17);
  EXPECT_EQ(b.fe.shots.back().row(3), "   item 11");
  EXPECT_EQ(b.fe.shots.back().cursor.row, 9);

  Bench c("<Enter>");
  c.cx.last_pick = 30;  // beyond the list: item 1
  EXPECT_EQ(pick_from_list(c.cx, items, 25, 10, 2, 2), 1);
}

TEST(ListPicker, DiscardsKeysTypedBeforeIt) {
  Bench b("<Down><Enter>");
  // This Enter waits in the machine's queue, apart from the script. If the picker took it, the
  // answer would be 1 at once.
  b.pc.push_key(Key::ch(13));
  EXPECT_EQ(pick_from_list(b.cx, numbered(5), 5, 5, 0, 0), 2);
}

TEST(ListPicker, FinishesInTheProgramColours) {
  Bench b("<Enter>");
  b.cx.gfx.drawing_colour = 14;
  b.cx.gfx.background_colour = 1;
  b.pc.text.set_colour(7, 0);
  b.pc.text.locate(20, 30);
  b.pc.text.set_cursor_visible(false);
  pick_from_list(b.cx, numbered(4), 4, 10, 2, 5);  // box rows 3..6, columns 6..13
  for (int r = 3; r <= 6; ++r)
    for (int c = 6; c <= 13; ++c) {
      EXPECT_EQ(b.pc.text.cell(0, r, c).ch, ' ');
      EXPECT_EQ(b.pc.text.cell(0, r, c).attr, 0x1E) << r << "," << c;
    }
  EXPECT_EQ(b.pc.text.cell(0, 3, 14).attr, 0x07);
  EXPECT_EQ(b.pc.text.cell(0, 7, 6).attr, 0x07);
  EXPECT_EQ(b.pc.text.foreground(), 14);
  EXPECT_EQ(b.pc.text.background(), 1);
  EXPECT_EQ(b.pc.text.row(), 20);
  EXPECT_EQ(b.pc.text.col(), 30);
  EXPECT_TRUE(b.pc.text.cursor().visible);
  EXPECT_EQ(b.pc.text.cursor().start, 6);
  EXPECT_EQ(b.pc.text.cursor().end, 7);
}

// The widest item sets the width, not the first. With left 2 and 76 characters the right edge
// falls on 2 + 76 + 2 = 80, the last column of the screen.
TEST(ListPicker, ItemsAreShownUncut) {
  Bench b("<Enter>");
  std::vector<std::string> items = {"ab", std::string(76, 'z')};
  EXPECT_EQ(pick_from_list(b.cx, items, 2, 5, 0, 2), 1);
  EXPECT_EQ(b.fe.shots[0].row(2), "   " + std::string(76, 'z'));
  EXPECT_EQ(b.fe.shots[0].attr(2, 80), kBoxAttr);
}

}  // namespace
}  // namespace torva
