// Interpreter errors: message texts and the one-line report.
#pragma once
#include <string>

namespace torva {
struct Context;

// Message of an error number in CP866; "" for numbers without a message.
std::string error_text(int number);

// Fills the stop message; during a run shows the report row, sounds the
// fault tone, waits for a key and opens the editor at the line.
void report_error(Context& cx);

// Sets the error number and column, then report_error.
void raise_error(Context& cx, int number, int column);
}  // namespace torva
