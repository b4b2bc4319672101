/*
 * Turns SDL keyboard input into PC keys along two paths: window_key takes key events, window_text
 * takes typed UTF-8. window_key tries function and cursor keys first, then Enter, Escape, Tab and
 * Backspace, and last letters and top-row keys held with Ctrl or Alt. For a plain character key it
 * returns nothing, because the character comes as text; answering in both places would type it
 * twice. Neither function keeps state.
 */
#include "frontends/window_keys.h"

#include "pc/cp866.h"
#include "pc/pc_keys.h"

namespace torva {
namespace {

std::optional<PcKey> named(SDL_Keycode sym, bool numlock) {
  // Needs F1 to F12 to stand in unbroken order in PcKey as they do in SDL: F3 is F1 plus 2 in
  // both.
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return PcKey(int(PcKey::F1) + int(sym - SDLK_F1));
  switch (sym) {
    case SDLK_HOME: return PcKey::Home;
    case SDLK_UP: return PcKey::Up;
    case SDLK_PAGEUP: return PcKey::PgUp;
    case SDLK_LEFT: return PcKey::Left;
    case SDLK_RIGHT: return PcKey::Right;
    case SDLK_END: return PcKey::End;
    case SDLK_DOWN: return PcKey::Down;
    case SDLK_PAGEDOWN: return PcKey::PgDn;
    case SDLK_INSERT: return PcKey::Ins;
    case SDLK_DELETE: return PcKey::Del;
    default: break;
  }
  if (numlock) return std::nullopt;  // the keypad types digits
  switch (sym) {
    case SDLK_KP_7: return PcKey::Home;
    case SDLK_KP_8: return PcKey::Up;
    case SDLK_KP_9: return PcKey::PgUp;
    case SDLK_KP_4: return PcKey::Left;
    case SDLK_KP_6: return PcKey::Right;
    case SDLK_KP_1: return PcKey::End;
    case SDLK_KP_2: return PcKey::Down;
    case SDLK_KP_3: return PcKey::PgDn;
    case SDLK_KP_0: return PcKey::Ins;
    case SDLK_KP_PERIOD: return PcKey::Del;
    default: return std::nullopt;
  }
}

// The character of the top-row key at this place of a US keyboard.
char top_row(SDL_Scancode sc) {
  // SDL places the scancode of 0 after that of 9, so 0 needs a test of its own.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return char('1' + (sc - SDL_SCANCODE_1));
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc == SDL_SCANCODE_MINUS) return '-';
  if (sc == SDL_SCANCODE_EQUALS) return '=';
  return 0;
}

}  // namespace

std::optional<Key> window_key(SDL_Scancode sc, SDL_Keycode sym, uint16_t mods) {
  // AltGr types characters of its own: its text comes as text.
  const bool altgr = (mods & KMOD_MODE) != 0;
  const KeyMods m{(mods & KMOD_SHIFT) != 0, (mods & KMOD_ALT) != 0 && !altgr, (mods & KMOD_CTRL) != 0};
  if (auto k = named(sym, (mods & KMOD_NUM) != 0)) return pc_key(*k, m);
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return m.alt ? Key::ext(scan::kAltEnter) : Key::ch(keycode::kEnter);
    case SDLK_ESCAPE: return Key::ch(keycode::kEsc);
    case SDLK_TAB: return m.shift ? Key::ext(scan::kShiftTab) : Key::ch(keycode::kTab);
    case SDLK_BACKSPACE:
      // Ctrl+Backspace is the interrupt key.
      if (m.alt) return Key::ext(scan::kAltBackspace);
      return Key::ch(m.ctrl ? keycode::kInterrupt : keycode::kBackspace);
    default: break;
  }
  if (m.alt == m.ctrl) return std::nullopt;  // plain (text), or Ctrl+Alt
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    // The scancode names the place, so Ctrl with the key at C gives 3 under a Cyrillic layout too.
    char letter = char('A' + (sc - SDL_SCANCODE_A));
    if (m.ctrl && m.shift) return ctrl_shift_letter(letter);
    return m.ctrl ? Key::ch(uint8_t(letter - 'A' + 1)) : Key::ext(scan::alt_letter(letter));
  }
  if (m.alt) {
    if (uint8_t s = scan::alt_top_row(top_row(sc))) return Key::ext(s);
  }
  return std::nullopt;
}

void window_text(std::string_view utf8, std::vector<Key>& out) {
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow; -1 marks a byte that cannot start a character.
    const int extra = c < 0x80             ? 0
                      : (c & 0xE0) == 0xC0 ? 1
                      : (c & 0xF0) == 0xE0 ? 2
                      : (c & 0xF8) == 0xF0 ? 3
                                           : -1;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes. Я is D0 AF: 0x10 shifted by 6, with 0x2F added, gives U+042F.
    char32_t cp = extra > 0 ? c & (0x3F >> extra) : c;
    // A sequence cut off by the end of the text fails here, before the loop could read past it.
    bool ok = extra >= 0 && i + size_t(extra) < utf8.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(utf8[i + size_t(k)]);
      ok = (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    // After a malformed sequence only one byte is skipped, so C3 41 loses the C3 and still types
    // A.
    i += ok ? size_t(extra) + 1 : 1;
    if (!ok || cp < 0x20 || cp == 0x7F) continue;  // control keys come as key events
    // A control code's glyph (☺, ⌂) is no text either: as a key it would
    // act as Ctrl and a letter, or stop the run.
    const int b = cp866_from_unicode(cp);
    if (b >= 0x20 && b != keycode::kInterrupt) out.push_back(Key::ch(uint8_t(b)));
  }
}

}  // namespace torva
