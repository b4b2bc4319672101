/*
 * Builds the bitmap in memory, header first and then the rows from the bottom of the screen up,
 * and hands it to the host in one write.
 */
#include "host/bmp_writer.h"

#include <algorithm>
#include <vector>

#include "host/host_files.h"
#include "pc/bmp_file.h"

namespace torva {

bool write_bmp_file(const std::string& host_path, const GraphicsScreen& g,
                    const std::array<uint32_t, 16>& table, const std::function<bool()>& go_on) {
  std::vector<uint8_t> bytes(kBmpFileBytes);
  auto header = bmp_header(table);
  std::copy(header.begin(), header.end(), bytes.begin());
  size_t end = kBmpHeaderBytes;
  bool complete = true;
  for (int y = GraphicsScreen::kHeight - 1; y >= 0; --y) {
    bmp_row(g, y, &bytes[end]);
    end += kBmpRowBytes;
    // Stopping after the third row still writes the header and three rows.
    if (go_on && !go_on()) {
      complete = false;
      break;
    }
  }
  write_host_file(host_path, bytes.data(), end);
  return complete;
}

}  // namespace torva
