// execute_line: comments, labels, division-mode lines, assignments; every
// other line goes to the command dispatcher.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "core/context.h"
#include "lang/errors.h"

namespace torva {

void execute_line(Context& cx);
// The same without the keyboard poll that follows a letter line that did
// not fail; true when that poll is due.
bool execute_line_unpolled(Context& cx);

// Assignment target of a numeric line.
struct NumericTarget {
  int letter = 0;
  int kind = 0;  // 0 variable, 1 X[i], 2 X[i,j], -1 X[], -2 X[,]
  float i = 0, j = 0;
  size_t name_end = 0;  // 1-based position of the operator character
};
void store_numeric_result(Context& cx, const NumericTarget& t, float v);

// Appends the text of the string item at 1-based position `pos` of the line
// buffer to `acc`; returns the next item position.
size_t append_string_item(Context& cx, std::string& acc, size_t pos);

// The two comma-separated arguments and ")" of %CHR and %MID; `column` is
// the position before the first argument minus one. Returns the next item
// position (")" + 2), or 0 after an error.
size_t parse_two_arguments(Context& cx, size_t column, float& a, float& b);

// What every executed line sets before its own work: its indent and an
// empty stop message (comments and labels too), then, for the lines that
// do work, no fill, no error and the error column to start from.
inline void start_line(Shared& sh, int indent) {
  sh.indent_count = indent;
  if (!sh.stop_message.empty()) [[unlikely]]
    sh.stop_message.clear();
}
inline void start_work(Shared& sh, int column) {
  sh.fill_index = sh.fill_row = sh.fill_col = 0;
  sh.error_number = err::none;
  sh.error_column = column;
}

// The division mode a line sets: exactly "!nul" 0, "!one" 1, "!err" -1;
// kNoDivisionMode for any other line.
constexpr int kNoDivisionMode = -2;
int division_mode_line(std::string_view line);

// The executor's keyboard poll after a letter line: the interrupt key stops
// the run, any other key becomes the last key code. Mostly a queue test.
void take_polled_key(Context& cx, Key k);
inline void poll_keyboard(Context& cx) {
  if (std::optional<Key> k = cx.pc.poll_key()) take_polled_key(cx, *k);
}
}  // namespace torva
