// Host commands for dosc: a command line through the host shell with its
// output on the program's screen, or the user's shell on the terminal.
#pragma once
#include <string>

namespace torva {
struct Context;

// Runs `shell` -c `command` (UTF-8) with standard input from /dev/null and
// prints what it writes to standard output and error, as it comes, on the
// active text page. The interrupt key ends the command (and the run, as it
// is queued again). Returns the wait status. A shell that cannot be started
// raises the fault of its host error.
int run_host_command(Context& cx, const std::string& shell, const std::string& command);

// Starts `shell` interactively on the host terminal until the user leaves
// it. False when the frontend has no terminal to give.
bool run_host_shell(Context& cx, const std::string& shell);

// Teletype output of host text (UTF-8) on the active page: LF starts a new
// line, TAB moves to the next multiple of 8 columns.
void print_host_text(Context& cx, const std::string& utf8);
}  // namespace torva
