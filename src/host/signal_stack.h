// One alternate stack for the signal handlers of the whole process, so that
// a crash handler still runs when the stack itself overflowed.
#pragma once

namespace torva {

// Installs it unless one is there already.
void ensure_signal_stack();

}  // namespace torva
