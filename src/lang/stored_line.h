// The run loop's step for one line of the program store: from the line's
// pre-scanned form when it has one that can carry it out, else from its
// text through execute_line. The pre-scanned forms are kept while the
// store's change counter stands still.
#pragma once

namespace torva {
struct Context;

// Executes line n (1..1000) of the store; the executing line number is
// already set. A line of blanks does nothing.
void execute_stored_line(Context& cx, int n);

}  // namespace torva
