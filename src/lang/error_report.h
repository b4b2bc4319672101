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

// Reports are shown in 14 on 4 on the text screen. With no screen mode chosen
// the system's text screen is what the user sees, so only the graphics flag
// makes it the graphics screen.
bool on_text_screen(const Context& cx);

// Row of the report: the message row, kept within the rows the text screen
// has (the graphics screen's 30 text rows are not drawn yet).
int report_row(const Context& cx);
}  // namespace torva
