// The run-outcome report of a child torva, read back by the grader.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torva::grade {

struct RunReport {
  std::string ended;  // "ended", "error", "interrupted", "time-limit", "input-exhausted", "not-run"
  int exit_status = 0;
  int error_number = 0, error_line = 0, error_column = 0;
  std::string error_text, error_report;
  std::string waiting_for;  // "" unless input-exhausted
  long lines_executed = 0;
  double virtual_seconds = 0, wall_seconds = 0;
  std::string screen_mode;
  std::vector<std::string> screen_rows;
  std::string picture;  // its file, "" when none
  std::string refused;  // "", "file" or "host-command"
  std::string refused_what;
};

// Parses a report; nothing when it is no report (malformed, a field of the
// wrong type, an unknown end).
std::optional<RunReport> parse_run_report(std::string_view json_text);

}  // namespace torva::grade
