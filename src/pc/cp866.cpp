/*
 * Converts between CP866 bytes, code points and UTF-8, and changes the case of CP866 letters. Two
 * tables, for bytes 0..31 and 128..255, serve both directions: cp866_glyph indexes them and
 * cp866_from_unicode searches them. Text going out passes through append_utf8, and text coming in
 * through next_utf8, which decodes one character at a time.
 */
#include "pc/cp866.h"

#include <optional>

#include <array>

namespace torva {
namespace {

// Glyphs of the bytes 0..31 as the PC character generator draws them.
constexpr std::array<char32_t, 32> kLow = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// Bytes 128..255 of code page 866.
constexpr std::array<char32_t, 128> kHigh = {
    // 0x80: А..П
    U'А', U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З', U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    // 0x90: Р..Я
    U'Р', U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч', U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    // 0xA0: а..п
    U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з', U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    // 0xB0: shades and box drawing
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556', U'\u2555',
    U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F', U'\u255A',
    U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B', U'\u256A',
    U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0: р..я
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
    // 0xF0
    U'Ё', U'ё', U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў', U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u2116',
    U'\u00A4', U'\u25A0', U'\u00A0'};

}  // namespace

// The lead byte's high bits tell the length and each later byte carries six bits: U+0416 becomes
// 0xD0 0x96. The value is not checked, so the caller must pass a valid code point.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

char32_t cp866_glyph(unsigned char byte) {
  if (byte < 32) return kLow[byte];
  if (byte == 127) return U'\u2302';
  if (byte < 128) return byte;
  return kHigh[byte - 128];
}

std::string cp866_to_utf8(std::string_view cp866) {
  std::string out;
  // Only a first estimate: Cyrillic letters take two bytes, but box-drawing characters take three
  // and may make the string grow.
  out.reserve(cp866.size() * 2);
  for (unsigned char b : cp866) append_utf8(out, cp866_glyph(b));
  return out;
}

std::string cp866_text_to_utf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (unsigned char b : cp866) {
    // Going through cp866_glyph here would turn a line feed into a picture character and lose the
    // line structure.
    if (b < 0x80) out += char(b);
    else append_utf8(out, cp866_glyph(b));
  }
  return out;
}

int cp866_from_unicode(char32_t cp) {
  // Control codes map to themselves, so a line feed in UTF-8 input stays byte 10; the picture
  // U+25D9 also gives 10, through the low table.
  if (cp < 128) return int(cp);
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == cp) return 128 + i;
  // Starts at 1 because entry 0 is a space, which has already returned as 32.
  for (int i = 1; i < 32; ++i)
    if (kLow[i] == cp) return i;
  if (cp == U'\u2302') return 127;
  return -1;
}

char cp866_upper(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return char(b - 32);
  // The small Russian letters lie in two separate blocks, so each needs its own distance: 0xE0 -
  // 0x50 = 0x90, while 0xA0 - 0x20 = 0x80.
  if (b >= 0xA0 && b <= 0xAF) return char(b - 0x20);  // а..п -> А..П
  if (b >= 0xE0 && b <= 0xEF) return char(b - 0x50);  // р..я -> Р..Я
  if (b == 0xF1) return char(0xF0);                   // ё -> Ё
  // Other bytes pass unchanged, including the letters at 0xF2..0xF7.
  return c;
}

std::string cp866_upper(std::string_view cp866) {
  std::string out(cp866);
  for (char& c : out) c = cp866_upper(c);
  return out;
}

char cp866_lower(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  if (b >= 'A' && b <= 'Z') return char(b + 32);
  if (b >= 0x80 && b <= 0x8F) return char(b + 0x20);  // А..П -> а..п
  if (b >= 0x90 && b <= 0x9F) return char(b + 0x50);  // Р..Я -> р..я
  if (b == 0xF0) return char(0xF1);                   // Ё -> ё
  return c;
}

std::string cp866_lower(std::string_view cp866) {
  std::string out(cp866);
  for (char& c : out) c = cp866_lower(c);
  return out;
}

// Needs i < in.size(), since the lead byte is read at once. Its high bits give the number of
// continuation bytes, and its low bits start the value.
std::optional<char32_t> next_utf8(std::string_view in, size_t& i) {
  unsigned char c = static_cast<unsigned char>(in[i]);
  char32_t cp;
  int extra;
  if (c < 0x80) {
    cp = c;
    extra = 0;
  } else if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    extra = 1;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    extra = 2;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07;
    extra = 3;
  } else {
    return std::nullopt;
  }
  for (int k = 1; k <= extra; ++k) {
    // The length test comes first, so a sequence cut off by the end of the text is malformed and
    // nothing past the end is read.
    if (i + k >= in.size() || (static_cast<unsigned char>(in[i + k]) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
  }
  // Moves only after the whole sequence is accepted; the failing returns leave i for the caller to
  // advance.
  i += size_t(extra) + 1;
  return cp;
}

std::string utf8_to_cp866(std::string_view in, int* missing) {
  auto lack = [&] {
    if (missing) ++*missing;
    return '?';
  };
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    std::optional<char32_t> cp = next_utf8(in, i);
    // Skipping one byte keeps the loop moving and lets it pick up at the next valid lead byte. A
    // three-byte character cut to two bytes therefore gives two '?' and counts twice.
    if (!cp) {
      out += lack();
      ++i;
      continue;
    }
    int b = cp866_from_unicode(*cp);
    out += b < 0 ? lack() : char(b);
  }
  return out;
}

}  // namespace torva
