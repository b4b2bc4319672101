#include "lang/keywords.h"

#include <array>
#include <cstdint>
#include <string>

#include "pc/cp866.h"

namespace torva {

namespace {

// The first occurrence of the key in the keyword string, refused when it
// straddles two entries.
int search_keywords(std::string_view key) {
  if (key.empty()) return 0;
  size_t hit = std::string_view(kKeywords, 340).find(key);
  if (hit == std::string_view::npos) return 0;
  size_t p = hit + 1;              // 1-based position
  if ((p + 3) % 4 != 0) return 0;  // straddles two entries
  return int((p + 3) / 4);
}

uint32_t pack4(const char* c) {
  return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
         uint32_t(uint8_t(c[3])) << 24;
}

// A four-letter key can only be found aligned if it is one of the 85
// entries, so the search's answer for each entry, worked out once, answers
// every key; the rest give 0. Looked up by hash: this runs for every
// command line.
struct KeyIndex {
  static constexpr size_t kSize = 256;  // a power of two, well over 85
  std::array<uint32_t, kSize> key{};    // 0: empty (no entry packs to 0)
  std::array<uint8_t, kSize> slot{};
  static size_t home(uint32_t k) { return (k * 2654435761u) >> 24; }
  KeyIndex() {
    for (int s = 1; s <= kCommandSlots; ++s) {
      const char* entry = kKeywords + (s - 1) * 4;
      const uint32_t k = pack4(entry);
      size_t i = home(k);
      while (key[i] != 0 && key[i] != k) i = (i + 1) % kSize;
      key[i] = k;
      slot[i] = uint8_t(search_keywords(std::string_view(entry, 4)));
    }
  }
  int find(uint32_t k) const {
    for (size_t i = home(k);; i = (i + 1) % kSize) {
      if (key[i] == k) return slot[i];
      if (key[i] == 0) return 0;
    }
  }
};

const KeyIndex& key_index() {
  static const KeyIndex index;
  return index;
}

}  // namespace

int lookup_command(std::string_view line) {
  if (line.size() < 4) {  // a short word may still match the start of an entry
    std::string key(line);
    for (char& c : key) c = ascii_lower(c);
    return search_keywords(key);
  }
  uint32_t k = 0;
  for (int i = 3; i >= 0; --i) k = k << 8 | uint8_t(ascii_lower(line[size_t(i)]));
  return key_index().find(k);
}

}  // namespace torva
