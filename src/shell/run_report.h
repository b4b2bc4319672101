// The run-outcome report: how the program's last run ended, as JSON for
// graders and scripts (its fields are listed in the README).
#pragma once
#include <optional>
#include <string>

namespace torva {
struct Context;

// What the shell does not know itself: the session's side of the report.
struct ReportFacts {
  int exit_status = 0;
  double virtual_seconds = 0, wall_seconds = 0;
  std::string picture_file;     // the last screen as PNG, "" when text
  std::string transcript_file;  // "" when none was asked for
  struct Expected {
    std::string file, compare;
    double tolerance = 0;
    bool same = false;
  };
  std::optional<Expected> expected;
};

// The report (UTF-8 JSON, one object, ended by a line end).
std::string run_report_json(const Context& cx, const ReportFacts& facts);

// The name of an end in the report: "ended", "error", "interrupted",
// "time-limit", "input-exhausted", or "not-run" when no run began.
const char* run_end_name(int end);

}  // namespace torva
