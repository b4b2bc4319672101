// A grader's test: NAME.keys (the keys to type, in the headless script's
// form), NAME.out (the expected transcript) and, when there, NAME.json
// with the test's options.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/output_compare.h"

namespace torva::grade {

constexpr double kDefaultTimeLimit = 5;

struct TestCase {
  std::string name;
  std::string keys;      // the key script (UTF-8), checked to parse
  std::string expected;  // the expected transcript (UTF-8)
  double time_limit = kDefaultTimeLimit;
  CompareOptions compare;
};

// Applies NAME.json to a test: an object with "time_limit" (seconds, more
// than 0, at most an hour), "compare" ("exact", "trim", "numbers") and
// "tolerance" (at least 0), each optional. Throws std::invalid_argument
// naming what is wrong.
void apply_test_options(std::string_view json_text, TestCase& t);

// Checks that a key script parses; throws std::invalid_argument.
void check_key_script(std::string_view keys);

// The test NAME of a folder; throws std::invalid_argument when a file is
// missing, unreadable or wrong.
TestCase read_test_case(const std::string& folder, const std::string& name);

// Names of the tests of a folder (each NAME.keys with its NAME.out), sorted.
std::vector<std::string> test_names(const std::string& folder);

}  // namespace torva::grade
