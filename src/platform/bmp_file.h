// The graphics screen as a Windows bitmap: 640x480, 4 bits a pixel, the
// colour table from a palette table (red + 256 green + 65536 blue, 6 bits
// each), rows bottom-up, two pixels a byte with the left one high.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics_screen.h"

namespace torva {

constexpr size_t kBmpHeaderBytes = 118, kBmpRowBytes = GraphicsScreen::kWidth / 2;
constexpr size_t kBmpFileBytes = kBmpHeaderBytes + kBmpRowBytes * GraphicsScreen::kHeight;  // 153718

std::array<uint8_t, kBmpHeaderBytes> bmp_header(const std::array<uint32_t, 16>& palette_table);
// The 320 bytes of one screen row.
void bmp_row(const GraphicsScreen& g, int screen_row, uint8_t* out);

// Writes the picture to a host file, replacing it; after each row `go_on`
// (when given) may stop the writing, leaving the rows so far. Returns false
// when it was stopped. A file that cannot be written is its host fault.
bool write_bmp_file(const std::string& host_path, const GraphicsScreen& g,
                    const std::array<uint32_t, 16>& palette_table, const std::function<bool()>& go_on = {});

}  // namespace torva
