// Host commands for dosc: a command line through the host shell on a
// pseudo-terminal shown on the program's screen, or the user's shell on the
// terminal.
#pragma once
#include <string>

namespace torva {
struct Context;

// Runs `shell` -c `command` (UTF-8) on a pseudo-terminal of its own, as if
// typed at a terminal's prompt: what it writes is shown on the active text
// page from the cursor on, keys typed go to its input. The interrupt key
// ends the command (and the run, as it is queued again). Returns the wait
// status. A shell that cannot be started raises the fault of its host error.
int run_host_command(Context& cx, const std::string& shell, const std::string& command);

// Starts `shell` interactively on the host terminal until the user leaves
// it. False when the frontend has no terminal to give.
bool run_host_shell(Context& cx, const std::string& shell);
}  // namespace torva
