// The one-row pop-up calculator of the editor.
#pragma once

namespace torva {
struct Context;
// Returns -1 when closed with Esc; 1, 2, 3 for colours, row, column out of range.
int run_calculator(Context& cx, int row, int column, int foreground, int background);
}  // namespace torva
