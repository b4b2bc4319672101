// A page of text items in a box with a block cursor; Enter picks, Esc
// cancels. The last pick is remembered for the next call.
#include "ui/list_picker.h"

#include "core/context.h"
#include "lang/numbers.h"

namespace torva {

namespace {

// The low four bits hold the text colour and the bits above them the background: 4 | (3 << 4) is
// 0x34. draw() passes the same pairs to set_colour.
constexpr uint8_t kBoxAttr = 4 | (3 << 4);    // red on cyan
constexpr uint8_t kItemAttr = 10 | (3 << 4);  // light green on cyan

// top and left lie just outside the box, and width counts the text alone. With left 10 and width 8
// the box covers columns 11 to 20 and the text columns 12 to 19, a blank on each side.
struct Box {
  int top, left, width, height;  // rows top+1..top+height, columns left+1..left+width+2
};

void blank_box(TextScreen& t, const Box& b, uint8_t attr) {
  t.set_cursor_visible(false);
  for (int r = b.top + 1; r <= b.top + b.height; ++r)
    for (int c = b.left + 1; c <= b.left + b.width + 2; ++c) t.put_cell(r, c, ' ', attr);
}

struct Picker {
  Context& cx;
  const std::vector<std::string>& items;
  int count;
  Box box;
  int last_page;  // LP
  int page = 0;

  // Items on the current page.
  int on_page() const { return page == last_page ? count - last_page * box.height : box.height; }

  // n counts from 1. The count may exceed the texts given; the numbers beyond them show as blank
  // rows and can still be picked.
  const std::string& item(int n) const {
    static const std::string kNone;
    return size_t(n) <= items.size() ? items[size_t(n - 1)] : kNone;
  }

  // A page step past either end is taken back here. Nothing is redrawn then, since the page it
  // returns to is still on the screen.
  void draw() {
    if (page < 0) {
      page = 0;
      return;
    }
    if (page > last_page) {
      page = last_page;
      return;
    }
    TextScreen& t = cx.pc.text;
    t.set_colour(4, 3);
    blank_box(t, box, kBoxAttr);
    t.set_colour(10, 3);
    int n = on_page();
    for (int r = 1; r <= n; ++r) {
      const std::string& s = item(page * box.height + r);
      for (size_t i = 0; i < s.size(); ++i)
        t.put_cell(box.top + r, box.left + 2 + int(i), uint8_t(s[i]), kItemAttr);
    }
  }
};

}  // namespace

int pick_from_list(Context& cx, const std::vector<std::string>& items, int count, int page_size, int top,
                   int left) {
  TextScreen& t = cx.pc.text;
  const int saved_row = t.row(), saved_col = t.col();

  if (count < 1) return -1;
  if (top < 0 || page_size < 1 || long(top) + page_size > 25) return -2;
  int width = 0;
  for (int i = 1; i <= count && size_t(i) <= items.size(); ++i)
    if (int(items[size_t(i - 1)].size()) > width) width = int(items[size_t(i - 1)].size());
  // The box ends at column left + width + 2, so a sum of 78 just reaches column 80.
  if (width < 2 || left < 0 || long(width) + left > 78) return -3;

  // With 23 items and a page size of 10, last_page is 2 and on_page() gives 3 there. A list that
  // fits one page shrinks the box to its count.
  const int last_page = (count - 1) / page_size;
  const int height = last_page == 0 ? count : page_size;
  Picker p{cx, items, count, Box{top, left, width, height}, last_page};

  // The remembered pick may be 0 after Esc or come from a longer list; both start at item 1. With
  // a height of 10, item 17 opens page 1 at row 7.
  int last = cx.last_pick;
  if (last < 1 || last > count) last = 1;
  p.page = (last - 1) / height;
  int k = last - p.page * height;
  p.draw();
  // Keys typed before the box appeared must not pick from it.
  cx.pc.flush_keys();

  int result = 0;
  for (;;) {
    // The page may have changed since the last key, so n is taken anew before k wraps.
    int n = p.on_page();
    if (k < 1) k = n;
    if (k > n) k = 1;
    t.set_cursor_shape(0, 7);
    t.locate(top + k, left + 1);
    t.set_cursor_visible(true);
    Key key = cx.pc.wait_key();
    if (!key.extended()) {
      if (key.code == 13) {
        result = p.page * height + k;
        break;
      }
      if (key.code == 27) {
        result = 0;
        break;
      }
      cx.pc.tone(999, 1);
      continue;
    }
    switch (key.scan) {
      case scan::kUp: --k; break;
      case scan::kDown: ++k; break;
      case scan::kPgUp:
        k = 1;
        --p.page;
        p.draw();
        break;
      case scan::kPgDn:
        // n belongs to the page being left. Going from 10 items to a last page of 3 leaves k at
        // 10, which the loop wraps to 1; on the last page k stays on the last item.
        k = n;
        ++p.page;
        p.draw();
        break;
      default: cx.pc.tone(999, 1); break;
    }
  }

  cx.last_pick = result;
  // The colours are set first because blank_box takes t.attribute(). The box is blanked, and what
  // it covered is not brought back.
  t.set_colour(int(round_even(cx.gfx.drawing_colour)), int(round_even(cx.gfx.background_colour)));
  blank_box(t, p.box, t.attribute());
  t.set_cursor_shape(6, 7);
  t.locate(saved_row, saved_col);
  t.set_cursor_visible(true);
  return result;
}

}  // namespace torva
