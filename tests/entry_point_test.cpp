// The program as a user starts it: platform options, the choice of the
// screen, the key script and what is left behind at the end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "frontends/headless_frontend.h"
#include "host/input_bounds.h"
#include "scenario.h"

namespace torva {
namespace {

using scenario::Result;
using scenario::Session;

int line_count(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST(EntryPoint, HelpListsTheOptionsAndEndsWell) {
  Session s;
  Result r = s.run_args({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--screen=window|terminal|headless"), std::string::npos);
  EXPECT_NE(r.out.find("/E filename.ext"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

TEST(EntryPoint, VersionIsOneLineAndEndsWell) {
  Session s;
  Result r = s.run_args({"--version", "/E", "P"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("torva ") && line_count(r.out) == 1) << r.out;
  EXPECT_NE(r.out.find_first_of("0123456789"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(EntryPoint, RefusalsEndWithStatusTwoAndAMessage) {
  Session s;
  s.write("bad.keys", "ab<Foo>");
  struct Case {
    std::vector<std::string> args;
    const char* part;  // of the message on standard error
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--screen=sdl"}, "sdl"},
      {{"--screen=window"}, "window"},
      {{"--screen=headless", "--keys=bad.keys"}, "<Foo>"},
      {{"--screen=headless", "--keys=no-such.keys"}, "no-such.keys"},
      {{"--screen=terminal"}, "terminal"},  // standard input here is no terminal
      {{"--screen=terminal", "--dump=d"}, "headless"},
      {{"--screen=terminal", "--time-limit=2"}, "headless"},
      {{"--time-limit=0"}, "--time-limit"},
      {{"--time-limit=2s"}, "2s"},
      {{"--time-limit=-1"}, "-1"},
      {{"--time-limit=nan"}, "nan"},
      {{"--home=not-a-folder/below"}, "not-a-folder"},  // a home that cannot be made
      // Key scripts that are no text to read end at once, not by memory.
      {{"--keys=."}, "каталог"},
      {{"--keys=/dev/zero"}, "16 МБ"},
      {{"--keys=huge.keys"}, "16 МБ"},
  };
  s.write("huge.keys", "");
  s.write("not-a-folder", "");
  ASSERT_EQ(truncate(s.path("huge.keys").c_str(), off_t(bounds::kKeyScriptBytes) + 1), 0);
  for (const Case& c : cases) {
    Result r = s.run_args(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_NE(r.err.find(c.part), std::string::npos) << c.args[0] << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_FALSE(s.exists("d"));
  }
}

TEST(EntryPoint, ScriptWithoutKeysLeftEndsWithStatusThreeAndADump) {
  Session s;
  Result r = s.run("");
  EXPECT_EQ(r.status, 3);
  ASSERT_TRUE(r.has_dump);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");  // the dump went to its file
  // The session waited in the main menu, a 40-column screen.
  EXPECT_EQ(r.dump.mode, "text40");
  EXPECT_EQ(r.dump.width, 40);
  EXPECT_EQ(r.dump.shown, 0);
  EXPECT_TRUE(r.dump.contains(0, "<F1>"));
}

TEST(EntryPoint, ExitFromTheMenuEndsWithStatusZero) {
  Session s;
  Result r = s.run("<F10>");
  EXPECT_EQ(r.status, 0);
  ASSERT_TRUE(r.has_dump);
  EXPECT_EQ(r.dump.mode, "text80");
}

TEST(EntryPoint, KeysFromStandardInputAndTheShownRowsOnStandardOutput) {
  Session s;
  // Neither --keys nor --screen: standard input is no terminal, so headless.
  Result r = s.run_args({}, "<F10>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(line_count(r.out), 25);
  Result waiting = s.run_args({"--screen=headless"}, "");
  EXPECT_EQ(waiting.status, 3);
  EXPECT_NE(waiting.out.find("<F1>"), std::string::npos);
}

constexpr const char* kEndless = "@a\r\nA=A+1\r\ngoto @a\r\n";

// The interrupt typed ahead from the start survives the start-up's flush and
// stops the run the command line asked for.
TEST(EntryPoint, AKeyTypedAheadFromTheStartReachesTheRunOfTheTail) {
  Session s;
  s.write("LOOP.MRT", kEndless);
  Result r = s.run("<Now><Ctrl+Bksp>", {"/R", "LOOP"});
  EXPECT_EQ(r.status, 3);  // the editor then waits for keys
  ASSERT_TRUE(r.has_dump) << r.err;
  EXPECT_TRUE(r.dump.contains(r.dump.shown, "работа программы прервана")) << r.dump.text(r.dump.shown);
  // From standard input too, as a grader's pipe gives it.
  Result piped = s.run_args({"/R", "LOOP"}, "<Now><Ctrl+Bksp>");
  EXPECT_EQ(piped.status, 3);
  EXPECT_NE(piped.out.find("работа программы прервана"), std::string::npos) << piped.out;
}

TEST(EntryPoint, TimeLimitEndsAnEndlessRunWithItsStatusAndTheDump) {
  Session s;
  s.write("LOOP.MRT", kEndless);
  // Real time: the loop never waits.
  Result r = s.run("", {"--time-limit=0.3", "/R", "LOOP"});
  EXPECT_EQ(r.status, kTimeLimitStatus);
  ASSERT_TRUE(r.has_dump) << r.err;
  EXPECT_EQ(r.err, "");
  // Virtual time: each pass pauses a second (a tick more, as the clock
  // steps), so the limit of 30 passes within 30 passes, long before 30 real
  // seconds.
  s.write("SLOW.MRT", "@a\r\nslep 1000\r\nA=A+1\r\nclsc\r\nlist A\r\ngoto @a\r\n");
  Result slow = s.run("", {"--time-limit=30", "/R", "SLOW"});
  EXPECT_EQ(slow.status, kTimeLimitStatus);
  ASSERT_TRUE(slow.has_dump) << slow.err;
  int passes = std::stoi(slow.dump.row(0, 1));
  EXPECT_GE(passes, 27);
  EXPECT_LE(passes, 29);
}

TEST(EntryPoint, TheTailArrivesUpperCased) {
  Session s;
  // "/?" shows the usage text and ends; lower-case "/e" acts as "/E".
  Result usage = s.run("", {"/?"});
  EXPECT_EQ(usage.status, 0);
  ASSERT_TRUE(usage.has_dump);
  EXPECT_TRUE(usage.dump.contains(0, "TORVA.EXE"));
  Result no_name = s.run("", {"/e"});
  EXPECT_EQ(no_name.status, 0);
  ASSERT_TRUE(no_name.has_dump);
  EXPECT_TRUE(no_name.dump.contains(0, "нет имени файла"));
  Result bad = s.run("", {"/x"});
  EXPECT_TRUE(bad.dump.contains(0, "неверные параметры"));
}

}  // namespace
}  // namespace torva
