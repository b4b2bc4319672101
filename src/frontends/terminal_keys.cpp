#include "frontends/terminal_keys.h"

#include "pc/cp866.h"
#include "pc/pc_keys.h"

namespace torva {
namespace {

// Keys with scan codes that change with Shift, Ctrl and Alt, in the order
// of PcKey.
enum Named {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
  kNone
};

using scan::kAltBackspace, scan::kShiftTab, scan::kAltEnter;
constexpr uint8_t kCtrlAt = 3;

// Modifiers as xterm encodes them: parameter = 1 + bits.
using Mods = KeyMods;
Mods mods_of(int param) {
  int bits = param > 1 ? param - 1 : 0;
  return Mods{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};  // Meta counts as Alt
}

Key named_key(Named n, Mods m) { return pc_key(PcKey(int(n)), m); }

uint8_t alt_top_row(uint8_t c) { return scan::alt_top_row(char(c)); }

// The Latin letter on the same key of the Russian layout, so that Alt
// shortcuts work while the Russian layout is active.
char latin_of_cyrillic(char32_t cp) {
  static constexpr char kLower[32] = {// а..я
                                      'F', ',', 'D', 'U', 'L', 'T', ';', 'P',  'B', 'Q', 'R',
                                      'K', 'V', 'Y', 'J', 'G', 'H', 'C', 'N',  'E', 'A', '[',
                                      'W', 'X', 'I', 'O', ']', 'S', 'M', '\'', '.', 'Z'};
  if (cp >= U'А' && cp <= U'Я') cp += 0x20;
  if (cp >= U'а' && cp <= U'я') return kLower[cp - U'а'];
  return 0;
}

// A key given by its character and modifiers (Esc before a character, or
// the CSI u form some terminals use for keys they would otherwise confuse).
void char_key(char32_t cp, Mods m, std::vector<Key>& out) {
  switch (cp) {
    // Backspace is 8 on the PC and Ctrl+Backspace 127, the interrupt key.
    case 8:
    case 127:
      out.push_back(m.alt ? Key::ext(kAltBackspace)
                          : Key::ch(m.ctrl ? keycode::kInterrupt : keycode::kBackspace));
      return;
    case 9: out.push_back(m.shift ? Key::ext(kShiftTab) : Key::ch(keycode::kTab)); return;
    case 10:
    case 13: out.push_back(m.alt ? Key::ext(kAltEnter) : Key::ch(keycode::kEnter)); return;
    case 27: out.push_back(Key::ch(keycode::kEsc)); return;
    default: break;
  }
  if (cp < 32 || cp == 127) return;
  if (cp < 128) {
    char upper = ascii_upper(char(cp));
    if (m.alt) {
      uint8_t s = scan::alt_letter(upper);
      if (!s) s = alt_top_row(uint8_t(cp));
      if (s) out.push_back(Key::ext(s));
      return;
    }
    if (m.ctrl && m.shift && upper >= 'A' && upper <= 'Z') {
      out.push_back(ctrl_shift_letter(upper));
      return;
    }
    if (m.ctrl) {
      if (upper >= 'A' && upper <= 'Z') out.push_back(Key::ch(uint8_t(upper - 'A' + 1)));
      else if (cp == '@' || cp == ' ' || cp == '2') out.push_back(Key::ext(kCtrlAt));
      return;
    }
    if (m.shift && upper != char(cp)) cp = char32_t(upper);
    out.push_back(Key::ch(uint8_t(cp)));
    return;
  }
  if (m.alt) {
    if (char latin = latin_of_cyrillic(cp)) {
      if (uint8_t s = scan::alt_letter(latin)) out.push_back(Key::ext(s));
    }
    return;
  }
  // Only real CP866 characters: the PC glyphs of control codes (a typed
  // smiley, say) must not turn into control keys.
  int b = cp866_from_unicode(cp);
  if (b >= 128) out.push_back(Key::ch(uint8_t(b)));
}

// Numbers of a parameter string such as "1;5" (sub-parameters after ':'
// are dropped); missing ones are 1.
std::vector<int> numbers(std::string_view p) {
  std::vector<int> v(1, -1);
  bool sub = false;
  for (char c : p) {
    if (c == ';') {
      v.push_back(-1);
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub) {
      int& n = v.back();
      n = (n < 0 ? 0 : n) * 10 + (c - '0');
      if (n > 1000000) n = 1000000;
    }
  }
  for (int& n : v)
    if (n < 0) n = 1;
  return v;
}

Named tilde_key(int n) {
  switch (n) {
    case 1:
    case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4:
    case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: return kF1;
    case 12: return kF2;
    case 13: return kF3;
    case 14: return kF4;
    case 15: return kF5;
    case 17: return kF6;
    case 18: return kF7;
    case 19: return kF8;
    case 20: return kF9;
    case 21: return kF10;
    case 23: return kF11;
    case 24: return kF12;
    default: return kNone;
  }
}

// Final bytes shared by CSI and SS3: cursor keys, Home/End, F1..F4.
Named letter_key(uint8_t final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNone;
  }
}

}  // namespace

void KeyDecoder::reset() {
  state_ = State::kGround;
  params_.clear();
  overlong_ = false;
  need_ = 0;
  alt_ = false;
  meta_ = false;
}

void KeyDecoder::feed(std::string_view bytes, double now, std::vector<Key>& out) {
  if (bytes.empty()) return;
  tick(now, out);
  for (unsigned char b : bytes) byte(b, out);
  last_ = now;
}

void KeyDecoder::tick(double now, std::vector<Key>& out) {
  // A paste may come in many reads: it ends with its closing bracket only.
  if (pending() && state_ != State::kPaste && now >= last_ + kEscTimeout) settle(out);
}

std::optional<std::string> KeyDecoder::take_paste() {
  if (pastes_.empty()) return std::nullopt;
  std::string p = std::move(pastes_.front());
  pastes_.pop_front();
  return p;
}

std::optional<double> KeyDecoder::deadline() const {
  if (!pending() || state_ == State::kPaste) return std::nullopt;
  return last_ + kEscTimeout;
}

// Nothing more came: a lone Esc is the key (two when it was pressed twice),
// "Esc O" is Alt+O (Alt with a capital o); anything else unfinished is
// dropped rather than guessed at.
void KeyDecoder::settle(std::vector<Key>& out) {
  if (state_ == State::kEsc) {
    if (meta_) out.push_back(Key::ch(keycode::kEsc));
    out.push_back(Key::ch(keycode::kEsc));
  } else if (state_ == State::kSs3 && params_.empty()) {
    if (meta_) out.push_back(Key::ch(keycode::kEsc));
    out.push_back(Key::ext(scan::alt_letter('O')));
  }
  reset();
}

// An Esc held back as a possible meta prefix turns out to be the Esc key.
void KeyDecoder::release_meta(std::vector<Key>& out) {
  if (meta_) out.push_back(Key::ch(keycode::kEsc));
  meta_ = false;
}

void KeyDecoder::byte(uint8_t b, std::vector<Key>& out) {
  switch (state_) {
    case State::kGround: ground(b, out); return;

    case State::kPaste: {
      static constexpr std::string_view kEnd = "\x1b[201~";
      // Past the limit only the last bytes are kept, to see the end.
      if (paste_.size() >= kMaxPaste + kEnd.size()) paste_.erase(kMaxPaste, 1);
      paste_ += char(b);
      if (paste_.size() >= kEnd.size() &&
          paste_.compare(paste_.size() - kEnd.size(), kEnd.size(), kEnd) == 0) {
        paste_.resize(paste_.size() - kEnd.size());
        pastes_.push_back(std::move(paste_));
        paste_.clear();
        state_ = State::kGround;
        out.push_back(Key::ext(scan::kPaste));
      }
      return;
    }

    case State::kEsc:
      if (b == '[') {
        state_ = State::kCsi;
      } else if (b == 'O') {
        state_ = State::kSs3;
      } else if (b == 27) {
        // Esc before a whole key sequence is that key with Alt (rxvt and
        // "meta sends escape" terminals); a third Esc makes the first a key.
        release_meta(out);
        meta_ = true;
      } else if (b >= 0xC2 && b <= 0xF4) {
        release_meta(out);
        reset();
        alt_ = true;
        ground(b, out);
      } else if (b < 32 && b != 13 && b != 8) {
        // Esc then a control key, typed quickly: both are keys.
        release_meta(out);
        reset();
        out.push_back(Key::ch(keycode::kEsc));
        ground(b, out);
      } else {
        release_meta(out);
        reset();
        char_key(b, Mods{false, true, false}, out);
      }
      return;

    case State::kCsi:
    case State::kSs3:
      // rxvt ends Shift+key with '$', otherwise an intermediate byte.
      if (b == '$' && state_ == State::kCsi && !params_.empty() &&
          params_.find_first_not_of("0123456789") == std::string::npos) {
        finish_csi(b, out);
        return;
      }
      if (b >= 0x20 && b <= 0x3F) {
        if (params_.size() < 32) params_ += char(b);
        else overlong_ = true;
      } else if (b >= 0x40 && b <= 0x7E) {
        if (state_ == State::kCsi && b == '[' && params_.empty()) {
          state_ = State::kLinuxF;
          return;
        }
        if (overlong_) reset();
        else if (state_ == State::kCsi) finish_csi(b, out);
        else finish_ss3(b, out);
      } else {
        // Not part of any sequence: drop what came so far, read the byte anew.
        reset();
        ground(b, out);
      }
      return;

    case State::kLinuxF: {  // the Linux console's F1..F5: Esc [ [ A..E
      bool meta = meta_;
      reset();
      if (b >= 'A' && b <= 'E') out.push_back(named_key(Named(kF1 + (b - 'A')), Mods{false, meta, false}));
      else if (b < 0x20 || b > 0x7E) ground(b, out);
      return;
    }

    case State::kUtf8:
      if ((b & 0xC0) != 0x80) {
        reset();
        ground(b, out);
        return;
      }
      cp_ = (cp_ << 6) | (b & 0x3F);
      if (--need_ == 0) finish_utf8(out);
      return;
  }
}

void KeyDecoder::ground(uint8_t b, std::vector<Key>& out) {
  if (b == 27) {
    state_ = State::kEsc;
    return;
  }
  if (b >= 0x80) {
    // Lead bytes C2..F4 only: C0/C1 would be overlong forms, F5.. beyond Unicode.
    if (b >= 0xC2 && b <= 0xDF) {
      cp_ = b & 0x1F;
      need_ = 1;
      min_cp_ = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      cp_ = b & 0x0F;
      need_ = 2;
      min_cp_ = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp_ = b & 0x07;
      need_ = 3;
      min_cp_ = 0x10000;
    } else {
      alt_ = false;
      return;
    }
    state_ = State::kUtf8;
    return;
  }
  switch (b) {
    // Terminals send 127 for Backspace and ^H (8) for Ctrl+Backspace, the
    // reverse of the PC, where Backspace is 8 and Ctrl+Backspace 127 (the
    // interrupt key). Ctrl+H therefore also interrupts.
    // A terminal whose erase character is ^H sends 8 for Backspace, and
    // then DEL, if anything, for Ctrl+Backspace.
    case 127: out.push_back(Key::ch(erase_is_ctrl_h_ ? keycode::kInterrupt : keycode::kBackspace)); return;
    case 8: out.push_back(Key::ch(erase_is_ctrl_h_ ? keycode::kBackspace : keycode::kInterrupt)); return;
    case 10: out.push_back(Key::ch(keycode::kEnter)); return;  // Ctrl+J, or a pasted line end
    case 0: out.push_back(Key::ext(kCtrlAt)); return;          // Ctrl+Space / Ctrl+@
    default: out.push_back(Key::ch(b)); return;                // Ctrl+letters, Tab, Enter, text
  }
}

void KeyDecoder::finish_utf8(std::vector<Key>& out) {
  char32_t cp = cp_;
  bool alt = alt_;
  reset();
  // Overlong forms, surrogates and code points beyond Unicode are no text.
  if (cp < min_cp_ || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return;
  char_key(cp, Mods{false, alt, false}, out);
}

void KeyDecoder::finish_csi(uint8_t final, std::vector<Key>& out) {
  std::string p = params_;
  bool meta = meta_;
  reset();
  // Private forms (mouse reports, replies to queries) and intermediates are
  // no keys.
  for (char c : p)
    if (c < '0' || c > ';') return;
  std::vector<int> n = numbers(p);
  Mods m = mods_of(n.size() > 1 ? n[1] : 1);
  m.alt = m.alt || meta;
  if (final == '~') {
    if (n[0] == 200 && n.size() == 1) {
      state_ = State::kPaste;
      paste_.clear();
      return;
    }
    if (n[0] == 27 && n.size() > 2) {  // xterm's modifyOtherKeys: 27;mod;char~
      char_key(char32_t(n[2]), m, out);
      return;
    }
    Named k = tilde_key(n[0]);
    if (k != kNone) out.push_back(named_key(k, m));
    return;
  }
  // rxvt marks modifiers by the final byte: ^ Ctrl, $ Shift, @ Ctrl+Shift.
  if (final == '^' || final == '$' || final == '@') {
    Named k = tilde_key(n[0]);
    if (k != kNone) out.push_back(named_key(k, Mods{final != '^', meta, final != '$'}));
    return;
  }
  if (final >= 'a' && final <= 'd' && p.empty()) {  // rxvt's Shift+arrows
    out.push_back(named_key(letter_key(uint8_t(final - 'a' + 'A')), Mods{false, meta, false}));
    return;
  }
  if (final == 'u') {
    char_key(char32_t(n[0]), m, out);
    return;
  }
  if (final == 'Z') {
    out.push_back(Key::ext(kShiftTab));
    return;
  }
  Named k = letter_key(final);
  if (k != kNone) out.push_back(named_key(k, m));
}

// Esc O: the application cursor mode and the keypad's application mode.
void KeyDecoder::finish_ss3(uint8_t final, std::vector<Key>& out) {
  std::string p = params_;
  bool meta = meta_;
  reset();
  for (char c : p)
    if (c < '0' || c > ';') return;
  std::vector<int> n = numbers(p);
  // Some terminals put the modifier right after "Esc O" ("Esc O 5 P").
  Mods m = mods_of(n.size() > 1 ? n[1] : (p.empty() ? 1 : n[0]));
  m.alt = m.alt || meta;
  Named k = letter_key(final);
  if (k != kNone) {
    out.push_back(named_key(k, m));
    return;
  }
  if (!p.empty()) return;
  if (final >= 'a' && final <= 'd')
    out.push_back(
        named_key(letter_key(uint8_t(final - 'a' + 'A')), Mods{false, meta, true}));  // rxvt's Ctrl+arrows
  else if (final == 'M') out.push_back(Key::ch(keycode::kEnter));
  else if (final >= 'j' && final <= 'y') out.push_back(Key::ch(uint8_t("*+,-./0123456789"[final - 'j'])));
  else if (final == 'X') out.push_back(Key::ch('='));
}

std::vector<Key> decode_keys(std::string_view bytes) {
  KeyDecoder d;
  std::vector<Key> out;
  d.feed(bytes, 0, out);
  d.tick(KeyDecoder::kEscTimeout, out);
  return out;
}

}  // namespace torva
