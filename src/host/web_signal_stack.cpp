// The browser delivers no signals (a crash ends the module, not a handler),
// so there is no stack to set aside for them.
#include "host/signal_stack.h"

namespace torva {

void ensure_signal_stack() {}

}  // namespace torva
