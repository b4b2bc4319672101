// The graphics screen as a PNG (for reports read in a browser).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "pc/graphics_screen.h"

namespace torva {

// The picture as PNG bytes, in the colours of a palette table (red + 256
// green + 65536 blue, 6 bits each), as the BMP export shows them. Empty
// in the web build, which has no PNG encoder.
std::string png_of_screen(const GraphicsScreen& g, const std::array<uint32_t, 16>& palette_table);

}  // namespace torva
