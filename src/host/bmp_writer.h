// The graphics screen written to a host file as a bitmap.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "pc/graphics_screen.h"

namespace torva {

// Writes the picture to a host file, replacing it; after each row `go_on`
// (when given) may stop the writing, leaving the rows so far. Returns false
// when it was stopped. A file that cannot be written is its host fault.
bool write_bmp_file(const std::string& host_path, const GraphicsScreen& g,
                    const std::array<uint32_t, 16>& palette_table, const std::function<bool()>& go_on = {});

}  // namespace torva
