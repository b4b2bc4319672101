// Thousands of generated programs through the headless binary: lines of
// every command with extreme numbers, some of them mutated. Whatever a
// program does, torva must end with a defined status (0, or 3 when the key
// script ran out; every program ends, so the time limit, a guard against a
// hang, must never be what ends it), never crash nor report an internal
// error, and leave a dump that parses. Run under the sanitizers by
// `make asan` too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "pc/cp866.h"
#include "program_generator.h"
#include "scenario.h"

namespace torva {
namespace {

constexpr int kShards = 8, kProgramsPerShard = 400;

class GeneratedPrograms : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedPrograms, EndWithADefinedStatusAndADump) {
  generated::Generator gen(unsigned(20261221 + GetParam()));
  scenario::Session s;
  // A copy of the binary in a home of its own: the graphics screen's files
  // that a report writes beside it meet no other session's.
  const std::string home = fuzz::scratch_dir() + "/home" + std::to_string(GetParam());
  std::filesystem::create_directories(home + "/USER");
  std::filesystem::copy_file(TORVA_BINARY, home + "/torva",
                             std::filesystem::copy_options::overwrite_existing);
  s.use_binary(home + "/torva");
  int by_keys = 0, by_exit = 0;
  for (int n = 0; n < kProgramsPerShard; ++n) {
    const std::string program = gen.program();
    s.write("PROG.MRT", program);
    scenario::Result r = s.run(gen.keys(), {"--time-limit=60", "/R", "PROG"});
    SCOPED_TRACE("program:\n" + cp866_to_utf8(program) + "stderr: " + r.err);
    ASSERT_TRUE(r.status == 0 || r.status == 3) << "status " << r.status;
    ASSERT_EQ(r.err.find("внутренняя ошибка"), std::string::npos);
    ASSERT_TRUE(r.has_dump);
    (r.status == 3 ? by_keys : by_exit)++;
  }
  // Most runs end in the menu or the editor waiting for keys; some by exit.
  EXPECT_GT(by_keys, kProgramsPerShard / 2);
}

INSTANTIATE_TEST_SUITE_P(Soak, GeneratedPrograms, ::testing::Range(0, kShards));

}  // namespace
}  // namespace torva
