/*
 * Encodes the graphics screen in memory as a 16-colour palette PNG with 4 bits per pixel. libpng
 * hands its output to append, which collects it in the returned string.
 */
#include "host/png_writer.h"

#include <png.h>

#include <stdexcept>
#include <vector>

namespace torva {
namespace {

// The io pointer is the output string registered through png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void flush(png_structp) {}

// As the BMP export widens a 6-bit component: 0 -> 3, 63 -> 255.
uint8_t eight_bits(uint32_t six) { return uint8_t(4 * (six & 63) + 3); }

}  // namespace

std::string png_of_screen(const GraphicsScreen& g, const std::array<uint32_t, 16>& palette_table) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw std::runtime_error("png: no memory");
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png: cannot encode");
  }
  png_set_write_fn(png, &out, append, flush);
  constexpr int W = GraphicsScreen::kWidth, H = GraphicsScreen::kHeight;
  png_set_IHDR(png, info, W, H, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    uint32_t v = palette_table[size_t(i)];
    // Red sits in the low byte, so a table value of 63 becomes red 255, green 3, blue 3.
    colours[i] = png_color{eight_bits(v), eight_bits(v >> 8), eight_bits(v >> 16)};
  }
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  std::vector<png_byte> row(W / 2);
  for (int y = 0; y < H; ++y) {
    // Two pixels share a byte, the left one in the high half: colours 1 and 15 give 0x1F. This
    // needs pixel values below 16.
    for (int x = 0; x < W; x += 2) row[size_t(x / 2)] = png_byte((g.pixel(x, y) << 4) | g.pixel(x + 1, y));
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace torva
