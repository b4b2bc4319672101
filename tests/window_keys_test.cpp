/*
 * Checks how the window turns keyboard input into PC key codes, which takes two paths. A key press
 * goes to window_key, which gives either one Key or an empty optional, and empty means the press
 * is left to the text path. Typed text goes to window_text, which adds its keys to a vector in
 * CP866. The first two tests cover both answers of window_key and the third covers the text, so a
 * character is neither lost nor typed twice.
 */
#include "frontends/window_keys.h"

#include <gtest/gtest.h>

#include "pc/cp866.h"

namespace torva {
namespace {

// Left-hand modifier bits, joined with | for chords. Rows about the right Alt spell out KMOD_RALT,
// since it counts as Alt when alone (Alt+M gives 50) but not together with KMOD_MODE.
constexpr uint16_t kNone = KMOD_NONE, kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT,
                   kNum = KMOD_NUM;

TEST(WindowKeys, KeyEventsGiveThePcCodes) {
  struct Case {
    // The place of the key on the keyboard, the same in every layout.
    SDL_Scancode sc;
    // What the current layout makes of that key. The two disagree in the row with SDL_SCANCODE_Y
    // and 0x43d: Ctrl must still give 25, as Y is the 25th letter.
    SDL_Keycode sym;
    uint16_t mods;
    Key key;
  } cases[] = {
      {SDL_SCANCODE_F1, SDLK_F1, kNone, Key::ext(59)},
      {SDL_SCANCODE_F1, SDLK_F1, kCtrl, Key::ext(scan::kCtrlF1)},
      {SDL_SCANCODE_Z, SDLK_z, kCtrl, Key::ch(26)},
      {SDL_SCANCODE_Z, SDLK_z, uint16_t(kCtrl | kShift), Key::ext(scan::kRedo)},
      {SDL_SCANCODE_V, SDLK_v, uint16_t(kCtrl | kShift), Key::ext(scan::kPaste)},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, kShift, Key::ext(scan::kPaste)},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, kNone, Key::ext(scan::kIns)},
      {SDL_SCANCODE_F10, SDLK_F10, kNone, Key::ext(68)},
      {SDL_SCANCODE_F7, SDLK_F7, kAlt, Key::ext(scan::kAltF7)},
      {SDL_SCANCODE_F10, SDLK_F10, kCtrl, Key::ext(scan::kCtrlF10)},
      {SDL_SCANCODE_F2, SDLK_F2, kShift, Key::ext(85)},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, kNone, Key::ch(13)},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kNone, Key::ch(13)},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, kNone, Key::ch(27)},
      {SDL_SCANCODE_TAB, SDLK_TAB, kNone, Key::ch(9)},
      {SDL_SCANCODE_TAB, SDLK_TAB, kShift, Key::ext(15)},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, kNone, Key::ch(8)},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, kCtrl, Key::ch(127)},  // the interrupt key
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, kAlt, Key::ext(14)},
      {SDL_SCANCODE_UP, SDLK_UP, kNone, Key::ext(scan::kUp)},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, kNone, Key::ext(scan::kDown)},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, kNone, Key::ext(scan::kLeft)},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, kNone, Key::ext(scan::kRight)},
      {SDL_SCANCODE_HOME, SDLK_HOME, kNone, Key::ext(scan::kHome)},
      {SDL_SCANCODE_END, SDLK_END, kNone, Key::ext(scan::kEnd)},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, kNone, Key::ext(scan::kPgUp)},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, kNone, Key::ext(scan::kPgDn)},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, kNone, Key::ext(scan::kIns)},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, kNone, Key::ext(scan::kDel)},
      {SDL_SCANCODE_HOME, SDLK_HOME, kCtrl, Key::ext(scan::kCtrlHome)},
      {SDL_SCANCODE_END, SDLK_END, kCtrl, Key::ext(scan::kCtrlEnd)},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, kCtrl, Key::ext(scan::kCtrlPgUp)},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, kCtrl, Key::ext(scan::kCtrlPgDn)},
      // The keypad moves the cursor when Num Lock is off.
      {SDL_SCANCODE_KP_8, SDLK_KP_8, kNone, Key::ext(scan::kUp)},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, kNone, Key::ext(scan::kDel)},
      // Ctrl and Alt letters by their place, whatever the layout says.
      {SDL_SCANCODE_A, SDLK_a, kCtrl, Key::ch(1)},
      {SDL_SCANCODE_Z, SDLK_z, kCtrl, Key::ch(26)},
      {SDL_SCANCODE_Y, 0x43d, kCtrl, Key::ch(25)},  // "н" on the Russian layout
      {SDL_SCANCODE_Q, SDLK_q, kAlt, Key::ext(16)},
      {SDL_SCANCODE_P, SDLK_p, kAlt, Key::ext(25)},
      {SDL_SCANCODE_A, SDLK_a, kAlt, Key::ext(30)},
      {SDL_SCANCODE_L, SDLK_l, kAlt, Key::ext(38)},
      {SDL_SCANCODE_M, SDLK_m, KMOD_RALT, Key::ext(50)},
      {SDL_SCANCODE_1, SDLK_1, kAlt, Key::ext(120)},
      {SDL_SCANCODE_EQUALS, SDLK_EQUALS, kAlt, Key::ext(131)},
  };
  for (const Case& c : cases) {
    auto k = window_key(c.sc, c.sym, c.mods);
    // ASSERT, not EXPECT, because the next check dereferences k. A key with no value therefore
    // ends the test here and the later rows don't run.
    ASSERT_TRUE(k.has_value()) << SDL_GetScancodeName(c.sc) << " mods " << c.mods;
    // Both halves are printed through int, so that control codes such as 13 or 27 show as readable
    // numbers.
    EXPECT_EQ(*k, c.key) << SDL_GetScancodeName(c.sc) << " mods " << c.mods << ": got " << int(k->code) << "/"
                         << int(k->scan);
  }
}

// An empty result depends on the modifiers, not on the key alone: keypad 8 is left to the text
// with Num Lock on but is the Up key above with it off, and Q with the left Alt gives 16 there.
TEST(WindowKeys, TypingKeysAreLeftToTheText) {
  struct Case {
    SDL_Scancode sc;
    SDL_Keycode sym;
    uint16_t mods;
  } cases[] = {
      {SDL_SCANCODE_A, SDLK_a, kNone},
      {SDL_SCANCODE_A, SDLK_a, kShift},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, kNone},
      {SDL_SCANCODE_1, SDLK_1, kNone},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, kNum},              // Num Lock on: a digit
      {SDL_SCANCODE_Q, SDLK_q, KMOD_RALT | KMOD_MODE},   // AltGr types
      {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LALT},  // nothing on the PC
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kShift},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(window_key(c.sc, c.sym, c.mods).has_value())
        << SDL_GetScancodeName(c.sc) << " mods " << c.mods;
}

// Whatever can't be typed is dropped without stopping the rest: the euro sign, control characters
// and broken UTF-8 vanish while a following x or b survives. On the PC ♪ is code 13, the same as
// Return, so letting it through would press Enter. "\xFF" and "b" are separate literals because b
// is a hex digit and would join the escape.
TEST(WindowKeys, TextArrivesInCp866) {
  struct Case {
    const char* utf8;
    // A std::string, so that EXPECT_EQ compares the bytes and not two pointers.
    std::string cp866;
  } cases[] = {
      {"a", "a"},
      {"Привет, мир!", ru("Привет, мир!")},
      {"ёЁ№", "\xF1\xF0\xFC"},
      {"€x", "x"},  // no CP866 spelling: left out, not a "?"
      {"?", "?"},
      {"\t\r\x7f", ""},  // control keys come as key events
      {"☺♪⌂x", "x"},     // and so do the codes these glyphs stand for (Ctrl+A, the interrupt key)
      {"\xD0", ""},      // a cut sequence
      {"\xFF"
       "b",
       "b"},
  };
  for (const Case& c : cases) {
    // New for each row, as window_text fills a vector it is handed.
    std::vector<Key> keys;
    window_text(c.utf8, keys);
    std::string got;
    // One byte per key in order of arrival, so a lost, extra or swapped key changes the string.
    for (Key k : keys) got += char(k.code);
    EXPECT_EQ(got, c.cp866) << c.utf8;
  }
}

}  // namespace
}  // namespace torva
