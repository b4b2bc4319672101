// The graphics screen at work: a fill of the whole screen, the picture
// export of the whole screen, and a program of pixl lines beside the same
// count of assignments (the drawing should cost little over the line).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_machine.h"
#include "shell/run_control.h"

namespace torva {
namespace {

struct Bench : BenchMachine {
  Bench() { command("graf"); }
};

void BM_FullScreenPain(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.command("pain 320;240;15");
    if (b.pc.graphics.pixel(639, 479) != 7) state.SkipWithError("the fill did not reach the corner");
  }
  state.SetItemsProcessed(state.iterations() * GraphicsScreen::kWidth * GraphicsScreen::kHeight);
}
BENCHMARK(BM_FullScreenPain)->Unit(benchmark::kMillisecond);

void BM_SbmpFullScreen(benchmark::State& state) {
  char tmpl[] = "/tmp/torva_bench_XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::string dir = tmpl;
  Bench b;
  for (int y = 0; y < 480; y += 3)
    b.command("line 0;" + std::to_string(y) + ";639;" + std::to_string(479 - y));
  const std::string line = "sbmp '" + dir + "/pic'";
  for (auto _ : state) {
    b.command(line);
    if (!b.cx.sh.stop_message.empty()) state.SkipWithError("the export failed");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SbmpFullScreen)->Unit(benchmark::kMillisecond);

// 1000 program lines of the given text, run from line 1.
void run_lines(benchmark::State& state, const std::string& text) {
  Bench b;
  for (int i = 1; i <= 1000; ++i) b.cx.sh.program.set(i, text);
  for (auto _ : state) {
    run_program(b.cx);
    if (!b.cx.sh.stop_message.empty()) state.SkipWithError("the program stopped");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_PixlLines(benchmark::State& state) { run_lines(state, "pixl A+5;B+7"); }
BENCHMARK(BM_PixlLines);

void BM_AssignmentLinesOfTheSameOperands(benchmark::State& state) { run_lines(state, "C=A+5+B+7"); }
BENCHMARK(BM_AssignmentLinesOfTheSameOperands);

}  // namespace
}  // namespace torva
