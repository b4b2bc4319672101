/*
 * Turns one browser key press into at most one PC key. web_key tests in a fixed order: keys found
 * by name in two tables, then Enter, Escape, Tab and Backspace, then Ctrl or Alt chords by the
 * key's place, and last the typed character through CP866. Nothing is kept between calls, so the
 * three arguments alone decide the result.
 */
#include "frontends/web_keys.h"

#include "pc/cp866.h"

namespace torva {
namespace {

struct Named {
  std::string_view code;
  PcKey key;
};
constexpr Named kNamed[] = {{"F1", PcKey::F1},
                            {"F2", PcKey::F2},
                            {"F3", PcKey::F3},
                            {"F4", PcKey::F4},
                            {"F5", PcKey::F5},
                            {"F6", PcKey::F6},
                            {"F7", PcKey::F7},
                            {"F8", PcKey::F8},
                            {"F9", PcKey::F9},
                            {"F10", PcKey::F10},
                            {"F11", PcKey::F11},
                            {"F12", PcKey::F12},
                            {"Home", PcKey::Home},
                            {"ArrowUp", PcKey::Up},
                            {"PageUp", PcKey::PgUp},
                            {"ArrowLeft", PcKey::Left},
                            {"ArrowRight", PcKey::Right},
                            {"End", PcKey::End},
                            {"ArrowDown", PcKey::Down},
                            {"PageDown", PcKey::PgDn},
                            {"Insert", PcKey::Ins},
                            {"Delete", PcKey::Del}};
// The keypad's keys without Num Lock.
constexpr Named kKeypad[] = {{"Numpad7", PcKey::Home},  {"Numpad8", PcKey::Up},
                             {"Numpad9", PcKey::PgUp},  {"Numpad4", PcKey::Left},
                             {"Numpad6", PcKey::Right}, {"Numpad1", PcKey::End},
                             {"Numpad2", PcKey::Down},  {"Numpad3", PcKey::PgDn},
                             {"Numpad0", PcKey::Ins},   {"NumpadDecimal", PcKey::Del}};

// With Num Lock on, a keypad code finds nothing here and web_key goes on to the typed character,
// so Numpad7 gives '7' instead of Home.
std::optional<PcKey> named(std::string_view code, bool numlock) {
  for (const Named& n : kNamed)
    if (n.code == code) return n.key;
  if (numlock) return std::nullopt;
  for (const Named& n : kKeypad)
    if (n.code == code) return n.key;
  return std::nullopt;
}

// The character of the top-row key at this place of a US keyboard.
char top_row(std::string_view code) {
  // "Digit7" has six characters and gives '7'; the size test also keeps code[5] in range.
  if (code.size() == 6 && code.substr(0, 5) == "Digit") return code[5];
  if (code == "Minus") return '-';
  if (code == "Equal") return '=';
  return 0;
}

}  // namespace

std::optional<Key> web_key(std::string_view code, char32_t typed, int mods) {
  // AltGr types characters of its own (browsers report it as Ctrl+Alt too).
  const bool altgr = (mods & kWebAltGraph) != 0;
  // Left set, the two bits would run an AltGr character into the Ctrl+Alt exit below, and it would
  // be lost.
  const KeyMods m{(mods & kWebShift) != 0, (mods & kWebAlt) != 0 && !altgr, (mods & kWebCtrl) != 0 && !altgr};
  if (auto k = named(code, (mods & kWebNumLock) != 0)) return pc_key(*k, m);
  if (code == "Enter" || code == "NumpadEnter")
    return m.alt ? Key::ext(scan::kAltEnter) : Key::ch(keycode::kEnter);
  if (code == "Escape") return Key::ch(keycode::kEsc);
  if (code == "Tab") return m.shift ? Key::ext(scan::kShiftTab) : Key::ch(keycode::kTab);
  if (code == "Backspace") {
    // Ctrl+Backspace is the interrupt key.
    if (m.alt) return Key::ext(scan::kAltBackspace);
    return Key::ch(m.ctrl ? keycode::kInterrupt : keycode::kBackspace);
  }
  // Exactly one of Ctrl and Alt is held. Each path in this block returns, so a chord never falls
  // through to typing its character.
  if (m.alt != m.ctrl) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
      const char letter = code[3];
      if (m.alt) return Key::ext(scan::alt_letter(letter));
      // Ctrl with a letter gives its place in the alphabet: C is 'C' - 'A' + 1 = 3.
      return m.shift ? ctrl_shift_letter(letter) : Key::ch(uint8_t(letter - 'A' + 1));
    }
    if (m.alt) {
      if (uint8_t s = scan::alt_top_row(top_row(code))) return Key::ext(s);
    }
    return std::nullopt;
  }
  if (m.alt && m.ctrl) return std::nullopt;
  // A press that types nothing arrives as 0 and ends here too, along with control codes.
  if (typed < 0x20 || typed == 0x7F) return std::nullopt;
  const int b = cp866_from_unicode(typed);
  if (b > 0) return Key::ch(uint8_t(b));
  return std::nullopt;
}

}  // namespace torva
