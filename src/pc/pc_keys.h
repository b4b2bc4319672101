// Scan codes the PC BIOS gives for the keys that change with Shift, Ctrl and
// Alt, for frontends that see the host's keys and modifiers.
#pragma once
#include <cstdint>

#include "pc/key.h"

namespace torva {

enum class PcKey {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Home,
  Up,
  PgUp,
  Left,
  Right,
  End,
  Down,
  PgDn,
  Ins,
  Del
};

struct KeyMods {
  bool shift = false, alt = false, ctrl = false;
};

// The key a frontend makes of Ctrl+Shift with a letter ('A'..'Z'): redo
// and paste, which the PC keyboard had no code for; Ctrl with the letter,
// as the BIOS gave it, for the others.
inline Key ctrl_shift_letter(char upper) {
  if (upper == 'Z') return Key::ext(scan::kRedo);
  if (upper == 'V') return Key::ext(scan::kPaste);
  return Key::ch(uint8_t(upper - 'A' + 1));
}

// The BIOS looks at Alt first, then Ctrl, then Shift. Shift+Ins pastes from
// the desktop, as in the host's own programs.
inline Key pc_key(PcKey k, KeyMods m) {
  if (k == PcKey::Ins && m.shift && !m.ctrl && !m.alt) return Key::ext(scan::kPaste);
  static constexpr uint8_t scans[][4] = {
      // plain, Shift, Ctrl, Alt
      {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},  {62, 87, 97, 107},  {63, 88, 98, 108},
      {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111}, {67, 92, 102, 112}, {68, 93, 103, 113},
      {133, 135, 137, 139}, {134, 136, 138, 140}, {71, 71, 119, 151}, {72, 72, 141, 152}, {73, 73, 132, 153},
      {75, 75, 115, 155},   {77, 77, 116, 157},   {79, 79, 117, 159}, {80, 80, 145, 160}, {81, 81, 118, 161},
      {82, 82, 146, 162},   {83, 83, 147, 163}};
  int column = m.alt ? 3 : m.ctrl ? 2 : m.shift ? 1 : 0;
  return Key::ext(scans[int(k)][column]);
}

namespace scan {
constexpr uint8_t kAltBackspace = 14, kShiftTab = 15, kAltEnter = 28;
// Alt with a digit, '-' or '=' (the top row of the keyboard), or 0.
constexpr uint8_t alt_top_row(char c) {
  if (c >= '1' && c <= '9') return uint8_t(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}
}  // namespace scan

}  // namespace torva
