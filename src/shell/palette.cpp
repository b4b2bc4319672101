#include "shell/palette.h"

#include "core/context.h"

namespace torva {

namespace {
constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return blue * 65536 + green * 256 + red;
}
}  // namespace

const std::array<uint32_t, 16> kDefaultPalette = {
    rgb(0, 0, 0),    rgb(0, 0, 42),   rgb(0, 42, 0),   rgb(0, 42, 42),
    rgb(42, 0, 0),   rgb(42, 0, 42),  rgb(40, 21, 0),  rgb(42, 42, 42),
    rgb(21, 21, 21), rgb(0, 0, 63),   rgb(0, 63, 0),   rgb(0, 63, 63),
    rgb(63, 0, 0),   rgb(63, 0, 63),  rgb(63, 63, 0),  rgb(63, 63, 63),
};

void init_palette(Context& cx) {
  cx.gfx.palette = kDefaultPalette;
}

}  // namespace torva
