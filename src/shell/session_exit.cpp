// Leaving a run for the editor at the reported place, and the one way out of
// the program. The language's `exit`, the error report and the fault handler
// all end up here.
#include "shell/session_exit.h"

#include "core/context.h"
#include "host/host_files.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "ui/report_row.h"

namespace torva {

void edit_at_cursor(Context& cx) {
  // Without an editor (a test without one) there is nothing to refuse.
  struct Editing {
    Shared& sh;
    explicit Editing(Shared& s) : sh(s) { sh.editing = true; }
    ~Editing() { sh.editing = false; }
  };
  int status;
  {
    Editing open(cx.sh);
    status = cx.services.edit_program ? cx.services.edit_program(cx) : -1;
  }
  cx.sh.editor_status = status;
  editor_fatal(cx, status);
  cx.sh.modified = -1;
}

void offer_save(Context& cx) {
  // A save that failed or was refused is offered again: a changed program is
  // given up only when the user answers the prompt with an empty name.
  if (cx.services.file_dialog)
    while (cx.sh.modified < 0 && cx.services.file_dialog(cx, -1) == 0) {}
}

void exit_program(Context& cx) {
  offer_save(cx);
  if (cx.sh.temp_screen_files) delete_matching(cx.sh.work_stem + "*.tmp");
  cx.pc.show_text(80);
  TextScreen& t = cx.pc.text;
  t.set_active_page(0);
  t.set_shown_page(0);
  t.set_colour(7, 0);
  t.newline();
  cx.pc.end_session(0);
}

void editor_fatal(Context& cx, int status) {
  if (status == -1 || status == -2) return;
  cx.pc.show_text(80);
  Console t(cx.pc);
  t.locate(25, 1);
  t.set_colour(14, 4);
  write_report_row(t, 25, ru("фатальная ошибка редактора, нажмите любую клавишу для выхода"));
  cx.pc.bell();
  cx.pc.wait_key();
  exit_program(cx);
}

}  // namespace torva
