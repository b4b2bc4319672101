// The full-screen program editor on the program store.
#pragma once
#include <string>

namespace torva {
struct Context;

// Edits cx.sh.program with the cursor at line/column (written back when the
// editor is left), `marked` drawn in inverse colours. Returns the editor
// status: -2 Ctrl+F10 (marked := the cursor's line), -1 F10, 0..5 refusals.
int edit_program(Context& cx, int& line, int& column, int& marked, const std::string& title, int editor_page,
                 const std::string& help_file, int help_lines, int help_page);
}  // namespace torva
