// The sixteen-entry palette table of the graphics screen and the screen
// save files: each entry is blue*65536 + green*256 + red, components 0..63.
#pragma once
#include <array>
#include <cstdint>

namespace torva {
struct Context;

// The table as the display adapter has it at power-on.
extern const std::array<uint32_t, 16> kDefaultPalette;

// Fills cx.gfx.palette with the power-on table.
void init_palette(Context& cx);
}  // namespace torva
