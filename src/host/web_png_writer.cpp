// The web build has no libpng: the same 4-bit palette PNG, its pixels kept
// in stored (uncompressed) deflate blocks, which every PNG reader takes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "host/png_writer.h"

namespace torva {
namespace {

// As the BMP export widens a 6-bit component: 0 -> 3, 63 -> 255.
uint8_t eight_bits(uint32_t six) { return uint8_t(4 * (six & 63) + 3); }

uint32_t crc32(const std::string& bytes, size_t from) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) {
    c ^= uint8_t(bytes[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return c ^ 0xFFFFFFFFu;
}

void put32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 255);
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, uint32_t(data.size()));
  const size_t from = out.size();
  out += type;
  out += data;
  put32(out, crc32(out, from));
}

}  // namespace

std::string png_of_screen(const GraphicsScreen& g, const std::array<uint32_t, 16>& palette_table) {
  constexpr int W = GraphicsScreen::kWidth, H = GraphicsScreen::kHeight;
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, W);
  put32(header, H);
  header += std::string("\x04\x03\x00\x00\x00", 5);  // 4 bits, palette, deflate, no filter, no interlace
  chunk(out, "IHDR", header);
  std::string colours;
  for (uint32_t v : palette_table) {
    colours += char(eight_bits(v));
    colours += char(eight_bits(v >> 8));
    colours += char(eight_bits(v >> 16));
  }
  chunk(out, "PLTE", colours);
  std::string raw;  // each row: filter 0, then two pixels a byte
  for (int y = 0; y < H; ++y) {
    raw += '\0';
    for (int x = 0; x < W; x += 2) raw += char((g.pixel(x, y) << 4) | g.pixel(x + 1, y));
  }
  std::string z = "\x78\x01";
  uint32_t a = 1, b = 0;  // Adler-32
  for (char c : raw) {
    a = (a + uint8_t(c)) % 65521;
    b = (b + a) % 65521;
  }
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z += char(at + n == raw.size() ? 1 : 0);
    z += char(n & 255);
    z += char(n >> 8);
    z += char(~n & 255);
    z += char((~n >> 8) & 255);
    z.append(raw, at, n);
  }
  put32(z, (b << 16) | a);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", "");
  return out;
}

}  // namespace torva
