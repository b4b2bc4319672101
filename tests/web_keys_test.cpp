// The page's key mapping: what the browser says of a key press (its place,
// the character typed, the modifiers) made into the PC's key.
#include "frontends/web_keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "pc/cp866.h"

namespace torva {
namespace {

constexpr int kNone = 0, kShift = kWebShift, kCtrl = kWebCtrl, kAlt = kWebAlt, kNum = kWebNumLock;

TEST(WebKeys, KeyPressesGiveThePcCodes) {
  struct Case {
    const char* code;
    char32_t typed;
    int mods;
    Key key;
  } cases[] = {
      {"F1", 0, kNone, Key::ext(scan::kF1)},
      {"F1", 0, kCtrl, Key::ext(scan::kCtrlF1)},
      {"F7", 0, kAlt, Key::ext(scan::kAltF7)},
      {"F10", 0, kCtrl, Key::ext(scan::kCtrlF10)},
      {"F2", 0, kShift, Key::ext(85)},
      {"F12", 0, kNone, Key::ext(scan::kF12)},
      {"Enter", 0, kNone, Key::ch(keycode::kEnter)},
      {"NumpadEnter", 0, kNone, Key::ch(keycode::kEnter)},
      {"Enter", 0, kAlt, Key::ext(scan::kAltEnter)},
      {"Escape", 0, kNone, Key::ch(keycode::kEsc)},
      {"Tab", 0, kNone, Key::ch(keycode::kTab)},
      {"Tab", 0, kShift, Key::ext(scan::kShiftTab)},
      {"Backspace", 0, kNone, Key::ch(keycode::kBackspace)},
      {"Backspace", 0, kCtrl, Key::ch(keycode::kInterrupt)},
      {"Backspace", 0, kAlt, Key::ext(scan::kAltBackspace)},
      {"ArrowUp", 0, kNone, Key::ext(scan::kUp)},
      {"Home", 0, kCtrl, Key::ext(scan::kCtrlHome)},
      {"PageDown", 0, kCtrl, Key::ext(scan::kCtrlPgDn)},
      {"Insert", 0, kNone, Key::ext(scan::kIns)},
      {"Insert", 0, kShift, Key::ext(scan::kPaste)},
      {"Delete", 0, kNone, Key::ext(scan::kDel)},
      // The keypad moves the cursor while Num Lock is off, and types with it on.
      {"Numpad8", 0, kNone, Key::ext(scan::kUp)},
      {"NumpadDecimal", 0, kNone, Key::ext(scan::kDel)},
      {"Numpad8", U'8', kNum, Key::ch('8')},
      // Ctrl and Alt letters by their place, whatever the layout types.
      {"KeyA", U'a', kCtrl, Key::ch(1)},
      {"KeyY", U'н', kCtrl, Key::ch(25)},
      {"KeyZ", U'z', kCtrl, Key::ch(26)},
      {"KeyZ", U'Z', kCtrl | kShift, Key::ext(scan::kRedo)},
      {"KeyV", U'V', kCtrl | kShift, Key::ext(scan::kPaste)},
      {"KeyC", U'C', kCtrl | kShift, Key::ch(3)},
      {"KeyQ", U'q', kAlt, Key::ext(16)},
      {"KeyM", U'ь', kAlt, Key::ext(50)},
      {"Digit1", U'1', kAlt, Key::ext(120)},
      {"Equal", U'=', kAlt, Key::ext(131)},
      // Characters as the layout types them, Cyrillic and AltGr included.
      {"KeyA", U'a', kNone, Key::ch('a')},
      {"KeyA", U'A', kShift, Key::ch('A')},
      {"Semicolon", U'ж', kNone, Key::ch(0xA6)},
      {"Semicolon", U'Ж', kShift, Key::ch(0x86)},
      {"KeyE", U'ё', kNone, Key::ch(0xF1)},
      {"Digit2", U'@', kShift, Key::ch('@')},
      {"KeyQ", U'@', kCtrl | kAlt | kWebAltGraph, Key::ch('@')},
      {"Space", U' ', kNone, Key::ch(' ')},
  };
  for (const Case& c : cases) {
    std::optional<Key> k = web_key(c.code, c.typed, c.mods);
    ASSERT_TRUE(k.has_value()) << c.code << " mods " << c.mods;
    EXPECT_EQ(*k, c.key) << c.code << " mods " << c.mods << ": got " << int(k->code) << "/" << int(k->scan);
  }
}

TEST(WebKeys, PressesThatMeanNothingToThePcGiveNoKey) {
  struct Case {
    const char* code;
    char32_t typed;
    int mods;
  } cases[] = {
      {"ShiftLeft", 0, kShift},      // a modifier alone
      {"KeyA", U'a', kCtrl | kAlt},  // Ctrl+Alt without AltGr
      {"Digit5", U'5', kCtrl},       // Ctrl with a key that has no control code
      {"KeyA", U'\x7f', kNone},      // a control character typed
      {"KeyA", U'€', kNone},         // a character CP866 lacks
      {"KeyA", U'😀', kNone},         // outside the BMP
      {"MediaPlayPause", 0, kNone},  // a key the PC never had
  };
  for (const Case& c : cases) EXPECT_FALSE(web_key(c.code, c.typed, c.mods).has_value()) << c.code;
}

}  // namespace
}  // namespace torva
