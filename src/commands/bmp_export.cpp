// sbmp: the graphics screen into a 4-bit BMP file with the palette table's
// colours; the interrupt key stops the writing after any row.
#include "commands/bmp_export.h"

#include "commands/drawing_allowed.h"
#include "commands/handlers.h"
#include "core/context.h"
#include "host/bmp_writer.h"
#include "host/host_files.h"
#include "lang/error_report.h"
#include "lang/operands.h"

namespace torva {

int write_screen_bitmap(Context& cx, const std::string& name, const std::array<uint32_t, 16>& palette_table) {
  if (name.empty()) return 0;
  bool complete = write_bmp_file(host_path(name), cx.pc.graphics, palette_table, [&] {
    auto k = cx.pc.poll_key();
    return !(k && k->code == keycode::kInterrupt);
  });
  return complete ? -1 : 1;
}

void cmd_sbmp(Context& cx) {
  std::string name;
  if (!read_file_operand(cx, name)) return;
  if (!drawing_allowed(cx)) return;
  if (name.find('.') == std::string::npos) name += ".bmp";
  if (write_screen_bitmap(cx, name, cx.gfx.palette) == 1) raise_error(cx, err::interrupted, 1);
}

}  // namespace torva
