/*
 * Packs the 16-colour screen into bitmap bytes: bmp_header gives the header with its colour table,
 * bmp_row one row of pixels. The caller picks the row order, and the positive height means a
 * reader expects row 479 first.
 */
#include "pc/bmp_file.h"

#include <vector>

namespace torva {

namespace {
void put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}
// A 6-bit component as a byte: 0 -> 3, 63 -> 255.
uint8_t byte_of(uint32_t component) { return uint8_t(4 * (component & 63) + 3); }
}  // namespace

std::array<uint8_t, kBmpHeaderBytes> bmp_header(const std::array<uint32_t, 16>& table) {
  // Starts all zero, so the fields not written below read as 0.
  std::array<uint8_t, kBmpHeaderBytes> h{};
  uint8_t* p = h.data();
  p[0] = 'B';
  p[1] = 'M';
  put32(p + 2, uint32_t(kBmpFileBytes));
  put32(p + 10, uint32_t(kBmpHeaderBytes));
  put32(p + 14, 40);
  put32(p + 18, GraphicsScreen::kWidth);
  put32(p + 22, GraphicsScreen::kHeight);
  put16(p + 26, 1);
  put16(p + 28, 4);
  // The image size field holds the pixel count, as the files have always had it.
  put32(p + 34, uint32_t(GraphicsScreen::kWidth * GraphicsScreen::kHeight));
  // Entries start at 54, after headers of 14 and 40 bytes; 16 entries of 4 bytes end at 118.
  for (size_t a = 0; a < 16; ++a) {
    Rgb6 c = unpack_rgb(table[a]);
    uint8_t* e = p + 54 + 4 * a;
    e[0] = byte_of(c.b);
    e[1] = byte_of(c.g);
    e[2] = byte_of(c.r);
    e[3] = 0;
  }
  return h;
}

void bmp_row(const GraphicsScreen& g, int screen_row, uint8_t* out) {
  const uint8_t* px = g.row_pixels(screen_row);
  for (size_t k = 0; k < kBmpRowBytes; ++k) out[k] = uint8_t(px[2 * k] << 4 | px[2 * k + 1]);
}

}  // namespace torva
