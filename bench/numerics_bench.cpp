// The numeric commands on the sizes teachers use: lira on 100 unknowns and
// dtrm of order 100 (each meant to stay under 5 ms), and ntgr with 100 000
// midpoints beside a Mirtel loop that evaluates the same formula as often
// (ntgr is meant to stay within 1.5 times the loop).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bench_machine.h"
#include "shell/run_control.h"

namespace torva {
namespace {

struct Bench : BenchMachine {
  Bench() {
    cx.sh.command_mode = true;
    cx.sh.memory_budget = 1000000;
  }
  float& var(char c) { return cx.mem.var[size_t(c - 'A' + 1)]; }
};

// A well-conditioned matrix: 1 on the diagonal, small random entries off
// it, so that the determinant of order 100 stays near 1.
void fill_matrix(Bench& b, int rows, int cols) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(-1, 1);
  ArrayGroup2D& a = b.cx.mem.a2;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) a.at(1, r, c) = (r == c ? 1.0f : 0.0f) + u(rng) / float(rows);
}

void BM_Lira(benchmark::State& state) {
  const int n = int(state.range(0));
  Bench b;
  b.command("size [" + std::to_string(n) + "] X");
  b.command("size [" + std::to_string(n) + "," + std::to_string(n + 1) + "] A");
  fill_matrix(b, n, n + 1);
  for (auto _ : state)
    if (!b.command("lira X;A")) state.SkipWithError("lira failed");
}
BENCHMARK(BM_Lira)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Dtrm(benchmark::State& state) {
  const int n = int(state.range(0));
  Bench b;
  b.command("size [" + std::to_string(n) + "," + std::to_string(n) + "] A");
  fill_matrix(b, n, n);
  b.var('N') = float(n);
  for (auto _ : state)
    if (!b.command("dtrm A;N;D") || !(b.var('D') > 0.01f && b.var('D') < 100))
      state.SkipWithError("dtrm failed");
}
BENCHMARK(BM_Dtrm)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

constexpr int kSamples = 100000;

void BM_NtgrMidpoints(benchmark::State& state) {
  Bench b;
  b.cx.mem.str[1] = "X*X+1";
  b.var('B') = 1;
  b.var('N') = float(kSamples);
  for (auto _ : state)
    if (!b.command("ntgr $1;A;B;N;R")) state.SkipWithError("ntgr failed");
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_NtgrMidpoints)->Unit(benchmark::kMillisecond);

// The same formula evaluated as often by a program: the loop body is the
// formula's assignment, the step of X and the jump back.
void BM_FormulaInAMirtelLoop(benchmark::State& state) {
  Bench b;
  b.cx.sh.command_mode = false;
  b.cx.sh.program.set(1, "N=" + std::to_string(kSamples));
  b.cx.sh.program.set(2, "H=1/N");
  b.cx.sh.program.set(3, "@L");
  b.cx.sh.program.set(4, "Y=X*X+1");
  b.cx.sh.program.set(5, "X=X+H");
  b.cx.sh.program.set(6, "incr I");
  b.cx.sh.program.set(7, "esli I << N; @L");
  for (auto _ : state) {
    run_program(b.cx);
    if (b.var('I') != float(kSamples) || !b.cx.sh.stop_message.empty())
      state.SkipWithError("the loop did not run as expected");
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_FormulaInAMirtelLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torva
