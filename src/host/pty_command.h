// A host command run by the shell on a pseudo-terminal of its own, as if
// typed at a terminal's prompt: it can read the keyboard and sees a
// terminal of the given size.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace torva {

class PtyCommand {
 public:
  // Starts `shell -c command` in a session of its own on a new
  // pseudo-terminal of cols x rows. Raises the fault of the host error when
  // it cannot be started.
  PtyCommand(const std::string& shell, const std::string& command, int cols, int rows);
  // A command still running is ended, with everything it started.
  ~PtyCommand();
  PtyCommand(const PtyCommand&) = delete;
  PtyCommand& operator=(const PtyCommand&) = delete;

  // Waits up to `seconds` for output; true when some may be read.
  bool wait_output(double seconds) const;
  // Appends what the command wrote; false once nobody holds the terminal
  // open any more.
  bool read_output(std::string& out);
  // Types bytes to the command.
  void type(std::string_view bytes);

  // The wait status once the shell has ended, else nothing.
  std::optional<int> ended();
  // Asks the command to end: the first time politely, then for certain.
  void interrupt();

  // Whether every process of the terminal's foreground is asleep waiting to
  // read (the way a script's key is given only to a command that waits
  // for one).
  bool waiting_for_input() const;

 private:
  bool wait_writable() const;
  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  int interrupts_ = 0;
};

}  // namespace torva
