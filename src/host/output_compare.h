// A program's output against the expected one, as course graders compare:
// exactly, ignoring trailing blanks and final empty lines, or with numbers
// within a relative tolerance; a difference as a unified diff.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torva {

enum class CompareMode { exact, trim, numbers };

struct CompareOptions {
  CompareMode mode = CompareMode::trim;
  double tolerance = 1e-6;  // numbers: relative
};

// "exact", "trim", "numbers"; nothing for another name.
std::optional<CompareMode> compare_mode_named(std::string_view name);
const char* compare_mode_name(CompareMode mode);

struct Comparison {
  bool same = true;
  std::string diff;  // unified diff, expected first; "" when same
};

Comparison compare_output(std::string_view actual, std::string_view expected, const CompareOptions& options,
                          const std::string& expected_name = "expected",
                          const std::string& actual_name = "actual");

// The lines of a text split at "\n" (a final "\n" ends the last line).
std::vector<std::string> split_lines(std::string_view text);

// Unified diff of two line lists with three lines of context; "" when equal.
std::string unified_diff(const std::vector<std::string>& a, const std::vector<std::string>& b,
                         const std::string& a_name, const std::string& b_name);

}  // namespace torva
