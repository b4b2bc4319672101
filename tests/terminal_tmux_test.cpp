// What a user meets in a terminal: keys as real terminals send them, the
// interrupt, and host commands that read the keyboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenario.h"
#include "tmux_session.h"

namespace torva {
namespace {

using scenario::Session;
using test::TmuxSession;

constexpr const char* kF10 = "1b 5b 32 31 7e";
constexpr const char* kF8 = "1b 5b 31 39 7e";

class InTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    // A copy of the binary with a home of its own: the session ends by the
    // server's hang-up, and the recovery file that writes for a changed
    // program stays in the scratch folder.
    files.write("home/TORVA.HLP", "");
    std::filesystem::copy_file(TORVA_BINARY, files.path("home/torva"));
    std::filesystem::permissions(files.path("home/torva"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
  }
  std::string torva_in(const std::string& env, const std::string& args) const {
    return env + " " + files.path("home/torva") + " --screen=terminal " + args;
  }
  Session files;  // the working directory, its program files and torva's home
};

// Alt+F7 from a terminal that sends Esc before the key (rxvt, "meta sends
// escape") continues a trace without tracing, as the xterm form does.
TEST_F(InTmux, MetaPrefixedAltF7GoesOnWithoutTrace) {
  files.write("PROG.MRT", "list 'one'\r\nlist 'two'\r\nwait\r\n");
  for (const char* alt_f7 : {"1b 1b 5b 31 38 7e", "1b 5b 31 38 3b 33 7e"}) {
    SCOPED_TRACE(alt_f7);
    TmuxSession t(files.dir(), torva_in("", "/E PROG"));
    ASSERT_TRUE(t.wait_for("PROG.MRT")) << t.screen();
    t.send_hex(kF10);
    ASSERT_TRUE(t.wait_for("<F8>")) << t.screen();
    t.send_hex(kF8);
    usleep(300000);  // the trace waits before line 1
    t.send_hex(alt_f7);
    EXPECT_TRUE(t.wait_for("two")) << t.screen();
  }
}

TEST_F(InTmux, CtrlCStopsARunningLoop) {
  files.write("LOOP.MRT", "@a\r\nA=A+1\r\ngoto @a\r\n");
  TmuxSession t(files.dir(), torva_in("", "/R LOOP"));
  usleep(500000);
  t.send_hex("03");
  EXPECT_TRUE(t.wait_for("работа программы прервана")) << t.screen();
}

// A terminal whose Backspace sends ^H (by its terminfo entry) deletes with it.
TEST_F(InTmux, BackspaceOfAControlHTerminalDeletes) {
  files.write("PROG.MRT", "xyzzy\r\n");
  TmuxSession t(files.dir(), torva_in("TERM=vt100", "/E PROG"));
  ASSERT_TRUE(t.wait_for("xyzzy")) << t.screen();
  t.send_hex("1b 5b 46");  // End
  t.send_hex("08");
  EXPECT_TRUE(t.wait_for("xyzz ")) << t.screen();
  EXPECT_EQ(t.screen().find("xyzzy"), std::string::npos) << t.screen();
}

constexpr const char* kAsksAName =
    "$1='printf \"name? \"; read x; echo got $x'\r\n"
    "dosc $1\r\n"
    "wait\r\n";

TEST_F(InTmux, AHostCommandReadsWhatIsTyped) {
  files.write("PROG.MRT", kAsksAName);
  TmuxSession t(files.dir(), torva_in("", "/R PROG"));
  ASSERT_TRUE(t.wait_for("name?")) << t.screen();
  t.send_hex("d0 98 d0 b2 d0 b0 d0 bd 0d");  // Иван, Enter
  EXPECT_TRUE(t.wait_for("got Иван")) << t.screen();
}

// Headless, the script's keys go to the command while it waits for them;
// the key after them is the program's.
TEST(HeadlessHostCommand, TheScriptTypesToACommandThatWaits) {
  Session s;
  s.write("PROG.MRT", kAsksAName);
  scenario::Result r = s.run("Иван<Enter>", {"/R", "PROG"});
  ASSERT_TRUE(r.has_dump) << r.err;
  EXPECT_EQ(r.dump.row(0, 1), "name? Иван") << r.dump.text(0);
  EXPECT_EQ(r.dump.row(0, 2), "got Иван") << r.dump.text(0);
  EXPECT_EQ(r.status, 3);  // then `wait` found no key left
}

// Text pasted into the terminal arrives in the editor as text, its lines as
// program lines: the F10 and the line ends inside it run nothing.
TEST_F(InTmux, APasteIsTextInTheEditor) {
  files.write("PROG.MRT", "");
  files.write("paste.txt", "A=1\nlist 'x\x1b[21~'\n");
  TmuxSession t(files.dir(), torva_in("", "/E PROG"));
  ASSERT_TRUE(t.wait_for("PROG.MRT")) << t.screen();
  t.paste_file(files.path("paste.txt"));
  ASSERT_TRUE(t.wait_for("A=1")) << t.screen();
  EXPECT_TRUE(t.wait_for("list 'x")) << t.screen();
  EXPECT_TRUE(t.wait_for("PROG.MRT")) << "still in the editor: " << t.screen();
  t.send_hex(kF10);
  ASSERT_TRUE(t.wait_for("<F8>")) << t.screen();
  t.send_hex("1b 4f 51");  // F2: save under its name
  usleep(300000);
  t.send_hex("0d");
  for (int i = 0; i < 100 && files.read("PROG.MRT").empty(); ++i) usleep(50000);
  EXPECT_EQ(files.read("PROG.MRT").substr(0, 5), "A=1\r\n");
  EXPECT_EQ(files.read("PROG.MRT").find("list 'x"), 5u);
}

}  // namespace
}  // namespace torva
