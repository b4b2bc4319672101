// A key as the PC keyboard delivers it: one byte, or 0 and a scan code.
#pragma once
#include <cstdint>

namespace torva {

struct Key {
  uint8_t code = 0;  // CP866 character or control code; 0 for an extended key
  uint8_t scan = 0;  // scan code of an extended key
  bool extended() const { return code == 0; }
  static Key ch(uint8_t c) { return Key{c, 0}; }
  static Key ext(uint8_t s) { return Key{0, s}; }
  friend bool operator==(Key a, Key b) { return a.code == b.code && a.scan == b.scan; }
};

namespace keycode {
constexpr uint8_t kCtrlC = 3, kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kInterrupt = 127;
}

// Keys that stop a running program: the interrupt key, and Ctrl+C, which
// terminal users press out of habit. Elsewhere Ctrl+C is an ordinary key.
constexpr bool stops_run(Key k) {
  return k.code != 0 && (k.code == keycode::kInterrupt || k.code == keycode::kCtrlC);
}

namespace scan {
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67,
                  kF10 = 68;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                  kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kCtrlF10 = 103, kAltF7 = 110, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119,
                  kCtrlPgUp = 132;
constexpr uint8_t kCtrlF1 = 94;
// Keys no PC keyboard had, made by the frontends from host keys. Their codes
// lie above every BIOS scan code so that no program or dialog mistakes them.
constexpr uint8_t kRedo = 240;   // Ctrl+Shift+Z
constexpr uint8_t kPaste = 241;  // Shift+Ins, Ctrl+Shift+V: the desktop's clipboard
constexpr uint8_t kF12 = 134;
// Scan code of Alt+letter ('A'..'Z'), or 0.
constexpr uint8_t alt_letter(char upper) {
  constexpr uint8_t codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return (upper >= 'A' && upper <= 'Z') ? codes[upper - 'A'] : 0;
}
}  // namespace scan

}  // namespace torva

namespace torva {
// F12 turns the watch panel on and off; the frontends take it, so it never
// reaches a program or a dialog.
constexpr bool toggles_watch(Key k) { return k.code == 0 && k.scan == scan::kF12; }
}  // namespace torva
