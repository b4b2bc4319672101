// Holds the controlling terminal in raw mode on the alternate screen and
// gives it back as it was on every way out: normal end, exception, exit(),
// a terminating signal or a crash. One session at a time.
#pragma once
#include <memory>
#include <string_view>

namespace torva {

class TerminalSession {
 public:
  // nullptr when standard input or output is not a terminal.
  static std::unique_ptr<TerminalSession> open();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Leaves the alternate screen, shows the cursor, resets the colours and
  // restores the saved modes. Safe to call more than once.
  void restore();
  bool active() const;
  // Takes the terminal again after restore() (raw mode, alternate screen);
  // the next take_redraw() is true.
  void resume();

  int input_fd() const;
  // Readable after a resize or a resume from suspension; drain with
  // take_redraw().
  int wake_fd() const;
  // True once after each resize or resume (the screen must be redrawn).
  bool take_redraw();

  // The erase character the terminal was set up with (what its Backspace
  // key sends, as a rule).
  unsigned char erase_char() const;

  // The terminal's size; 80x25 when the terminal does not say.
  void size(int& cols, int& rows) const;

  // Writes everything, retrying short writes; gives up on a dead terminal.
  void write(std::string_view bytes) const;

  // Whether the terminal takes DECSCUSR cursor shapes; the restore then
  // resets the shape too.
  void set_cursor_shapes(bool on);

 private:
  TerminalSession() = default;
};

}  // namespace torva
