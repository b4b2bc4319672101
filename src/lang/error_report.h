// Interpreter errors: the error state of a failing line and the LineError
// that carries it out of the line.
#pragma once
#include "lang/errors.h"

namespace torva {
struct Context;

// Fills the stop message from the error number. A number with a message
// stops the line: during a run it throws the LineError, which the run
// control takes and shows; command mode keeps silent, so the typed line goes
// on and its stop message is printed after it.
void report_error(Context& cx);

// Sets the error number and column, then report_error.
void raise_error(Context& cx, int number, int column);

// The error the state holds.
LineError line_error(const Context& cx);

}  // namespace torva
