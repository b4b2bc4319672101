// The watch panel: what the frontends show beside the emulated screen while
// a program runs (the line being run, the variables the last lines
// changed), never inside its picture. The run loop fills it only while it
// is on; off, nothing but the flag is looked at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/vga_picture.h"

namespace torva {

struct WatchPanel {
  static constexpr int kWidth = 30;  // characters of a row
  static constexpr int kRows = 25;
  static constexpr size_t kChanges = 19;  // the rows left for variables

  bool on = false;
  int line = 0;      // the program line being run, 0 before the first
  std::string text;  // its text (CP866)
  struct Change {
    std::string name, value;  // CP866: "A", " 5 "; "$1", "'abc'"
  };
  std::vector<Change> changes;  // the latest first
  uint64_t generation = 0;      // moves on whenever the panel changes

  // A variable took a value: it goes to the top, once.
  void note(const std::string& name, const std::string& value);
  void toggle() {
    on = !on;
    ++generation;
  }

  // The panel as rows of at most kWidth CP866 characters, for drawing.
  std::vector<std::string> rows() const;
};

// The panel in host pixels, for the window: its rows in 8x16 glyphs, black
// on cyan, as tall as the text picture (25 rows of 16 pixels); 0xRRGGBB,
// row after row. Here rather than apart so that the window's module finds
// it in the executable, which draws the panel's rows for its dumps.
constexpr int kWatchPictureWidth = WatchPanel::kWidth * 8, kWatchPictureHeight = WatchPanel::kRows * 16;
std::vector<uint32_t> watch_picture(const WatchPanel& w, const Font8x16& font);

}  // namespace torva
