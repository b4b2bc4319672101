#include "shell/services.h"

#include "core/context.h"
#include "editor/editor.h"
#include "files/file_dialog.h"
#include "files/help_viewer.h"
#include "shell/error_display.h"
#include "shell/session_exit.h"

namespace torva {

void install_services(Context& cx) {
  cx.services.file_dialog = file_dialog;
  cx.services.show_error = show_error_report;
  cx.services.exit_program = exit_program;
  cx.services.show_help = [](Context& c, int page) { show_help(c, c.sh.help_file, c.sh.help_lines, page); };
  // The editor opens at the shell's editor position with the continue line
  // marked, on page 1 with help on page 2, and hands its position back.
  // Running out of text memory ends the editor with a fatal status, and the
  // program ends after it: edits made before that must still be offered for
  // saving at the exit.
  cx.services.edit_program = [](Context& c) {
    Shared& sh = c.sh;
    int marked = sh.continue_line;
    const auto before = sh.program;
    int status = edit_program(c, sh.editor_line, sh.editor_column, marked, sh.title_line, 1, sh.help_file,
                              sh.help_lines, 2);
    if (status == -2) sh.continue_line = marked;
    if (status >= 0 && sh.program != before) sh.modified = -1;
    return status;
  };
}

}  // namespace torva
