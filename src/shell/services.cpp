#include "shell/services.h"

#include "files/file_dialog.h"
#include "files/help_viewer.h"
#include "shell/context.h"

namespace torva {

void install_services(Context& cx) {
  cx.services.file_dialog = file_dialog;
  cx.services.show_help = [](Context& c, int page) {
    show_help(c, c.sh.help_file, c.sh.help_lines, page);
  };
}

}  // namespace torva
