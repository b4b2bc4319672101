// The program's output screen is saved before the system takes the screen
// (report, editor, command prompt) and written back when the run goes on.
// The text screen is small enough to keep in memory as character + 256 x
// attribute per cell.
#include "commands/screen_preservation.h"

#include "core/context.h"
#include "lang/numbers.h"

namespace torva {

namespace {

void save_text(Context& cx) {
  const TextScreen& t = cx.pc.text;
  for (int r = 1; r <= TextScreen::kRows; ++r)
    for (int c = 1; c <= TextScreen::kMaxCols; ++c) {
      // A 40-column screen has no cells beyond its width: they keep blanks.
      Cell cell = c <= t.width() ? t.read_cell(r, c) : Cell{' ', 0x07};
      cx.snapshot.cell[r][c] = uint32_t(cell.ch) + 256u * cell.attr;
    }
}

void restore_text(Context& cx) {
  TextScreen& t = cx.pc.text;
  t.set_width(80);
  t.set_active_page(0);
  t.set_shown_page(0);
  for (int r = 1; r <= TextScreen::kRows; ++r)
    for (int c = 1; c <= TextScreen::kMaxCols; ++c) {
      uint32_t v = cx.snapshot.cell[r][c];
      int attr = int(v / 256 % 256);
      int fg = attr % 16, bg = attr / 16;
      if (bg > 7) {  // the blink bit
        bg -= 8;
        fg += 16;
      }
      t.set_colour(fg, bg);
      t.put_cell(r, c, uint8_t(v % 256), TextScreen::make_attribute(fg, bg));
    }
  t.set_background(int(round_even(cx.gfx.background_colour)));
}

}  // namespace

void preserve_output_screen(Context& cx, int& direction) {
  if (direction == 0) return;
  TextScreen& t = cx.pc.text;
  // The graphics screen's band files arrive with the graphics screen; until
  // then every screen is preserved as the text screen it is.
  if (direction < 0) {
    cx.snapshot.row = t.row();
    cx.snapshot.col = t.col();
    save_text(cx);
    return;
  }
  restore_text(cx);
  t.locate(cx.snapshot.row, cx.snapshot.col);
  t.set_foreground(int(round_even(cx.gfx.drawing_colour)));
}

}  // namespace torva
