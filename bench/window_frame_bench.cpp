// The window's frame on SDL's offscreen driver (rendering on the processor,
// so a machine with a graphics card does better): the graphics screen
// scaled to 1280x960 and the 720x400 text screen at 4:3, every pixel or
// cell changed before each frame, timed from handing it over until it is on
// the screen. Then a program printing in a tight loop, headless and in the
// window, for what showing it costs the program.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "frontends/window_frontend.h"
#include "pc/machine.h"
#include "shell/run_control.h"

namespace torva {
namespace {

std::unique_ptr<WindowFrontend> offscreen_window(int scale) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string why;
  auto fe = make_window_frontend(WindowOptions{scale, &builtin_font()}, nullptr, why);
  return std::unique_ptr<WindowFrontend>(static_cast<WindowFrontend*>(fe.release()));
}

void BM_WindowFrameGraphicsScaled(benchmark::State& state) {
  auto fe = offscreen_window(2);
  if (!fe) return state.SkipWithError("no offscreen video driver");
  Machine pc(fe.get());
  pc.set_mode(ScreenMode::graphics);
  int colour = 0;
  for (auto _ : state) {
    state.PauseTiming();
    colour = (colour + 1) % 16;
    for (int y = 0; y < 480; ++y) pc.graphics.line(0, y, 639, y, (colour + y) % 16);
    state.ResumeTiming();
    pc.present(true);
    fe->wait_drawn();
  }
  pc.set_frontend(nullptr);
}
BENCHMARK(BM_WindowFrameGraphicsScaled)->Unit(benchmark::kMillisecond);

void BM_WindowFrameText(benchmark::State& state) {
  auto fe = offscreen_window(1);
  if (!fe) return state.SkipWithError("no offscreen video driver");
  Machine pc(fe.get());
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++k;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) pc.text.put_cell(r, c, uint8_t(r + c + k), uint8_t((r * c + k) & 0x7F));
    state.ResumeTiming();
    pc.present(true);
    fe->wait_drawn();
  }
  pc.set_frontend(nullptr);
}
BENCHMARK(BM_WindowFrameText)->Unit(benchmark::kMillisecond);

// What a frame costs the program's own thread: composing the picture of a
// screen that changed everywhere (the window's thread draws it meanwhile).
void BM_PictureText(benchmark::State& state) {
  Machine pc;
  VgaPicture picture(builtin_font());
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++k;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) pc.text.put_cell(r, c, uint8_t(r + c + k), uint8_t((r * c + k) & 0x7F));
    state.ResumeTiming();
    benchmark::DoNotOptimize(picture.draw(pc, 0));
  }
}
BENCHMARK(BM_PictureText)->Unit(benchmark::kMicrosecond);

void BM_PictureGraphics(benchmark::State& state) {
  Machine pc;
  pc.set_mode(ScreenMode::graphics);
  VgaPicture picture(builtin_font());
  int colour = 0;
  for (auto _ : state) {
    state.PauseTiming();
    colour = (colour + 1) % 16;
    for (int y = 0; y < 480; ++y) pc.graphics.line(0, y, 639, y, (colour + y) % 16);
    state.ResumeTiming();
    benchmark::DoNotOptimize(picture.draw(pc, 0));
  }
}
BENCHMARK(BM_PictureGraphics)->Unit(benchmark::kMicrosecond);

// Counts to 20000 printing every number.
void print_loop(benchmark::State& state, Frontend* fe) {
  Machine pc(fe);
  Context cx(pc);
  cx.sh.program.set(1, "N=20000");
  cx.sh.program.set(2, "@L");
  cx.sh.program.set(3, "A=A+1");
  cx.sh.program.set(4, "list A");
  cx.sh.program.set(5, "esli A << N; @L");
  for (auto _ : state) {
    run_program(cx);
    if (cx.mem.var[1] != 20000 || !cx.sh.stop_message.empty())
      return state.SkipWithError("the loop did not run");
  }
  pc.set_frontend(nullptr);
}

void BM_PrintLoopHeadless(benchmark::State& state) {
  HeadlessFrontend fe;
  print_loop(state, &fe);
}
BENCHMARK(BM_PrintLoopHeadless)->Unit(benchmark::kMillisecond);

void BM_PrintLoopWindow(benchmark::State& state) {
  auto fe = offscreen_window(1);
  if (!fe) return state.SkipWithError("no offscreen video driver");
  print_loop(state, fe.get());
}
BENCHMARK(BM_PrintLoopWindow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torva
