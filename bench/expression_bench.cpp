// evaluate_expression on the kinds of expressions a program's run loop
// evaluates again and again.
#include <benchmark/benchmark.h>

#include <string_view>

#include "core/context.h"
#include "lang/expression.h"
#include "lang/numbers.h"
#include "pc/machine.h"

namespace torva {
namespace {

struct Setup {
  Machine pc;
  Context cx{pc};
  Setup() {
    cx.mem.var[1] = 3;
    cx.mem.var[2] = 7.5f;
    cx.mem.var[3] = 0.25f;
    cx.mem.var[9] = 2;
    cx.mem.a1.length = 10;
    cx.mem.a1.members = 1;
    cx.mem.a1.slot[1] = 1;
    cx.mem.a1.block.assign(10, 1.5f);
    cx.mem.a2.rows = 4;
    cx.mem.a2.cols = 4;
    cx.mem.a2.members = 1;
    cx.mem.a2.slot[2] = 1;
    cx.mem.a2.block.assign(16, 2.5f);
  }
};

void run(benchmark::State& state, std::string_view text) {
  Setup s;
  for (auto _ : state) {
    float v = evaluate_expression(s.cx, text, 0);
    benchmark::DoNotOptimize(v);
  }
  // Checked once after the timed loop, so the check adds nothing to the figure.
  if (s.cx.sh.error_number != 0) state.SkipWithError("expression has an error");
}

void BM_Variables(benchmark::State& st) { run(st, "A*2+B/3-&SIN(C)"); }
// Nested brackets over constants alone: 3, then 9, then 81, with no storage read.
void BM_Brackets(benchmark::State& st) { run(st, "(((1+2)*3)^2)"); }
void BM_Element1D(benchmark::State& st) { run(st, "A[I+1]*2"); }
void BM_Element2D(benchmark::State& st) { run(st, "B[I,I+1]+B[1,1]"); }
void BM_Number(benchmark::State& st) { run(st, "12.5"); }
// One third has no finite decimal form, so the text has to be rounded.
void BM_NumberText(benchmark::State& st) {
  float v = 1.0f / 3;
  for (auto _ : st) benchmark::DoNotOptimize(number_text(v));
}

BENCHMARK(BM_Variables);
BENCHMARK(BM_Brackets);
BENCHMARK(BM_Element1D);
BENCHMARK(BM_Element2D);
BENCHMARK(BM_Number);
BENCHMARK(BM_NumberText);

}  // namespace
}  // namespace torva
