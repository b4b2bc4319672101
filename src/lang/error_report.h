// Interpreter errors: message texts and the one-line report.
#pragma once
#include <string>
#include <string_view>

namespace torva {
class Console;
struct Context;
class TextScreen;

// Message of an error number in CP866; "" for numbers without a message.
std::string error_text(int number);

// Fills the stop message; during a run hands the error to the shell's
// `show_error` service, which shows it to the user.
void report_error(Context& cx);

// Sets the error number and column, then report_error.
void raise_error(Context& cx, int number, int column);

// Reports are shown in 14 on 4 on the text screen. With no screen mode chosen
// the system's text screen is what the user sees, so only the graphics flag
// makes it the graphics screen.
bool on_text_screen(const Context& cx);

// The report of a failing line: the message, " в строке", the line,
// ", столбец" and the column, both numbers in the print form.
std::string report_text(const std::string& message, int line, int column);

// Writes text from column 1 of the row in the current colours, cell by cell:
// a report on the bottom row must not scroll the program's screen, so what
// does not fit the row is cut. The cursor ends just after the text.
void write_report_row(Console& t, int row, std::string_view text);

// Row of the report: the message row, kept within the rows the display has
// (a run from the menu shows the text screen even when the program's last
// screen command chose graphics).
int report_row(const Context& cx);
}  // namespace torva
