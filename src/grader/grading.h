// Grading: every submission run on every test, each run a confined child
// torva, and a verdict a cell.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "grader/test_case.h"

namespace torva::grade {

struct GradeOptions {
  std::string tests, submissions;
  std::string out = "grade-report";
  int jobs = 0;  // 0: the number of cores
  bool allow_host_commands = false;
  long memory_mb = 512;
  std::string torva;  // the torva to run: beside torva-grade unless set
};

// The verdicts, as results.csv writes them.
inline constexpr const char* kVerdicts[] = {"pass",    "wrong",  "time-limit", "error", "input-exhausted",
                                            "refused", "crashed"};

struct Cell {
  std::string submission, test;
  std::string verdict;
  double seconds = 0;
  std::string detail;                    // UTF-8
  std::string diff;                      // a wrong answer's unified diff
  std::vector<std::string> screen_rows;  // the last screen, UTF-8
  std::string picture_png;               // the last graphics screen, PNG bytes
};

// The .MRT files of a folder (any case of the extension), sorted.
std::vector<std::string> submission_names(const std::string& folder);

// Grades one submission (a file name in o.submissions) on one test; runs
// in a temporary folder of its own under `scratch`, removed afterwards.
Cell grade_cell(const GradeOptions& o, const std::string& submission, const TestCase& test,
                const std::string& scratch);

// Every cell, `jobs` at a time; `progress` is told after each one (from
// the calling thread only). Cells come back in submission, then test order.
std::vector<Cell> grade_all(const GradeOptions& o, const std::vector<std::string>& submissions,
                            const std::vector<TestCase>& tests, const std::string& scratch,
                            const std::function<void(size_t done, size_t total)>& progress);

}  // namespace torva::grade
