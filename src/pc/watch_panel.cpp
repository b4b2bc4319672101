/*
 * Keeps the list of recently changed variables and lays the panel out, first as text and then as
 * pixels. watch_picture paints what rows returns, so the layout is decided in one place.
 */
#include "pc/watch_panel.h"

#include <algorithm>

#include "pc/cp866.h"

namespace torva {

void WatchPanel::note(const std::string& name, const std::string& value) {
  auto same = [&](const Change& c) { return c.name == name; };
  // The older entry goes first, so a name is listed once: noting B while the list is A, B leaves
  // B, A.
  changes.erase(std::remove_if(changes.begin(), changes.end(), same), changes.end());
  changes.insert(changes.begin(), Change{name, value});
  if (changes.size() > kChanges) changes.resize(kChanges);
  ++generation;
}

std::vector<std::string> WatchPanel::rows() const {
  std::vector<std::string> out;
  auto add = [&](std::string s) {
    if (s.size() > size_t(kWidth)) s.resize(size_t(kWidth));
    out.push_back(std::move(s));
  };
  add(line > 0 ? ru("Строка ") + std::to_string(line) : ru("Строка -"));
  // The line's text over two rows, the rest cut.
  add(text.substr(0, std::min(text.size(), size_t(kWidth))));
  // Added even when empty, so that the heading stays on the fourth row; with 19 variables that
  // makes 23 rows of the 25.
  add(text.size() > size_t(kWidth) ? text.substr(size_t(kWidth)) : std::string());
  add(ru("Изменены:"));
  for (const Change& c : changes) {
    std::string v = c.value;
    // Outer blanks go, so " 5 " is shown as "A = 5"; a value of blanks alone becomes empty.
    v.erase(0, v.find_first_not_of(' '));
    v.erase(v.find_last_not_of(' ') + 1);
    add(c.name + " = " + v);
  }
  return out;
}

std::vector<uint32_t> watch_picture(const WatchPanel& w, const Font8x16& font) {
  const uint32_t ink = kTextColours[0], paper = kTextColours[3];
  std::vector<uint32_t> px(size_t(kWatchPictureWidth) * size_t(kWatchPictureHeight), paper);
  const std::vector<std::string> rows = w.rows();
  for (size_t r = 0; r < rows.size() && r < size_t(WatchPanel::kRows); ++r)
    for (size_t c = 0; c < rows[r].size() && c < size_t(WatchPanel::kWidth); ++c) {
      const auto& glyph = font[uint8_t(rows[r][c])];
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
          if (glyph[size_t(y)] & (0x80 >> x))
            px[(r * 16 + size_t(y)) * size_t(kWatchPictureWidth) + c * 8 + size_t(x)] = ink;
    }
  return px;
}

}  // namespace torva
