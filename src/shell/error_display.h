// What the user sees of an interpreter error or a fault during a run.
#pragma once
#include <string>

#include "lang/errors.h"

namespace torva {
struct Context;

// The output screen is kept, the fault tone sounds, the report appears on
// the message row, a key is awaited and the editor opens at the column.
void show_error_report(Context& cx, const LineError& e);

// The report row at the running line: the editor's line and column set
// from `column`, the message with them written on the message row, a run's
// last screen kept, a key awaited. Without `at_zero` a line or column of 0
// is no place for the editor: the row shows the message alone and the
// result is false.
bool show_report_row(Context& cx, const std::string& message, int column, bool in_run, bool at_zero);

// Reports are shown in 14 on 4 on the text screen. With no screen mode chosen
// the system's text screen is what the user sees, so only the graphics flag
// makes it the graphics screen.
bool on_text_screen(const Context& cx);

// The report of a failing line: the message, " в строке", the line,
// ", столбец" and the column, both numbers in the print form.
std::string report_text(const std::string& message, int line, int column);

// Row of the report: the message row, kept within the rows the display has
// (a run from the menu shows the text screen even when the program's last
// screen command chose graphics).
int report_row(const Context& cx);
}  // namespace torva
