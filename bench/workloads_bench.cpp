// The five workloads that bench/peers/ runs side by side with Lua and
// yabasic, here for the interpreter alone and with fewer rounds: a scalar
// loop, array elements, string appends and compares, functions in one
// formula, and a jump over 890 lines. Each run checks its result.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_machine.h"
#include "shell/run_control.h"

namespace torva {
namespace {

struct Workload : BenchMachine {
  explicit Workload(const std::vector<std::string>& lines) {
    cx.sh.memory_budget = 1000000;
    for (size_t i = 0; i < lines.size(); ++i) cx.sh.program.set(int(i) + 1, lines[i]);
  }
};

// Runs the program once an iteration; `check` looks at the storage after.
template <typename Check>
void run(benchmark::State& state, const std::vector<std::string>& lines, long items, Check check) {
  Workload w(lines);
  for (auto _ : state) {
    run_program(w.cx);
    if (!w.cx.sh.stop_message.empty() || !check(w.cx)) {
      state.SkipWithError("the workload did not give its result");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * items);
}

void BM_ScalarLoop(benchmark::State& state) {
  run(state,
      {"R=0", "@O", "S=0", "I=0", "@L", "S=S+I*2", "I=I+1", "esli I << 1000; @L", "R=R+1",
       "esli R << 30; @O"},
      30 * 1000, [](Context& cx) { return cx.mem.var['S' - 64] == 999000; });
}
BENCHMARK(BM_ScalarLoop)->Unit(benchmark::kMillisecond);

void BM_Arrays(benchmark::State& state) {
  run(state,
      {"size [1000] A B", "B[]=?", "R=0", "@O", "I=1", "@L", "A[I]=A[I]+B[I]*2", "I=I+1",
       "esli I <= 1000; @L", "R=R+1", "esli R << 10; @O"},
      10 * 1000, [](Context& cx) {
        const ArrayGroup1D& g = cx.mem.a1;
        return g.block[size_t(g.slot[1] - 1) * 1000 + 999] == 20000;
      });
}
BENCHMARK(BM_Arrays)->Unit(benchmark::kMillisecond);

void BM_Strings(benchmark::State& state) {
  run(state,
      {"$2='abababababababababababababababab'", "R=0", "@O", "$1=''", "K=0", "@L", "$1=$1 'ab'", "K=K+1",
       "esli K << 16; @L", "esli $1|=$2 @X", "R=R+1", "esli R << 1000; @O", "@X"},
      1000 * 16, [](Context& cx) { return cx.mem.var['R' - 64] == 1000; });
}
BENCHMARK(BM_Strings)->Unit(benchmark::kMillisecond);

void BM_Functions(benchmark::State& state) {
  run(state,
      {"R=0", "@O", "S=0", "X=1", "@L", "S=S+&SIN(X)+&COS(X)+&SQR(X)+&ATN(X)+&EXP(X/100)+&LOG(X)", "X=X+1",
       "esli X <= 100; @L", "R=R+1", "esli R << 100; @O"},
      100 * 100, [](Context& cx) { return cx.mem.var['S' - 64] > 1359 && cx.mem.var['S' - 64] < 1360; });
}
BENCHMARK(BM_Functions)->Unit(benchmark::kMillisecond);

void BM_LongJump(benchmark::State& state) {
  std::vector<std::string> lines = {"@A", "I=I+1", "esli I >= 10000; @E", "goto @B"};
  lines.insert(lines.end(), 890, "! passed over");
  lines.insert(lines.end(), {"@B", "goto @A", "@E"});
  run(state, lines, 10000, [](Context& cx) { return cx.mem.var['I' - 64] == 10000; });
}
BENCHMARK(BM_LongJump)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torva
