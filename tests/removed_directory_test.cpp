// Started in a folder that was removed since: names relative to it lead
// nowhere ("путь не найден"), names from the root still work.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "command_fixture.h"
#include "fault_of.h"
#include "host/host_files.h"
#include "pc/fault.h"

namespace torva {
namespace {

namespace fs = std::filesystem;
using test::CommandBench;

// Puts the process in a working directory that no longer exists, and keeps a second folder with a
// two-line data.txt to be reached by its full path.
struct RemovedDirectory : ::testing::Test {
  // Read while the fixture is constructed, before SetUp changes the directory; once the folder is
  // gone there would be no valid path to come back to.
  fs::path saved = fs::current_path();
  std::string outside;  // a folder that stays
  void SetUp() override {
    char keep[] = "/tmp/torva_keep_XXXXXX", gone[] = "/tmp/torva_gone_XXXXXX";
    ASSERT_NE(mkdtemp(keep), nullptr);
    ASSERT_NE(mkdtemp(gone), nullptr);
    outside = keep;
    std::ofstream(outside + "/data.txt") << "1\r\n2\r\n";
    std::ofstream(std::string(gone) + "/data.txt") << "1\r\n";
    // The folder has to be entered before it is removed, since a missing one can't be made
    // current.
    fs::current_path(gone);
    fs::remove_all(gone);
  }
  void TearDown() override {
    // The working directory belongs to the whole process, so it is put back or later tests would
    // start in the removed folder.
    fs::current_path(saved);
    fs::remove_all(outside);
  }
};

int fault_of(CommandBench& b, const std::string& line) {
  return test::fault_of([&] { b.run(line); });
}

TEST_F(RemovedDirectory, RelativeNamesArePathNotFound) {
  ASSERT_TRUE(working_directory_gone());
  CommandBench b;
  b.run("size 4");
  b.cx.mem.str[1] = "prog.mrt";
  for (const char* line : {"read 'data.txt' $", "type 'out.txt' 'x'", "udal 'data.txt'", "path $1"}) {
    EXPECT_EQ(fault_of(b, line), fault::kPathNotFound) << line;
  }
  EXPECT_EQ(b.cx.mem.str[1], "prog.mrt");  // no made-up directory
  // The listing raises no fault here: it reports failure as -1 in A, which is var[1].
  b.run("file '*.*' A");
  EXPECT_EQ(b.cx.mem.var[1], -1);  // a failed listing
  EXPECT_EQ(test::fault_of([] { host_path("x.mrt"); }), fault::kPathNotFound);
}

TEST_F(RemovedDirectory, NamesFromTheRootStillWork) {
  CommandBench b;
  b.run("size 4");
  const std::string dos = dos_path_of_host(outside);
  b.cx.mem.str[1] = dos + "\\DATA.TXT";
  b.run("read $1 $");
  EXPECT_FALSE(b.failed());
  EXPECT_EQ(b.cx.mem.text_count, 2);
  b.run("path $1");
  EXPECT_EQ(b.cx.mem.str[1], dos + "\\");
}

}  // namespace
}  // namespace torva
