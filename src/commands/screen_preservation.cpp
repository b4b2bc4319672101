// The program's output screen is saved before the system takes the screen
// (report, editor, command prompt) and written back when the run goes on.
// The text screen is small enough to keep in memory as character + 256 x
// attribute per cell; the graphics screen goes to three band files of 160
// rows beside the executable (stem + 1, 2, 3 + ".tmp").
#include "commands/screen_preservation.h"

#include <vector>

#include "core/context.h"
#include "host/host_files.h"
#include "lang/numbers.h"
#include "pc/console.h"
#include "pc/fault.h"

namespace torva {

namespace {

constexpr int kBands = GraphicsScreen::kHeight / GraphicsScreen::kBandRows;

std::string band_file(const Context& cx, int k) { return cx.sh.work_stem + char('0' + k) + ".tmp"; }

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
  cx.pc.show_text(80);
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

void save_graphics(Context& cx) {
  GraphicsScreen& g = cx.pc.graphics;
  std::vector<uint8_t> band(GraphicsScreen::kBandBytes);
  for (int k = 1; k <= kBands; ++k) {
    g.copy_band_out(GraphicsScreen::kBandRows * (k - 1), band);
    write_host_file(host_path(band_file(cx, k)), band.data(), band.size());
    cx.sh.temp_screen_files = true;  // set once a file exists, so the exit finds what was left
  }
  // The system's report and screens use the standard colours.
  g.reset_palette();
}

void restore_graphics(Context& cx) {
  cx.pc.set_mode(ScreenMode::graphics);
  GraphicsScreen& g = cx.pc.graphics;
  for (int k = 1; k <= kBands; ++k) {
    const std::string name = band_file(cx, k);
    std::string band = read_whole_file(name, GraphicsScreen::kBandBytes);
    if (band.size() != GraphicsScreen::kBandBytes) raise_fault(fault::kDeviceIo);  // not a band of ours
    g.copy_band_in(GraphicsScreen::kBandRows * (k - 1),
                   std::span(reinterpret_cast<const uint8_t*>(band.data()), band.size()));
    delete_file(name);
  }
  cx.sh.temp_screen_files = false;
  for (int a = 0; a < 16; ++a) g.set_palette(a, unpack_rgb(cx.gfx.palette[size_t(a)] & 0x3F3F3F));
}

}  // namespace

void preserve_output_screen(Context& cx, int& direction) {
  if (direction == 0) return;
  if (direction < 0) {
    Console con(cx.pc);
    cx.snapshot.row = con.row();
    cx.snapshot.col = con.col();
    if (cx.gfx.graphics_flag) save_graphics(cx);
    else save_text(cx);
    return;
  }
  if (cx.gfx.graphics_flag) restore_graphics(cx);
  else restore_text(cx);
  Console con(cx.pc);
  con.locate(cx.snapshot.row, cx.snapshot.col);
  con.set_foreground(int(round_even(cx.gfx.drawing_colour)));
}

}  // namespace torva
