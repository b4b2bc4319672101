// Command lines are carried out by the command layer, which lies above the
// language: it hands its dispatch down once, when it is linked in.
#pragma once

namespace torva {
struct Context;

using CommandDispatch = void (*)(Context&);
void set_command_dispatch(CommandDispatch dispatch);

// Runs the line buffer as a command; error 29 at column 1 when no command
// layer is linked in.
void dispatch_command(Context& cx);
}  // namespace torva
