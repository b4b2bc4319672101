// Draws the shown text page into a terminal with ANSI escapes and UTF-8,
// sending only what changed since the frame before.
#pragma once
#include <array>
#include <string>

#include "pc/text_screen.h"
#include "pc/watch_panel.h"

namespace torva {

// ANSI colour index (0..7, red = 1, blue = 4) of a PC colour's low three
// bits (blue = 1, red = 4).
constexpr int ansi_of_pc(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// The SGR sequence that selects an attribute: foreground 0..15 (30-37,
// 90-97), background 0..7 (40-47), blink bit as SGR 5.
std::string sgr_of(uint8_t attr);

// Appends the escape that shows or hides the terminal's cursor when it is
// not already as wanted; `shown` follows.
void set_cursor_shown(std::string& out, bool& shown, bool want);

class TerminalRenderer {
 public:
  static constexpr int kCols = 80, kRows = 25;

  // Cursor shapes (DECSCUSR) are sent only to terminals that know them.
  explicit TerminalRenderer(bool cursor_shapes = true) : cursor_shapes_(cursor_shapes) {}

  // The bytes that turn what the terminal shows into the shown page of
  // `text`, for a terminal of cols x rows. Empty when nothing changed.
  std::string frame(const TextScreen& text, int cols, int rows, bool centre);

  // The watch panel to the right of the area of the frame just drawn for
  // `cols` (the terminal's width less kPanelRoom), when it changed or the
  // frame cleared it; the cursor goes back where the frame put it.
  static constexpr int kPanelGap = 1;
  static constexpr int kPanelRoom = kPanelGap + WatchPanel::kWidth;
  std::string watch_panel(const WatchPanel& w, const TextScreen& text, int cols, int rows, bool centre);

  // The terminal's contents are no longer known (resized, resumed): the
  // next frame is drawn in full.
  void invalidate() { valid_ = false; }

  // Where the 80x25 area starts (0-based) in a terminal of cols x rows.
  static int area_left(int cols, bool centre) { return centre && cols > kCols ? (cols - kCols) / 2 : 0; }
  static int area_top(int rows, bool centre) { return centre && rows > kRows ? (rows - kRows) / 2 : 0; }
  // The first column (0-based, inside the area) of a screen `width` wide:
  // 40 columns stand in the middle of the 80.
  static int screen_offset(int width) { return width == 40 ? (kCols - 40) / 2 : 0; }

 private:
  void move(std::string& out, int row, int col);  // 0-based terminal position
  void place_cursor(std::string& out, const TextScreen& text);
  void too_small(std::string& out, int cols, int rows);

  bool cursor_shapes_;
  bool valid_ = false;    // last_ is what the terminal shows
  bool message_ = false;  // the too-small message is up
  int cols_ = 0, rows_ = 0, width_ = 0, left_ = 0, top_ = 0;
  std::array<std::array<Cell, kCols>, kRows> last_{};
  int attr_ = -1;                  // attribute last selected, -1 unknown
  int at_row_ = -1, at_col_ = -1;  // where the terminal's cursor is, -1 unknown
  bool cursor_shown_ = true;       // unknown counts as shown, so it gets hidden
  int shape_ = -1;                 // 1 block, 3 underline, -1 not sent yet
  uint64_t panel_drawn_ = 0;       // the watch panel's generation + 1 on the terminal, 0 none
};

// The rows of the shown page as plain UTF-8 lines, trailing blanks removed
// and empty rows at the top and bottom dropped: what stays readable after
// the session.
std::string plain_rows(const TextScreen& text);

}  // namespace torva
