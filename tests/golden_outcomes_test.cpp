// The outcome of every golden case (exit status, dump, the dump's picture,
// the files the run wrote) is byte for byte what the build recorded in
// tests/golden/ gave. A difference means something observable moved:
// either a fault to mend, or an intended change, for which the set is
// recorded again (scripts/record_golden.sh) and the commit says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_cases.h"

namespace torva::golden {
namespace {

const std::string kDir = std::string(TORVA_SOURCE_DIR) + "/tests/golden";

class GoldenOutcomes : public ::testing::TestWithParam<int> {};

TEST_P(GoldenOutcomes, SameAsRecorded) {
  const std::vector<Case> cases = load_cases(cases_file(kDir, GetParam()));
  const std::vector<Outcome> expected = load_outcomes(outcomes_file(kDir, GetParam()));
  ASSERT_EQ(cases.size(), expected.size());
  ASSERT_GT(cases.size(), 200u);
  Room room(TORVA_BINARY, GetParam());
  int failed = 0;
  for (size_t n = 0; n < cases.size() && failed < 5; ++n) {
    const std::string d = difference(expected[n], room.run(cases[n]));
    if (d.empty()) continue;
    ++failed;
    ADD_FAILURE() << describe(cases[n]) << d;
  }
  EXPECT_EQ(failed, 0) << "(the shard stops after 5 differing cases)";
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenOutcomes, ::testing::Range(0, kShards),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "shard" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace torva::golden
