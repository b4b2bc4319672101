// Loading a program of 1000 lines of 70 characters from its bytes, CP866
// and UTF-8 (both readings run side by side until the end shows which the
// file is), and reading a 16 MiB line of /dev/zero to its bound.
#include <benchmark/benchmark.h>

#include <string>

#include "commands/file_channel.h"
#include "core/context.h"
#include "files/program_file.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"

namespace torva {
namespace {

std::string program_text(bool utf8) {
  std::string line = ru("$1='Русский текст строки программы с буквами и цифрами 0123456789'");
  if (utf8) line = cp866_text_to_utf8(line);
  std::string text;
  for (int i = 0; i < 1000; ++i) text += line + (utf8 ? "\n" : "\r\n");
  return text;
}

void load(benchmark::State& state, bool utf8) {
  const std::string text = program_text(utf8);
  Machine pc;
  Context cx{pc};
  for (auto _ : state) {
    if (!parse_program(cx, text) || cx.sh.file_form.utf8 != utf8) {
      state.SkipWithError("the program did not load as expected");
      return;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_LoadCp866Program(benchmark::State& state) { load(state, false); }
void BM_LoadUtf8Program(benchmark::State& state) { load(state, true); }
BENCHMARK(BM_LoadCp866Program);
BENCHMARK(BM_LoadUtf8Program);

void BM_EndlessLineToItsBound(benchmark::State& state) {
  for (auto _ : state) {
    int code = 0;
    try {
      FileChannel f("C:\\DEV\\ZERO", FileChannel::Access::Read);
      f.read_line();
    } catch (const Fault& fault) {
      code = fault.code;
    }
    if (code != kDamagedFileFault) {
      state.SkipWithError("no damaged-file fault");
      return;
    }
  }
}
BENCHMARK(BM_EndlessLineToItsBound)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torva
