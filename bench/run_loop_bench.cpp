// The run loop on small programs: a counting loop closed by a conditional
// jump back to a label, the same loop closed by goto, and a straight run of
// assignments without jumps.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_machine.h"
#include "shell/run_control.h"

namespace torva {
namespace {

using Bench = BenchMachine;

void run_and_check(benchmark::State& state, Bench& b, float expected_a) {
  for (auto _ : state) {
    run_program(b.cx);
    if (b.cx.mem.var[1] != expected_a || !b.cx.sh.stop_message.empty()) {
      state.SkipWithError("the program did not count as expected");
      return;
    }
  }
}

void BM_EsliLoop(benchmark::State& state) {
  const int n = int(state.range(0));
  Bench b;
  b.cx.sh.program.set(1, "N=" + std::to_string(n));
  b.cx.sh.program.set(2, "@L");
  b.cx.sh.program.set(3, "A=A+1");
  b.cx.sh.program.set(4, "esli A << N; @L");
  run_and_check(state, b, float(n));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EsliLoop)->Arg(100)->Arg(1000)->Arg(10000);

void BM_GotoLoop(benchmark::State& state) {
  const int n = int(state.range(0));
  Bench b;
  b.cx.sh.program.set(1, "N=" + std::to_string(n));
  b.cx.sh.program.set(2, "@L");
  b.cx.sh.program.set(3, "A=A+1");
  b.cx.sh.program.set(4, "esli A >= N; @E");
  b.cx.sh.program.set(5, "goto @L");
  b.cx.sh.program.set(6, "@E");
  run_and_check(state, b, float(n));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GotoLoop)->Arg(100)->Arg(1000)->Arg(10000);

void BM_StraightAssignments(benchmark::State& state) {
  Bench b;
  for (int i = 1; i <= 1000; ++i) b.cx.sh.program.set(i, "A=A+1");
  run_and_check(state, b, 1000);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StraightAssignments);

}  // namespace
}  // namespace torva
