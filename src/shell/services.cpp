#include "shell/services.h"

#include "files/file_dialog.h"
#include "shell/context.h"

namespace torva {

void install_services(Context& cx) {
  cx.services.file_dialog = file_dialog;
}

}  // namespace torva
