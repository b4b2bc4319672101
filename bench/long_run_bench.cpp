// Resident memory over a long run: the long-run program for ten minutes of
// virtual time, the process's resident set read before the run, after its
// first virtual minute and at its end. Flat memory shows as end close to
// the first minute (the start is before the storage pools are touched).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "long_run_program.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "shell/run_control.h"

namespace torva {
namespace {

double resident_mib() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Notes the resident set once the first virtual minute has passed.
class SampledFrontend : public HeadlessFrontend {
 public:
  void sleep(double seconds) override {
    HeadlessFrontend::sleep(seconds);
    slept_ += seconds;
    if (first_minute_ < 0 && slept_ >= 60) first_minute_ = resident_mib();
  }
  double first_minute_ = -1;

 private:
  double slept_ = 0;
};

void BM_LongRunResidentMemory(benchmark::State& state) {
  // The program's files go to a scratch folder.
  const std::filesystem::path home = std::filesystem::current_path();
  std::string dir = (std::filesystem::temp_directory_path() / "torva-long-run-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no scratch folder");
    return;
  }
  std::filesystem::current_path(dir);
  for (auto _ : state) {
    SampledFrontend fe;
    Machine pc(&fe);
    fe.attach(pc);
    Context cx(pc);
    cx.sh.memory_budget = 1000000;
    for (size_t i = 0; i < std::size(kLongRunProgram); ++i) cx.sh.program.set(int(i) + 1, kLongRunProgram[i]);
    fe.set_time_limit(kLongRunSeconds);
    const double start = resident_mib();
    try {
      run_program(cx);
    } catch (const SessionEnd&) {}
    if (!cx.sh.stop_message.empty()) {
      state.SkipWithError("the program stopped");
      break;
    }
    state.counters["rss_start_MiB"] = start;
    state.counters["rss_1min_MiB"] = fe.first_minute_;
    state.counters["rss_end_MiB"] = resident_mib();
    state.counters["rounds"] = cx.mem.var[size_t('I' - 64)];
  }
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LongRunResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace torva
