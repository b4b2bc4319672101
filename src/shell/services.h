// Connects the editor, the file dialog and the help viewer to the shell.
// Tests that want doubles set Context::services themselves instead.
#pragma once

namespace torva {
struct Context;
void install_services(Context& cx);
}  // namespace torva
