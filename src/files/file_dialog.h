// Load and save dialogs between the program store and a program file.
#pragma once

namespace torva {
struct Context;
// action -1 save, 1 load. Returns 0 when the load did not happen or the
// save failed or was refused; otherwise the action (a save answered with an
// empty name also keeps -1: nothing to do).
int file_dialog(Context& cx, int action);
}  // namespace torva
