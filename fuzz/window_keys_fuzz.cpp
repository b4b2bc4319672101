// The window's key mapping over any key events and typed text. Input: a
// byte giving the number of key events (low four bits), that many events of
// eight bytes (scan code and modifiers of two bytes, key symbol of four,
// little-endian), then the typed text as SDL hands it over (UTF-8, maybe
// damaged).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/window_keys.h"
#include "fuzz_support.h"
#include "pc/cp866.h"

using namespace torva;
using torva::fuzz::require;

namespace {

uint32_t little_endian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void check_key_event(const uint8_t* p, std::string_view input) {
  const auto sc = SDL_Scancode(little_endian(p, 2) % SDL_NUM_SCANCODES);
  const auto sym = SDL_Keycode(little_endian(p + 2, 4));
  const auto mods = uint16_t(little_endian(p + 6, 2));
  const std::optional<Key> k = window_key(sc, sym, mods);
  require(k == window_key(sc, sym, mods), "the same event mapped two ways", input);
  if (k && k->extended()) require(k->scan != 0, "an extended key without a scan code", input);
  // A key that types a character comes as text too: as a key event it
  // would be typed twice.
  const bool plain = (mods & (KMOD_CTRL | KMOD_ALT)) == 0;
  if (plain && sym >= 0x20 && sym < 0x7F) require(!k, "a plain character key gave a key of its own", input);
  if (sym == SDLK_BACKSPACE && (mods & KMOD_CTRL) && !(mods & KMOD_ALT))
    require(k == Key::ch(keycode::kInterrupt), "Ctrl+Backspace is not the interrupt key", input);
}

std::vector<Key> text_keys(std::string_view utf8) {
  std::vector<Key> out;
  window_text(utf8, out);
  return out;
}

void check_text(std::string_view text, std::string_view input) {
  const std::vector<Key> keys = text_keys(text);
  require(keys.size() <= text.size(), "more keys than bytes of text", input);
  std::string cp866;
  for (Key k : keys) {
    // Control codes and the interrupt key come only from key events: typed
    // text must not stop a run or act as a Ctrl key.
    require(!k.extended() && k.code >= 0x20 && k.code != keycode::kInterrupt, "text gave a control key",
            input);
    cp866 += char(k.code);
  }
  require(text_keys(cp866_text_to_utf8(cp866)) == keys, "the keys' own text types other keys", input);
  // Text handed over in pieces cut before a character gives the same keys.
  for (size_t cut = 1; cut < text.size(); ++cut) {
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) continue;
    std::vector<Key> pieces = text_keys(text.substr(0, cut));
    window_text(text.substr(cut), pieces);
    require(pieces == keys, "text in pieces typed other keys", input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size < 1 || size > 1024) return -1;
  const size_t events = data[0] & 15;
  if (size < 1 + events * 8) return -1;
  for (size_t i = 0; i < events; ++i) check_key_event(data + 1 + i * 8, input);
  check_text(input.substr(1 + events * 8), input);
  return 0;
}
