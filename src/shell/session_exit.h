// Leaving a run for the editor, and leaving the program.
#pragma once

namespace torva {
struct Context;

// The editor at the shell's editor position; afterwards the editor status
// is set, a refusing editor ends the program and the program counts as
// modified.
void edit_at_cursor(Context& cx);

// A changed program is offered for saving until it is saved or the user
// answers with an empty name.
void offer_save(Context& cx);

// Offers to save, removes temporary screen files, restores the screen and
// ends the session.
[[noreturn]] void exit_program(Context& cx);

// Report of an editor that refused to start; ends the program.
void editor_fatal(Context& cx, int status);

}  // namespace torva
