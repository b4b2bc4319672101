// The browser has no processes: a host command cannot be started, and says
// so as a missing command interpreter does on a host that has processes.
#include <cerrno>

#include "host/host_files.h"
#include "host/pty_command.h"
#include "pc/fault.h"

namespace torva {

PtyCommand::PtyCommand(const std::string& shell, const std::string& command, int cols, int rows) {
  (void)shell;
  (void)command;
  (void)cols;
  (void)rows;
  raise_fault(fault_for_errno(ENOENT));
}

// Nothing below runs: no PtyCommand is ever made. What they answer is a
// command that never started.
PtyCommand::~PtyCommand() = default;
bool PtyCommand::wait_output(double) const { return master_ >= 0; }
bool PtyCommand::read_output(std::string&) { return master_ >= 0; }
void PtyCommand::type(std::string_view) {}
std::optional<int> PtyCommand::ended() { return status_; }
void PtyCommand::interrupt() { ++interrupts_; }
bool PtyCommand::waiting_for_input() const { return pid_ > 0; }
bool PtyCommand::wait_writable() const { return master_ >= 0; }

}  // namespace torva
