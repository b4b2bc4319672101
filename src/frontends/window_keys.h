// The window's keys as the PC keyboard gives them. Keys that type a
// character arrive as SDL text (so the user's layout, Cyrillic included,
// decides what they type); the others come from the key events.
#pragma once
#include <SDL_keyboard.h>

#include <optional>
#include <string_view>
#include <vector>

#include "pc/key.h"

namespace torva {

// The key a key event gives by itself (a function, cursor or editing key,
// Ctrl or Alt with a letter or digit), or nothing when it types text or
// means nothing to the PC. Ctrl and Alt letters go by the key's place on the
// keyboard, as scan codes do, whatever the layout.
std::optional<Key> window_key(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mods);

// CP866 keys of typed UTF-8 text; characters CP866 lacks are left out, and
// so are control codes and their glyphs (those keys come as key events).
void window_text(std::string_view utf8, std::vector<Key>& out);

}  // namespace torva
