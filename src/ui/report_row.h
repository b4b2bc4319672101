// A one-line message written over a row of the screen.
#pragma once
#include <string_view>

namespace torva {
class Console;

// Writes text from column 1 of the row in the current colours, cell by cell:
// a report on the bottom row must not scroll the program's screen, so what
// does not fit the row is cut. The cursor ends just after the text.
void write_report_row(Console& t, int row, std::string_view text);

}  // namespace torva
