// Load and save dialogs between the program store and a program file.
#pragma once

namespace torva {
struct Context;
// action -1 save, 1 load; returns 0 when nothing was done.
int file_dialog(Context& cx, int action);
}  // namespace torva
