/*
 * Writes an error on the message row and waits for a key, leaving the failing place in the shared
 * state for the editor. show_error_report runs the whole sequence for a line error; fault handling
 * calls show_report_row alone.
 */
#include "shell/error_display.h"

#include "commands/screen_preservation.h"
#include "core/context.h"
#include "lang/numbers.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "shell/run_record.h"
#include "shell/session_exit.h"
#include "ui/report_row.h"

namespace torva {

bool on_text_screen(const Context& cx) { return cx.gfx.text_flag || !cx.gfx.graphics_flag; }

int report_row(const Context& cx) {
  int row = cx.gfx.message_row;
  const int rows = Console(cx.pc).rows();
  // Row 30 on a 25-row display becomes 25; row 0 becomes 1.
  if (row > rows) row = rows;
  return row < 1 ? 1 : row;
}

std::string report_text(const std::string& message, int line, int column) {
  return message + ru(" в строке") + print_form(float(line)) + ru(", столбец") + print_form(float(column));
}

bool show_report_row(Context& cx, const std::string& message, int column, bool in_run, bool at_zero) {
  Shared& sh = cx.sh;
  Console t(cx.pc);
  const int row = report_row(cx);
  t.locate(row, 1);
  if (on_text_screen(cx)) t.set_colour(14, 4);
  else t.set_foreground(14);

  // Set before report_text is called with them: error column 5 with an indent of 2 is reported as
  // 7.
  sh.editor_line = sh.executing_line;
  sh.editor_column = column + sh.indent_count;
  const bool placed = at_zero || (sh.editor_line != 0 && sh.editor_column != 0);
  write_report_row(t, row, placed ? report_text(message, sh.editor_line, sh.editor_column) : message);
  if (in_run) keep_last_screen(cx);
  cx.pc.wait_key();
  return placed;
}

void show_error_report(Context& cx, const LineError& e) {
  int save = -1;
  // Kept before the report is written, or its row would be part of the kept screen.
  preserve_output_screen(cx, save);
  // Noted before the tone, which takes time a time limit may end the run in.
  const bool in_run = note_run_error(cx, run_error_of(cx, e));
  cx.pc.tone(111, 22);
  show_report_row(cx, e.message, e.column, in_run, true);
  cx.sh.continue_line = cx.sh.editor_line;
  edit_at_cursor(cx);
}

}  // namespace torva
