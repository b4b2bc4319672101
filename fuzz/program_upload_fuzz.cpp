// The web page's upload check over any file name and bytes: it never fails
// on them, a name it accepts is a plain name of a program file (no folder,
// drive, wildcard or control character; .MRT), and bytes it accepts load as
// a program, as the load dialog would read them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/context.h"
#include "files/program_file.h"
#include "files/program_upload.h"
#include "fuzz_support.h"
#include "pc/cp866.h"
#include "pc/machine.h"

using namespace torva;
using torva::fuzz::require;

// Input: the file name, a NUL byte, then the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size > 200000) return -1;
  const size_t nul = input.find('\0');
  const std::string_view name = input.substr(0, nul);
  const std::string_view bytes = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  const UploadVerdict v = check_program_upload(name, bytes);
  if (!v.ok) {
    require(!v.why.empty(), "a refused upload without a reason", input);
    return 0;
  }
  require(v.name.size() > 4 && cp866_upper(v.name.substr(v.name.size() - 4)) == ".MRT",
          "an accepted name that is no .MRT", input);
  for (char c : v.name) {
    const unsigned char u = static_cast<unsigned char>(c);
    require(u >= 0x20 && u != 0x7F && std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos,
            "an accepted name with a folder, drive, wildcard or control character", input);
  }
  require(v.name[0] != '.', "an accepted name that is hidden or a folder's", input);
  Machine pc;
  Context cx(pc);
  fuzz::prepare(cx);
  require(parse_program(cx, bytes), "accepted bytes that do not load as a program", input);
  return 0;
}
