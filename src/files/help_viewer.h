// The help file in a full-screen scrolling view on its own text page.
#pragma once
#include <string>

namespace torva {
struct Context;
// Returns -1 closed with Esc, 0 message shown, 1 bad count, 2 bad page, 3 bad file.
// A `topic` (a command word or function name) opens the help at the line
// that explains it.
int show_help(Context& cx, const std::string& path, int count, int page, const std::string& topic = {});
}  // namespace torva
