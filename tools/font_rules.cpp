#include "font_rules.h"

#include <cstring>
#include <initializer_list>

#include "pc/box_drawing.h"

namespace torva::font_rules {
namespace {

// Rows given top-down from the first row; the rest stay empty.
void put(uint8_t* rows, int first, std::initializer_list<uint8_t> pattern) {
  int r = first;
  for (uint8_t p : pattern) rows[r++] = p;
}

void fill_rows(uint8_t* rows, int from, int to, uint8_t bits) {
  for (int r = from; r <= to; ++r) rows[r] = bits;
}

// Box lines on the grid of the VGA font: a single line on row 7 or in
// columns 3-4, a double one on rows 6 and 8 or in columns 2-3 and 5-6; arms
// run from the cell edge through the centre so neighbours join.
void draw_box(const BoxArms& a, uint8_t* rows) {
  constexpr uint8_t kLeft = 0xF8, kRight = 0x1F;  // edge to the centre columns
  auto across = [&](uint8_t weight, uint8_t half) {
    if (weight == 1) rows[7] |= half;
    if (weight == 2) rows[6] |= half, rows[8] |= half;
  };
  auto down = [&](uint8_t weight, int from, int to) {
    for (int r = from; r <= to; ++r) rows[r] |= weight == 1 ? 0x18 : weight == 2 ? 0x36 : 0;
  };
  across(a.left, kLeft);
  across(a.right, kRight);
  down(a.up, 0, 8);
  down(a.down, 6, 15);
}

}  // namespace

bool is_blank(const uint8_t* rows) {
  for (int r = 0; r < 16; ++r)
    if (rows[r]) return false;
  return true;
}

bool blank_by_design(char32_t cp) { return cp == 0 || cp == U' ' || cp == 0xA0; }

void draw(char32_t cp, uint8_t* rows) {
  std::memset(rows, 0, 16);
  if (blank_by_design(cp)) return;
  BoxArms arms = box_arms(cp);
  if (arms.any()) return draw_box(arms, rows);
  switch (cp) {
    case U'░':
      for (int r = 0; r < 16; ++r) rows[r] = r % 2 ? 0x44 : 0x11;
      return;
    case U'▒':
      for (int r = 0; r < 16; ++r) rows[r] = r % 2 ? 0xAA : 0x55;
      return;
    case U'▓':
      for (int r = 0; r < 16; ++r) rows[r] = r % 2 ? 0xBB : 0xEE;
      return;
    case U'█': fill_rows(rows, 0, 15, 0xFF); return;
    case U'▄': fill_rows(rows, 8, 15, 0xFF); return;
    case U'▀': fill_rows(rows, 0, 7, 0xFF); return;
    case U'▌': fill_rows(rows, 0, 15, 0xF0); return;
    case U'▐': fill_rows(rows, 0, 15, 0x0F); return;
    case U'■': fill_rows(rows, 4, 11, 0x7E); return;
    case U'►': put(rows, 2, {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80}); return;
    case U'◄': put(rows, 2, {0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02}); return;
    case U'↑': put(rows, 3, {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}); return;
    case U'↓': put(rows, 3, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x7E, 0x3C, 0x18}); return;
    case U'→': put(rows, 5, {0x18, 0x0C, 0xFE, 0x0C, 0x18}); return;
    case U'←': put(rows, 5, {0x30, 0x60, 0xFE, 0x60, 0x30}); return;
    case U'↔': put(rows, 5, {0x28, 0x6C, 0xFE, 0x6C, 0x28}); return;
    case U'↕': put(rows, 2, {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x7E, 0x3C, 0x18}); return;
    case U'↨': put(rows, 2, {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x7E, 0x3C, 0x18, 0x7E}); return;
    case U'∙': put(rows, 7, {0x18, 0x18}); return;
    case U'·': put(rows, 7, {0x18}); return;
  }
  // Anything else: an outlined box, so a missing glyph is seen, not blank.
  rows[2] = rows[13] = 0x7E;
  fill_rows(rows, 3, 12, 0x42);
}

}  // namespace torva::font_rules
