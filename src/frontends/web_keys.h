// The page's keys as the PC keyboard gives them. The page hands over what
// the browser says of a key press: the key's place on the keyboard
// (KeyboardEvent.code), the character it types (0 when none) and the
// modifiers. Characters follow the user's layout, Cyrillic included; Ctrl
// and Alt letters go by the key's place, as scan codes do.
#pragma once
#include <optional>
#include <string_view>

#include "pc/key.h"
#include "pc/pc_keys.h"

namespace torva {

// Modifier bits as the page passes them.
enum WebMods { kWebShift = 1, kWebCtrl = 2, kWebAlt = 4, kWebNumLock = 8, kWebAltGraph = 16 };

// The PC key of a key press, or nothing when it means nothing to the PC.
std::optional<Key> web_key(std::string_view code, char32_t typed, int mods);

}  // namespace torva
