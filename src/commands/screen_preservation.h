// Saves the program's output screen before the system takes the screen and
// puts it back when the run continues.
#pragma once

namespace torva {
struct Context;
// direction < 0 save, > 0 restore, 0 sets it to 0 and does nothing.
void preserve_output_screen(Context& cx, int& direction);
}  // namespace torva
