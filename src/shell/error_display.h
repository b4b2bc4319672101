// What the user sees of an interpreter error during a run.
#pragma once

namespace torva {
struct Context;

// The output screen is kept, the fault tone sounds, the report appears on
// the message row, a key is awaited and the editor opens at the column.
void show_error_report(Context& cx);
}  // namespace torva
