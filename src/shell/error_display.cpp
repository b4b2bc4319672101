#include "shell/error_display.h"

#include "commands/screen_preservation.h"
#include "core/context.h"
#include "lang/error_report.h"
#include "lang/session_exit.h"
#include "pc/console.h"

namespace torva {

void show_error_report(Context& cx) {
  Shared& sh = cx.sh;
  int save = -1;
  preserve_output_screen(cx, save);
  cx.pc.tone(111, 22);

  Console t(cx.pc);
  const int row = report_row(cx);
  t.locate(row, 1);
  if (on_text_screen(cx)) t.set_colour(14, 4);
  else t.set_foreground(14);

  sh.editor_line = sh.executing_line;
  sh.editor_column = sh.error_column + sh.indent_count;
  write_report_row(t, row, report_text(sh.stop_message, sh.editor_line, sh.editor_column));

  cx.pc.wait_key();
  sh.continue_line = sh.editor_line;
  edit_at_cursor(cx);
}

}  // namespace torva
