// Run-time faults and the single way out of the program.
#pragma once
#include <string>

namespace torva {
struct Context;

// Message of a fault code in CP866.
std::string fault_text(int code);

// Reports a fault caught around a shell step (see the fault table).
void on_fault(Context& cx, int code);

// Offers to save, removes temporary screen files, restores the screen and
// ends the session.
[[noreturn]] void exit_program(Context& cx);

// Report of an editor that refused to start; ends the program.
void editor_fatal(Context& cx, int status);
}  // namespace torva
