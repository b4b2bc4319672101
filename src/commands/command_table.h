// The command table: dispatch of a command line to the handler of its slot.
#pragma once
#include "lang/keywords.h"

namespace torva {
struct Context;

// Dispatches the line buffer; error 29 at column 1 for an unknown word.
void execute_command(Context& cx);
}  // namespace torva
