// What the terminal's own description says about its keys.
#pragma once
#include <optional>

namespace torva {

// The byte the Backspace key sends by the terminfo entry of `term`
// (key_backspace): 8 (^H) or 127 (DEL). Nothing when the entry is unknown
// or gives some other string.
std::optional<unsigned char> terminfo_backspace(const char* term);

}  // namespace torva
