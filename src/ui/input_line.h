// One-line text entry at the cursor, editing at the end only.
#pragma once
#include <string>

namespace torva {
struct Context;
void input_line(Context& cx, std::string& text);
}  // namespace torva
