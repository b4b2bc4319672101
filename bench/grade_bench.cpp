// A class graded in one command: 30 submissions of the sample's size (a
// prompt, a loop, a few lines of output) on 10 tests, on 2 cores, each run a
// confined child torva. The figure is the wall time of the whole grading:
// 1.9 to 2.6 s for the 300 runs (taskset -c 0,1) on the development
// machine while others loaded it, about 7 ms a run and core.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/cp866.h"

namespace {

namespace fs = std::filesystem;

struct ClassFolder {
  std::string root;
  ClassFolder() {
    char tmpl[] = "/tmp/torva_grade_bench_XXXXXX";
    root = mkdtemp(tmpl) ? tmpl : "";
    fs::create_directories(root + "/tests");
    fs::create_directories(root + "/subs");
    for (int t = 1; t <= 10; ++t) {
      const int n = 10 * t;
      std::ofstream(root + "/tests/t" + std::to_string(t) + ".keys") << n << "<Enter>";
      std::ofstream out(root + "/tests/t" + std::to_string(t) + ".out");
      out << "N? " << n << "\n";
      for (int k = 1; k <= 5; ++k) out << "Сумма до  " << k << ": " << (k * n) * (k * n + 1) / 2 << "\n";
    }
    // Thirty students, a few of them with the answer wrong.
    for (int s = 1; s <= 30; ++s) {
      const char* step = s % 7 == 0 ? "I=I+2" : "I=I+1";
      std::string text =
          "! Сумма чисел до N, K*N при K от 1 до 5\nvvod 'N? ';N\\\nK=0\n@K\nK=K+1\nM=K*N\nS=0\nI=1\n"
          "@L\nS=S+I\n" +
          std::string(step) + "\nesli I <= M; @L\nlist 'Сумма до ';K;':';S\\\nesli K << 5; @K\n";
      std::ofstream f(root + "/subs/s" + std::to_string(s) + ".mrt", std::ios::binary);
      size_t at = 0;
      while (at < text.size()) {
        size_t end = text.find('\n', at);
        f << torva::utf8_to_cp866(text.substr(at, end - at)) << "\r\n";
        at = end + 1;
      }
    }
  }
  ~ClassFolder() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void BM_GradeClass30x10On2Cores(benchmark::State& state) {
  ClassFolder c;
  const std::string cmd = std::string(TORVA_GRADE_BINARY) + " " + c.root + "/tests " + c.root + "/subs -o " +
                          c.root + "/out -j 2 >/dev/null";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("torva-grade failed");
      return;
    }
  }
  std::ifstream csv(c.root + "/out/results.csv");
  int pass = 0, rows = 0;
  std::string header;
  std::getline(csv, header);
  for (std::string line; std::getline(csv, line);) {
    rows += line.find(",t") != std::string::npos;
    pass += line.find(",pass,") != std::string::npos;
  }
  if (rows != 300 || pass != 260) state.SkipWithError("the verdicts are not the ones expected");
  state.counters["runs"] = rows;
  state.counters["passed"] = pass;
  state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_GradeClass30x10On2Cores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
