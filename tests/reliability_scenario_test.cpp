// Whole sessions of the binary at the edges: UTF-8 program files written on
// Linux, and reads from pipes and devices that must end.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "long_run_program.h"
#include "scenario.h"

namespace torva {
namespace {

using scenario::Result;
using scenario::Session;

// A UTF-8 program with Russian strings runs and prints them, and F2 writes
// it back byte for byte.
TEST(Utf8ProgramScenario, RunsAndIsSavedBackAsItWas) {
  const std::string text = "$1='привет, мир'\nlist $1\nlist 'Ёж'\nwait\n";
  Session s;
  s.write("P.MRT", text);
  Result run = s.run("", {"/R", "P"});
  EXPECT_EQ(run.status, 3);  // waiting in the last line
  ASSERT_TRUE(run.has_dump);
  EXPECT_TRUE(run.dump.contains(0, "привет, мир"));
  EXPECT_TRUE(run.dump.contains(0, "Ёж"));

  Result edit = s.run("<F10><F2><Enter>", {"/E", "P"});
  EXPECT_EQ(edit.status, 3);
  EXPECT_EQ(s.read("P.MRT"), text);
}

// An endless line is a fault report at its line.
TEST(DeviceScenario, AnEndlessLineEndsWithAFaultReport) {
  Session s;
  std::filesystem::create_symlink("/dev/zero", s.path("ZERO"));
  s.write("P.MRT", "size [3] A\r\nread 'ZERO' A\r\n");
  Result r = s.run("<F10><F7>", {"/E", "P"});
  EXPECT_EQ(r.status, 3);  // waiting for a key under the report
  ASSERT_TRUE(r.has_dump);
  EXPECT_TRUE(r.dump.contains(0, "сбой на устройстве в/в в строке 2 , столбец 6")) << r.dump.text(0);
}

// A pipe nobody writes is waited for until the interrupt key: here typed
// ahead in command mode, where the line typed runs before any poll.
TEST(DeviceScenario, AWaitForAPipeEndsByTheInterruptKey) {
  Session s;
  ASSERT_EQ(mkfifo(s.path("FIFO").c_str(), 0600), 0);
  Result r = s.run("<Esc><F9>size 3<Enter>read 'FIFO' $<Enter><Now><Ctrl+Bksp>");
  EXPECT_EQ(r.status, 3);  // the next command line is awaited
  ASSERT_TRUE(r.has_dump);
  EXPECT_TRUE(r.dump.contains(2, "работа программы прервана")) << r.dump.text(2);
}

// In a program run from a key script, a pipe nobody writes takes the
// script's next key after a while: the interrupt key ends the run with its
// report, and a script with no key left ends the session.
TEST(DeviceScenario, ARunWaitingForAPipeTakesTheScriptsKeys) {
  struct Case {
    const char* keys;
    const char* shows;
  } cases[] = {
      {"<Ctrl+Bksp>", "работа программы прервана в строке 2 , столбец 6"},
      {"", ""},
  };
  for (const Case& c : cases) {
    Session s;
    ASSERT_EQ(mkfifo(s.path("FIFO").c_str(), 0600), 0);
    s.write("P.MRT", "size 3\r\nread 'FIFO' $\r\nlist 'read'\r\nwait\r\n");
    Result r = s.run(c.keys, {"/R", "P"});
    EXPECT_EQ(r.status, 3) << c.keys;
    ASSERT_TRUE(r.has_dump) << c.keys;
    EXPECT_TRUE(r.dump.contains(0, c.shows)) << c.keys << "\n" << r.dump.text(0);
    EXPECT_FALSE(r.dump.contains(0, "read")) << c.keys;
  }
}

// Ten minutes of virtual time of graphics, strings, arrays and files end
// at the time limit with every round done; in the sanitizer build the leak
// check at the end of the binary fails the run if any round lost memory.
TEST(LongRun, TenMinutesOfVirtualTimeEndCleanly) {
  Session s;
  std::string program;
  for (const char* line : kLongRunProgram) program += std::string(line) + "\r\n";
  s.write("SOAK.MRT", program);
  Result r = s.run("", {"--time-limit=" + std::to_string(int(kLongRunSeconds)), "/R", "SOAK"});
  EXPECT_EQ(r.status, 4) << r.err;  // the time limit, nothing else
  EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
  ASSERT_TRUE(r.has_dump) << r.err;
  // A round takes its pause of two seconds, in whole timer ticks.
  const int rounds = std::stoi(r.dump.row(0, 1));
  EXPECT_GE(rounds, int(kLongRunSeconds / 2.1));
  EXPECT_LE(rounds, int(kLongRunSeconds / 1.95) + 1);
  EXPECT_FALSE(s.exists("soak.txt"));
}

}  // namespace
}  // namespace torva
