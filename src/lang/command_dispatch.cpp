/*
 * Keeps one global dispatch pointer, null until set_command_dispatch stores it; storing again
 * replaces it for later commands.
 */
#include "lang/command_dispatch.h"

#include "lang/error_report.h"

namespace torva {

namespace {
CommandDispatch g_dispatch = nullptr;
}

void set_command_dispatch(CommandDispatch dispatch) { g_dispatch = dispatch; }

void dispatch_command(Context& cx) {
  if (g_dispatch) g_dispatch(cx);
  else raise_error(cx, err::unknown_operator, 1);
}

}  // namespace torva
