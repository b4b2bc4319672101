// The help file in a full-screen scrolling view on its own text page.
#pragma once
#include <string>

namespace torva {
struct Context;
// Returns -1 closed with Esc, 0 message shown, 1 bad count, 2 bad page, 3 bad file.
int show_help(Context& cx, const std::string& path, int count, int page);
}  // namespace torva
