// The picture export behind sbmp.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace torva {
struct Context;
// Writes the graphics screen to the DOS file `name` with the colours of the
// palette table: 0 when nothing was written (no name), -1 when the file is
// complete, 1 when the interrupt key stopped it (the rows so far are kept).
// File errors are their host faults.
int write_screen_bitmap(Context& cx, const std::string& name, const std::array<uint32_t, 16>& palette_table);
}  // namespace torva
