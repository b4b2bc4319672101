// The graphics screen as a Windows bitmap: 640x480, 4 bits a pixel, the
// colour table from a palette table (red + 256 green + 65536 blue, 6 bits
// each), rows bottom-up, two pixels a byte with the left one high.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/graphics_screen.h"

namespace torva {

constexpr size_t kBmpHeaderBytes = 118, kBmpRowBytes = GraphicsScreen::kWidth / 2;
constexpr size_t kBmpFileBytes = kBmpHeaderBytes + kBmpRowBytes * GraphicsScreen::kHeight;  // 153718

std::array<uint8_t, kBmpHeaderBytes> bmp_header(const std::array<uint32_t, 16>& palette_table);
// The 320 bytes of one screen row.
void bmp_row(const GraphicsScreen& g, int screen_row, uint8_t* out);

}  // namespace torva
