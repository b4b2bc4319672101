// Running, continuing and tracing the program, and command mode.
#pragma once

namespace torva {
struct Context;

void reset_run_state(Context& cx);
void run_program(Context& cx);
void continue_run(Context& cx);
void command_mode(Context& cx);

// execute_line on the line buffer with run-time faults handed to on_fault:
// afterwards a non-empty stop message means the line stopped.
void execute_guarded(Context& cx);

// Closes what the language's file commands left open. Those commands open
// and close their files within one operation (and unwinding closes them on a
// fault), so nothing stays open between lines; this is the one place that
// would close a channel kept across lines.
void close_program_files(Context& cx);
}  // namespace torva
