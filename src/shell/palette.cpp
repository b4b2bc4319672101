/*
 * Copies a constant table into the graphics state, replacing all sixteen entries.
 */
#include "shell/palette.h"

#include "core/context.h"
#include "pc/graphics_screen.h"

namespace torva {

const std::array<uint32_t, 16> kDefaultPalette = default_palette_table();

void init_palette(Context& cx) { cx.gfx.palette = kDefaultPalette; }

}  // namespace torva
