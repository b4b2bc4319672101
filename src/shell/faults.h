// The handler of run-time faults caught around the shell's steps.
#pragma once

namespace torva {
struct Context;

// Reports a fault caught around a shell step (see the fault table).
void on_fault(Context& cx, int code);
}  // namespace torva
