// What the web page asks of the session beside keys: whether work would be
// lost by leaving, the user's uploaded programs, the current program to
// download.
#pragma once

namespace torva {
struct Context;

// The session the page's calls act on.
void install_web_page_services(Context& cx);
}  // namespace torva
