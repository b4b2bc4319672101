// The key-script reader on one long line of named keys, as a generated
// script writes them.
#include <benchmark/benchmark.h>

#include <string>

#include "frontends/headless_frontend.h"

namespace torva {
namespace {

void BM_KeyScriptOneLine(benchmark::State& state) {
  std::string line;
  for (int64_t i = 0; i < state.range(0); ++i) line += "<Enter>";
  for (auto _ : state) benchmark::DoNotOptimize(parse_key_script(line));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeyScriptOneLine)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torva
