/*
 * Gives the calling thread a static 64 KiB alternate signal stack, unless one is already enabled
 * there.
 */
#include "host/signal_stack.h"

#include <signal.h>

namespace torva {

namespace {
alignas(16) char g_stack[1 << 16];
}

void ensure_signal_stack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  stack_t st{};
  st.ss_sp = g_stack;
  st.ss_size = sizeof g_stack;
  sigaltstack(&st, nullptr);
}

}  // namespace torva
