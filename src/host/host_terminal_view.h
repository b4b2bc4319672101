// The screen of a host command on a pseudo-terminal, kept by libvterm and
// drawn onto the active text page as a terminal would show it: the command
// starts at the page's cursor, what it writes scrolls the page, cells it
// never touched keep what the program had there.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "pc/key.h"
#include "pc/text_screen.h"

struct VTerm;
struct VTermScreen;

namespace torva {

class HostTerminalView {
 public:
  // A terminal of the page's width and 25 rows; `bell` rings for BEL.
  HostTerminalView(TextScreen& text, std::function<void()> bell);
  ~HostTerminalView();
  HostTerminalView(const HostTerminalView&) = delete;
  HostTerminalView& operator=(const HostTerminalView&) = delete;

  int cols() const { return cols_; }
  int rows() const { return TextScreen::kRows; }

  // What the command wrote (UTF-8 with escape sequences).
  void show(std::string_view bytes);

  // The bytes a terminal sends for a PC key, in the modes the command has
  // set (application cursor keys, say); "" for a key with no terminal form.
  std::string bytes_of(Key k);

 private:
  void copy_cell(int row, int col);
  void move_cells(int dst_row, int dst_col, int src_row, int src_col, int rows, int cols);
  uint8_t attribute_of(const void* cell) const;

  friend struct HostTerminalCallbacks;
  TextScreen& text_;
  std::function<void()> bell_;
  int cols_;
  uint8_t default_attr_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string typed_;  // output of the keyboard encoder
};

}  // namespace torva
