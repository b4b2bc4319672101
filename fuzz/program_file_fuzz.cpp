// The program-file loader over any bytes, in memory and from a file in the
// scratch folder. A file that loads gives lines of at most 75 characters
// without line ends, the same program either way, and the store's byte
// count agrees with its lines; written back in the form it was read in
// (CP866 or UTF-8, its line ends) and loaded again it gives the same text
// lines (a save leaves out empty lines and trailing blanks) in that form.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "files/program_file.h"
#include "fuzz_support.h"
#include "pc/fault.h"
#include "pc/machine.h"

using namespace torva;
using torva::fuzz::require;

namespace {

void expect_sound_store(const ProgramStore& p, std::string_view input) {
  long bytes = 0;
  for (int n = 1; n <= kProgramLines; ++n) {
    const std::string& l = p[n];
    require(l.size() <= size_t(kLineWidth), "a line longer than 75 characters", input);
    require(l.find_first_of("\r\n") == std::string::npos, "a line end inside a line", input);
    bytes += long(l.size());
  }
  require(bytes == p.bytes(), "the store's byte count disagrees with its lines", input);
}

// The lines with text, without their trailing blanks, in order.
std::vector<std::string> text_lines(const ProgramStore& p) {
  std::vector<std::string> out;
  for (int n = 1; n <= kProgramLines; ++n) {
    const std::string& l = p[n];
    size_t end = l.find_last_not_of(' ');
    if (end != std::string::npos) out.push_back(l.substr(0, end + 1));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size > 200000) return -1;
  Machine pc;
  Context in_memory(pc), from_file(pc), again(pc);
  fuzz::prepare(in_memory);
  fuzz::prepare(from_file);
  fuzz::prepare(again);

  const bool loaded = parse_program(in_memory, input);
  expect_sound_store(in_memory.sh.program, input);

  {
    std::ofstream out(fuzz::scratch_dir() + "/P.MRT", std::ios::binary | std::ios::trunc);
    out.write(input.data(), std::streamsize(input.size()));
  }
  bool loaded_from_file = false;
  try {
    loaded_from_file = read_program_file(from_file, fuzz::scratch_dos_path("P.MRT"));
  } catch (const Fault&) {
    require(false, "reading the scratch file raised a fault", input);
  }
  require(loaded_from_file == loaded, "the file loads unlike its bytes", input);
  require(from_file.sh.program == in_memory.sh.program, "the file loads unlike its bytes", input);
  require(from_file.sh.file_form == in_memory.sh.file_form, "the file's form differs from its bytes'", input);
  if (!loaded) return 0;

  // Saved in the form it was read in, it loads with the same text, in the same form.
  const ProgramFileForm form = in_memory.sh.file_form;
  const std::string written = format_program(in_memory.sh.program, form);
  require(parse_program(again, written), "a written program does not load", input);
  expect_sound_store(again.sh.program, input);
  // CP866 text that happens to be UTF-8 of CP866 characters (or to begin
  // with the bytes of a byte-order mark, once the empty lines before them
  // are left out) reads back as UTF-8: the two forms cannot be told apart.
  if (!form.utf8 && again.sh.file_form.utf8) return 0;
  require(text_lines(again.sh.program) == text_lines(in_memory.sh.program),
          "a saved program loads with other lines", input);
  // With no line written there is no line end to tell LF from CR LF by.
  ProgramFileForm expected = form;
  if (text_lines(in_memory.sh.program).empty()) expected.bare_lf = again.sh.file_form.bare_lf;
  require(again.sh.file_form == expected, "a saved program loads in another form", input);
  return 0;
}
