// The browser build has no libpng (nor zlib): a picture for a report is
// not made there, and the report names none.
#include "host/png_writer.h"

namespace torva {

std::string png_of_screen(const GraphicsScreen&, const std::array<uint32_t, 16>&) { return {}; }

}  // namespace torva
