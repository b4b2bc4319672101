// The check every drawing command and the picture export make first.
#pragma once

namespace torva {
struct Context;
// True on the graphics screen in a running program; otherwise error 16 at
// column 1 (the one-line prompt of command mode cannot draw either).
bool drawing_allowed(Context& cx);
}  // namespace torva
