// The help-file reader over any bytes: the start-up counts the file's lines,
// the viewer shows it on a page, scrolls through it with the keys that
// follow and closes with Esc. Input: one byte of settings (the page, and
// whether the count is the file's own or one off), then the file.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "core/context.h"
#include "files/help_viewer.h"
#include "fuzz_support.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "shell/startup.h"

using namespace torva;
using torva::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size < 1 || size > 300000) return -1;
  const int page = data[0] & 3;
  const int off_by = int((data[0] >> 2) % 3) - 1;  // a file changed since start-up
  // Down the whole text and back, then a key that means nothing, then Esc.
  fuzz::BoundedFrontend fe(parse_key_script("<PgDn><Down><End><Up><PgUp><Home>x<F1><Esc>"), 1000);
  Machine pc(&fe);
  fe.attach(pc);
  Context cx(pc);
  fuzz::prepare(cx);
  {
    std::ofstream out(fuzz::scratch_dir() + "/TORVA.HLP", std::ios::binary | std::ios::trunc);
    out.write(input.data() + 1, std::streamsize(size - 1));
  }
  const std::string path = fuzz::scratch_dos_path("TORVA.HLP");
  const long count = count_help_lines(path);
  require(count >= 0 && count <= long(size), "help line count", input);

  int status = 0;
  try {
    status = show_help(cx, path, int(count) + off_by, page);
  } catch (const SessionEnd&) {
    require(false, "the viewer waited for more keys than it was given", input);
  }
  require(status >= -1 && status <= 3, "viewer status", input);
  if (status == -1) require(fe.keys_left() == 0, "Esc did not close the viewer", input);
  require(cx.pc.text.active_page() == page || count + off_by < 0 || count + off_by > 1000,
          "the viewer left its page", input);
  return 0;
}
