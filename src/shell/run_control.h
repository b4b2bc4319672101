// Running, continuing and tracing the program, and command mode.
#pragma once

namespace torva {
struct Context;

void reset_run_state(Context& cx);
void run_program(Context& cx);
void continue_run(Context& cx);
void command_mode(Context& cx);
void edit_at_cursor(Context& cx);
}  // namespace torva
