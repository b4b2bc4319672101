// lenf, udal, file, path, free and dosc on real files in a scratch folder
// that is the working directory (drive C:'s current directory) meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/os_command.h"
#include "frontends/terminal_frontend.h"
#include "host/host_files.h"
#include "pc/fault.h"
#include "scenario.h"

namespace torva {
namespace {

namespace fs = std::filesystem;
using test::CommandBench;

class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/torva_fs_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    old_cwd = fs::current_path();
    fs::current_path(root);
    dos_cwd = dos_path_of_host(root);
  }
  void TearDown() override {
    fs::current_path(old_cwd);
    fs::remove_all(root);
  }
  void put(const std::string& rel, const std::string& bytes) {
    std::ofstream(root + "/" + rel, std::ios::binary) << bytes;
  }
  std::string bytes_of(const std::string& rel) {
    std::ifstream in(root + "/" + rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& rel) { return fs::exists(fs::symlink_status(root + "/" + rel)); }

  // A text table of n lines in use, each marked with its number.
  void table(CommandBench& b, int n) {
    auto& m = b.cx.mem;
    m.text_table.clear();
    for (int i = 1; i <= n; ++i) {
      std::string s = "line " + std::to_string(i);
      s.resize(Storage::kTextWidth, ' ');
      m.text_table.push_back(s);
    }
    m.text_capacity = m.text_count = n;
  }

  // The fault code a command line raises; 0 when it raises none.
  static int fault_of(CommandBench& b, const std::string& line) {
    try {
      b.run(line);
    } catch (const Fault& f) {
      return f.code;
    }
    return 0;
  }

  std::string root, dos_cwd;
  fs::path old_cwd;
};

std::string padded(std::string s) {
  s.resize(Storage::kTextWidth, ' ');
  return s;
}

// ---- lenf

TEST_F(FileCommands, LenfStoresTheLengthOrMinusOne) {
  put("empty.txt", "");
  put("big.dat", std::string(5000, 'x'));
  put("Mixed.TXT", "abc");
  fs::create_directory(root + "/sub");
  struct Case {
    std::string line;
    float expected;
  } cases[] = {
      {"lenf 'nosuch.txt' X", -1},   {"lenf 'empty.txt' X", 0},
      {"lenf 'big.dat' X", 5000},    {"lenf 'BIG.DAT' X", 5000},  // found without regard to case
      {"lenf 'mixed.txt' X", 3},     {"lenf 'sub' X", -1},        // a directory is no file
      {"lenf 'nodir\\a.txt' X", -1},                              // nor is a missing folder an error
      {"lenf 'Q:big.dat' X", -1},                                 // nor a missing drive
      {"lenf 'big.dat' Xtra", 5000},                              // anything after the letter is ignored
      {"lenf $1 X", 5000},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.str[1] = "big.dat";
    b.cx.mem.var[24] = 77;
    b.run(c.line);
    EXPECT_FALSE(b.failed()) << c.line;
    EXPECT_EQ(b.cx.mem.var[24], c.expected) << c.line;
  }
}

TEST_F(FileCommands, LenfNeedsALetterAfterTheName) {
  put("a.txt", "abc");
  struct Case {
    std::string line;
    int error, column;
  } cases[] = {
      {"lenf 'a.txt'", 11, 14},                              // ends before the letter's column
      {"lenf 'a.txt' ", 11, 14}, {"lenf 'a.txt' x", 3, 14},  // small letters are not variables
      {"lenf 'a.txt' 5", 3, 14}, {"lenf $1", 11, 9},
      {"lenf $1 ;", 3, 9},       {"lenf 'a.txt", 11, 12},  // the file operand's own faults
      {"lenf", 11, 5},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.str[1] = "a.txt";
    b.cx.mem.var[24] = 77;
    b.run(c.line);
    EXPECT_TRUE(b.failed()) << c.line;
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(b.cx.mem.var[24], 77) << c.line;
  }
}

TEST_F(FileCommands, LenfOfAMaskThatMatchesIsABadFileName) {
  put("a.txt", "abc");
  CommandBench b;
  EXPECT_EQ(fault_of(b, "lenf '*.txt' X"), fault::kBadFileName);
}

// ---- udal

TEST_F(FileCommands, UdalOverwritesEveryByteWithZerosThenDeletes) {
  // A second name for the same file keeps its contents visible after the
  // first name is gone.
  struct Case {
    size_t old_size, written;
  } cases[] = {{0, 4096}, {1, 4096}, {4095, 4096}, {4096, 8192}, {5000, 8192}, {8193, 12288}};
  for (const Case& c : cases) {
    put("victim.txt", std::string(c.old_size, 'S'));
    fs::remove(root + "/witness");
    fs::create_hard_link(root + "/victim.txt", root + "/witness");
    CommandBench b;
    b.run("udal 'VICTIM.TXT'");
    EXPECT_FALSE(b.failed()) << c.old_size;
    EXPECT_FALSE(exists("victim.txt")) << c.old_size;
    EXPECT_EQ(bytes_of("witness"), std::string(c.written, '\0')) << c.old_size;
  }
}

TEST_F(FileCommands, UdalOfAMissingFileCreatesZerosAndLeavesNothing) {
  {
    CommandBench b;
    b.cx.mem.str[2] = "new.txt";
    b.run("udal $2 anything after is ignored");
    EXPECT_FALSE(b.failed());
    EXPECT_FALSE(exists("new.txt"));
  }
  // Through a link to a file not yet there, the created file can be seen.
  fs::create_symlink(root + "/target", root + "/link");
  CommandBench b;
  b.run("udal 'link'");
  EXPECT_FALSE(exists("link"));
  EXPECT_EQ(bytes_of("target"), std::string(4096, '\0'));
}

TEST_F(FileCommands, UdalRefusalsAreFaults) {
  fs::create_directory(root + "/sub");
  put("a.txt", "keep");
  ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0666), 0);
  // A device takes no zeros and keeps its name (the link shows that the
  // name is not deleted; the device itself is harmless to write).
  fs::create_symlink("/dev/null", root + "/device");
  struct Case {
    std::string line;
    int fault;
  } cases[] = {
      {"udal 'pipe'", fault::kPathAccess},
      {"udal 'device'", fault::kPathAccess},
      {"udal 'nodir\\x.txt'", fault::kPathNotFound},
      {"udal 'Q:x.txt'", fault::kPathNotFound},
      {"udal 'sub'", fault::kPathAccess},
      {"udal '*.txt'", fault::kBadFileName},
      {"udal 'a?txt'", fault::kBadFileName},
  };
  for (const Case& c : cases) {
    CommandBench b;
    EXPECT_EQ(fault_of(b, c.line), c.fault) << c.line;
  }
  EXPECT_EQ(bytes_of("a.txt"), "keep");
  EXPECT_TRUE(fs::is_directory(root + "/sub"));
  EXPECT_TRUE(fs::is_fifo(root + "/pipe"));
  EXPECT_TRUE(fs::is_symlink(root + "/device"));
  // Read-only: refused to the superuser as well.
  chmod((root + "/a.txt").c_str(), 0444);
  CommandBench b;
  EXPECT_EQ(fault_of(b, "udal 'a.txt'"), fault::kPermissionDenied);
  EXPECT_EQ(bytes_of("a.txt"), "keep");
}

TEST_F(FileCommands, UdalOperandFaults) {
  struct Case {
    std::string line;
    int error, column;
  } cases[] = {{"udal", 11, 5}, {"udal ''", 11, 8}, {"udal x.txt", 11, 6}, {"udal $x", 3, 7}};
  for (const Case& c : cases) {
    CommandBench b;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
  }
}

// ---- file

TEST_F(FileCommands, FileListsMatchingNamesIntoTheTextTable) {
  put("a.txt", "");
  put("B.TXT", "");
  put("c.dat", "");
  fs::create_directory(root + "/dir.txt");  // directories are not listed
  CommandBench b;
  table(b, 5);
  b.run("file '*.txt' N");
  ASSERT_FALSE(b.failed());
  EXPECT_EQ(b.cx.mem.var[14], 2);
  std::set<std::string> listed{b.cx.mem.text_table[0], b.cx.mem.text_table[1]};
  EXPECT_EQ(listed, (std::set<std::string>{padded("a.txt"), padded("b.txt")}));
  EXPECT_EQ(b.cx.mem.text_table[2], padded("line 3"));
  EXPECT_EQ(b.cx.mem.text_count, 5);
}

TEST_F(FileCommands, FileCountsFailuresAndEmptyMatches) {
  put("a.txt", "");
  struct Case {
    std::string line;
    float expected;
    int lines = 3;
  } cases[] = {
      {"file '*.zzz' N", 0},        // nothing matched
      {"file 'Q:*.*' N", -1},       // no such drive
      {"file 'nodir\\*.*' N", -1},  // no such folder
      {"file '*.*' N", 1},         {"file 'A.TXT' N", 1}, {"file $3 N", 1},
      {"file '*.zzz' N", 0, 0},  // no table needed when there is nothing to copy
      {"file 'Q:*.*' N", -1, 0},
  };
  for (const Case& c : cases) {
    CommandBench b;
    table(b, c.lines);
    b.cx.mem.str[3] = "*.txt";
    b.cx.mem.var[14] = 77;
    b.run(c.line);
    EXPECT_FALSE(b.failed()) << c.line;
    EXPECT_EQ(b.cx.mem.var[14], c.expected) << c.line;
  }
}

TEST_F(FileCommands, FileNeedsRoomInTheTableAndALetter) {
  for (const char* n : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) put(n, "");
  struct Case {
    std::string line;
    int lines, error, column;
  } cases[] = {
      {"file '*.txt' N", 3, 18, 14},  // five names, three lines in use
      {"file $3 N", 4, 18, 9},       {"file '*.txt' N", 0, 18, 14}, {"file '*.txt'", 5, 11, 14},
      {"file '*.txt' n", 5, 3, 14},  {"file $3", 5, 11, 9},
  };
  for (const Case& c : cases) {
    CommandBench b;
    table(b, c.lines);
    b.cx.mem.str[3] = "*.txt";
    b.cx.mem.var[14] = 77;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(b.cx.mem.var[14], 77) << c.line;
    for (int i = 0; i < c.lines; ++i)
      EXPECT_EQ(b.cx.mem.text_table[size_t(i)], padded("line " + std::to_string(i + 1))) << c.line;
  }
  CommandBench b;
  table(b, 5);
  b.run("file '*.txt' N");
  EXPECT_FALSE(b.failed());
  EXPECT_EQ(b.cx.mem.var[14], 5);
}

// ---- path

TEST_F(FileCommands, PathStoresTheAbsoluteDirectory) {
  struct Case {
    std::string pattern, directory;
  } cases[] = {
      {"data\\a.txt", dos_cwd + "\\DATA\\"}, {"prog", dos_cwd + "\\"},          {"\\x\\y.txt", "C:\\X\\"},
      {"c:\\work\\", "C:\\WORK\\"},          {"..\\x.mrt", dos_cwd + "\\..\\"},  // refused by the name check,
                                                                                 // stored all the same
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.str[1] = c.pattern;
    b.run("path $1");
    EXPECT_FALSE(b.failed()) << c.pattern;
    EXPECT_EQ(b.cx.mem.str[1], c.directory) << c.pattern;
  }
}

TEST_F(FileCommands, PathOfAQuotedNameChangesNoVariable) {
  CommandBench b;
  for (int i = 0; i < 10; ++i) b.cx.mem.str[size_t(i)] = "s" + std::to_string(i);
  b.run("path 'data\\a.txt'");
  EXPECT_FALSE(b.failed());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b.cx.mem.str[size_t(i)], "s" + std::to_string(i));
  b.run("path $x");
  EXPECT_EQ(b.error(), 3);
  EXPECT_EQ(b.column(), 7);
}

// ---- free

TEST_F(FileCommands, FreeStoresTheSpaceOfTheDriveInTheVariable) {
  // Drive C: is the host's; every other letter is missing. The number is
  // rounded halves to even, so 2.5 is B: and 3.5 is D:.
  struct Case {
    float drive;
    bool present;
  } cases[] = {{0, true},  {3, true},     {2.6f, true},  {3.4f, true}, {1, false},     {2, false},
               {4, false}, {2.5f, false}, {3.5f, false}, {26, false},  {25.6f, false}, {-0.0f, true}};
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.var[4] = c.drive;
    b.cx.mem.var[2] = 77;
    b.run("free D,B");
    EXPECT_FALSE(b.failed()) << c.drive;
    if (c.present) EXPECT_GE(b.cx.mem.var[2], 0) << c.drive;
    else EXPECT_EQ(b.cx.mem.var[2], -2) << c.drive;
  }
}

TEST_F(FileCommands, FreeChecksItsLayoutAndTheDriveNumber) {
  struct Case {
    std::string line;
    float drive;
    int error, column;
  } cases[] = {
      {"free D,B", 27, 3, 6},
      {"free D,B", 26.4f, 3, 6},  // compared before it is rounded
      {"free D,B", -0.1f, 3, 6},
      {"free D,B", -1, 3, 6},
      {"free 0,B", 0, 3, 6},  // a digit names no
                              // variable
      {"free d,B", 0, 3, 6},
      {"free D,b", 0, 3, 8},
      {"free D", 0, 11, 7},
      {"free D,", 0, 11, 8},
      {"free D,B ", 0, 11, 10},
      {"free", 0, 11, 5},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.var[4] = c.drive;
    b.cx.mem.var[2] = 77;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line << " " << c.drive;
    EXPECT_EQ(b.column(), c.column) << c.line << " " << c.drive;
    EXPECT_EQ(b.cx.mem.var[2], 77) << c.line;
  }
}

// ---- dosc

class HostCommand : public FileCommands {
 protected:
  // Rows 1..n of the active page.
  static std::vector<std::string> rows(CommandBench& b, int n) {
    std::vector<std::string> out;
    for (int r = 1; r <= n; ++r) out.push_back(b.row_text(r));
    return out;
  }
};

TEST_F(HostCommand, OutputAppearsOnTheScreenAsItWouldOnAConsole) {
  using Rows = std::vector<std::string>;
  struct Case {
    std::string command;  // UTF-8
    Rows screen;
  } cases[] = {
      {"echo hello", {"hello", ""}},
      {"echo out; echo err 1>&2; echo out2", {"out", "err", "out2", ""}},
      {"echo привет мир", {"привет мир", ""}},
      {"printf 'a\\tb\\tc\\n'", {"a       b       c", ""}},
      {"printf 'no newline'", {"no newline", ""}},
      {"exit 3", {"", ""}},
      {"printf 'ab\\rc\\n\\033[1;33mYE\\033[0m!\\n'", {"cb", "YE!", ""}},  // a terminal's CR and colours
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.str[4] = utf8_to_cp866(c.command);
    b.cx.mem.var[1] = 5;
    b.run("dosc $4");
    EXPECT_FALSE(b.failed()) << c.command;
    EXPECT_EQ(rows(b, int(c.screen.size())), c.screen) << c.command;
    EXPECT_EQ(b.cx.mem.var[1], 5);
    EXPECT_EQ(b.cx.mem.str[4], utf8_to_cp866(c.command));
  }
}

// The command runs on a terminal of its own: it reads what is typed, which
// it echoes as a terminal does; a script's keys go to it only while it
// waits for one, so keys meant for later stay in the script.
TEST_F(HostCommand, KeysTypedGoToTheCommandAsAtItsPrompt) {
  using Rows = std::vector<std::string>;
  struct Case {
    const char* command;
    const char* keys;
    Rows screen;
    size_t keys_left;
  } cases[] = {
      {"printf 'name? '; read x; echo got $x", "Иван<Enter>q", {"name? Иван", "got Иван", ""}, 1},
      {"cat; read x; echo \"in:$x\"", "abc<Enter><Ctrl+D>zz<Enter>", {"abc", "abc", "zz", "in:zz", ""}, 0},
      {"read a; sleep 0.3; read b; echo $b$a", "1<Enter>2<Enter>", {"1", "2", "21", ""}, 0},
      {"echo no input wanted", "x<Enter>", {"no input wanted", ""}, 2},
      {"read x; echo [$x]", "ab<Bksp>c<Enter>", {"ac", "[ac]", ""}, 0},  // Backspace erases
  };
  for (const Case& c : cases) {
    CommandBench b(c.keys);
    b.cx.mem.str[4] = utf8_to_cp866(c.command);
    b.run("dosc $4");
    EXPECT_FALSE(b.failed()) << c.command;
    EXPECT_EQ(rows(b, int(c.screen.size())), c.screen) << c.command;
    EXPECT_EQ(b.fe.keys_left(), c.keys_left) << c.command;
  }
}

// The virtual clock moves on by the time the command took, so that a
// program's time reading after it is right.
TEST_F(HostCommand, TheClockMovesWhileTheCommandRuns) {
  CommandBench b;
  b.cx.mem.str[4] = "sleep 0.6";
  const double before = b.pc.time_of_day();
  b.run("dosc $4");
  EXPECT_FALSE(b.failed());
  EXPECT_GE(b.pc.time_of_day() - before, 0.6);
}

TEST_F(HostCommand, ACommandWaitingForKeysTheScriptLacksEndsTheSession) {
  CommandBench b("");
  b.cx.mem.str[4] = "read x";
  int status = -1;
  try {
    b.run("dosc $4");
  } catch (const SessionEnd& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 3);
}

TEST_F(HostCommand, OutputContinuesAtTheCursorInTheCurrentColours) {
  CommandBench b;
  b.pc.text.locate(3, 5);
  b.pc.text.set_colour(14, 1);
  b.cx.mem.str[0] = "echo x";
  b.run("dosc");
  EXPECT_EQ(b.row_text(3), "    x");
  EXPECT_EQ(b.attr(3, 5), TextScreen::make_attribute(14, 1));
  EXPECT_EQ(b.pc.text.row(), 4);
  EXPECT_EQ(b.pc.text.col(), 1);
}

TEST_F(HostCommand, AFailingCommandShowsItsComplaintAndTheRunGoesOn) {
  CommandBench b;
  b.cx.mem.str[0] = "no_such_command_here";
  b.run("dosc");
  EXPECT_FALSE(b.failed());
  EXPECT_NE(b.row_text(1).find("no_such_command_here"), std::string::npos);
  EXPECT_NE(b.row_text(1).find("not found"), std::string::npos);
}

TEST_F(HostCommand, TheShellRunsTheTextItself) {
  // Quotes, pipes and redirections are the shell's: nothing in between
  // rewrites the text.
  CommandBench b;
  b.cx.mem.str[7] = "echo 'a  b' | tr a A > out.txt; echo \"$((6*7))\"";
  b.run("dosc $7");
  EXPECT_EQ(b.row_text(1), "42");
  EXPECT_EQ(bytes_of("out.txt"), "A  b\n");
}

TEST_F(HostCommand, OperandFaults) {
  struct Case {
    std::string line;
    int column;
  } cases[] = {{"dosc x1", 6}, {"dosc 'a'", 6}, {"dosc $x", 7}, {"dosc $", 7}};
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.str[0] = "echo ran > ran.txt";
    b.run(c.line);
    EXPECT_EQ(b.error(), 3) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_FALSE(exists("ran.txt")) << c.line;
  }
}

TEST_F(HostCommand, AnEmptyTextWithoutATerminalShowsNothing) {
  CommandBench b;
  b.pc.text.print("kept");
  b.run("dosc $5");
  EXPECT_FALSE(b.failed());
  EXPECT_EQ(b.row_text(1), "kept");
  EXPECT_EQ(b.row_text(2), "");
  EXPECT_FALSE(run_host_shell(b.cx, "/bin/sh"));
}

TEST_F(HostCommand, AShellThatCannotStartIsAFault) {
  CommandBench b;
  int code = 0;
  try {
    run_host_command(b.cx, root + "/no_shell", "echo x");
  } catch (const Fault& f) {
    code = f.code;
  }
  EXPECT_EQ(code, fault::kFileNotFound);
  put("not_a_program", "");
  code = 0;
  try {
    run_host_command(b.cx, root + "/not_a_program", "echo x");
  } catch (const Fault& f) {
    code = f.code;
  }
  EXPECT_EQ(code, fault::kPermissionDenied);
}

TEST_F(HostCommand, TheInterruptKeyEndsTheCommandAndStaysQueued) {
  // A command that waits, and one that writes without end.
  for (const char* command : {"sleep 60; echo late", "yes"}) {
    CommandBench b("<Now><Ctrl+Bksp>");
    b.cx.mem.str[1] = command;
    b.run("dosc $1");
    EXPECT_FALSE(b.failed()) << command;
    EXPECT_EQ(b.row_text(1).find("late"), std::string::npos) << command;
    std::optional<Key> k = b.pc.poll_key();
    ASSERT_TRUE(k.has_value()) << command;
    EXPECT_EQ(k->code, keycode::kInterrupt) << command;
  }
}

// At the bottom the command's lines scroll the page, the program's text
// with them, as a terminal scrolls; cells it never wrote keep theirs.
TEST_F(HostCommand, OutputScrollsTheProgramsScreen) {
  CommandBench b;
  b.pc.text.locate(10, 1);
  b.pc.text.print("kept");
  b.pc.text.locate(25, 1);
  b.cx.mem.str[1] = "printf 'a\\nb\\n'";
  b.run("dosc $1");
  EXPECT_EQ(b.row_text(8), "kept");
  EXPECT_EQ(b.row_text(23), "a");
  EXPECT_EQ(b.row_text(24), "b");
  EXPECT_EQ(b.row_text(25), "");
  EXPECT_EQ(b.pc.text.row(), 25);
}

TEST_F(HostCommand, OneInterruptEndsACommandThatStoppedItself) {
  // Run in a child, so that a command left stopped fails the test instead
  // of holding it (a generous guard ends the child).
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CommandBench b("<Now><Ctrl+Bksp>");
    b.cx.mem.str[1] = "kill -STOP $$; echo late";
    b.run("dosc $1");
    _exit(!b.failed() && b.row_text(1).empty() ? 0 : 1);
  }
  int status = -1;
  pid_t r = 0;
  for (int guard = 0; guard < 600 && (r = waitpid(child, &status, WNOHANG)) == 0; ++guard) usleep(50000);
  if (r == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(WIFEXITED(status)) << "still waiting for the stopped command";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(HostCommand, ExitStatusComesBack) {
  CommandBench b;
  int status = run_host_command(b.cx, "/bin/sh", "exit 7");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

// The user's shell on a real terminal: a child runs the terminal frontend
// on a pseudo-terminal whose other side the test plays.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) name_ = ptsname(master_);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  ~PseudoTerminal() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return !name_.empty(); }

  // `body` runs in a child whose controlling terminal is this one; its
  // result is the child's exit status.
  void start(int (*body)()) {
    pid_ = fork();
    if (pid_ != 0) return;
    setsid();
    int s = open(name_.c_str(), O_RDWR);
    ioctl(s, TIOCSCTTY, 0);
    dup2(s, 0);
    dup2(s, 1);
    dup2(s, 2);
    close(s);
    close(master_);
    int code = 98;
    try {
      code = body();
    } catch (...) {}
    _exit(code);
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // Reads until `text` turns up after `from`; false when the child ended
  // first (a generous guard stops a hung child).
  bool wait_for(const std::string& text, size_t from = 0) {
    for (int guard = 0; guard < 300; ++guard) {
      if (out_.find(text, from) != std::string::npos) return true;
      if (!pump()) return out_.find(text, from) != std::string::npos;
    }
    return false;
  }
  int finish() {
    for (int guard = 0; guard < 300 && pump();) ++guard;
    return status_;
  }
  const std::string& out() const { return out_; }

 private:
  bool pump() {
    pollfd pf{master_, POLLIN, 0};
    if (poll(&pf, 1, done_ ? 0 : 100) > 0 && (pf.revents & POLLIN)) {
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        out_.append(buf, size_t(n));
        return true;
      }
    }
    if (done_) return false;
    // The terminal hangs up a moment before its last user can be waited for.
    if (pf.revents & POLLHUP) usleep(10000);
    if (waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
    return true;
  }
  int master_ = -1;
  std::string name_;
  pid_t pid_ = -1;
  bool done_ = false;
  int status_ = -1;
  std::string out_;
};

const char* g_shell = "/bin/sh";  // set before the child is started

int shell_session() {
  setenv("SHELL", g_shell, 1);
  auto fe = make_terminal_frontend(TerminalOptions{});
  if (!fe) return 30;
  Machine pc(fe.get());
  Context cx(pc);
  cx.sh.command_mode = true;
  cx.mem.var[1] = 42;
  pc.text.print("BEFORE");
  pc.present(true);
  cx.sh.line = "dosc";
  execute_command(cx);
  if (!cx.sh.stop_message.empty()) return 31;
  termios t{};
  tcgetattr(0, &t);
  if (t.c_lflag & (ICANON | ECHO | ISIG)) return 32;  // raw again
  if (cx.mem.var[1] != 42) return 33;
  pc.text.print("AFTER");
  pc.present(true);
  fe->finish(pc, 0);
  return 0;
}

class HostShell : public ::testing::TestWithParam<const char*> {};

TEST_P(HostShell, AnEmptyTextLendsTheTerminalToTheUsersShell) {
  if (access(GetParam(), X_OK) != 0) GTEST_SKIP() << GetParam() << " is not installed";
  g_shell = GetParam();
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  pty.start(shell_session);
  ASSERT_TRUE(pty.wait_for("BEFORE"));
  ASSERT_TRUE(pty.wait_for("\x1b[?1049l")) << "the screen is given back first";
  // Typed now, it waits in the terminal until the shell reads it.
  pty.send("PS1='SH''ELL> '\n");
  ASSERT_TRUE(pty.wait_for("SHELL> "));
  if (GetParam() == std::string("/bin/sh")) {
    // Ctrl+C belongs to the shell now and must not end the program. (Not
    // tried with bash: under this harness it at times shows no prompt after
    // a Ctrl+C.)
    size_t prompt = pty.out().size();
    pty.send("\x03");
    ASSERT_TRUE(pty.wait_for("SHELL> ", prompt)) << testing::PrintToString(pty.out().substr(prompt));
  }
  pty.send("echo RAN$((6*7)); exit\n");
  ASSERT_TRUE(pty.wait_for("RAN42")) << testing::PrintToString(pty.out());
  size_t ran = pty.out().find("RAN42");
  ASSERT_TRUE(pty.wait_for("AFTER", ran));
  EXPECT_NE(pty.out().find("\x1b[?1049h", ran), std::string::npos) << "taken back";
  EXPECT_NE(pty.out().find("BEFORE", ran), std::string::npos) << "the page drawn again";
  int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Shells, HostShell, ::testing::Values("/bin/sh", "/bin/bash"),
                         [](const auto& info) { return std::string(info.index == 0 ? "sh" : "bash"); });

// A whole program run: the commands meet the interpreter, the screen and
// the disk of the built program.
TEST(FileCommandSessions, AProgramListsMeasuresRunsAndWipes) {
  scenario::Session s;
  s.write("a.txt", "12345");
  s.write("b.txt", "");
  s.write("old.dat", std::string(100, 'x'));
  s.write("PROG.MRT",
          "size 4\r\n"
          "file '*.txt' N\r\n"
          "lenf $4 L\r\n"
          "$4='A.TXT'\r\n"
          "lenf $4 L\r\n"
          "list 'count';N;' length';L\\\r\n"
          "$1='echo from the shell; echo kept > kept.txt'\r\n"
          "dosc $1\r\n"
          "udal 'old.dat'\r\n"
          "wait\r\n");
  auto r = s.run("", {"/R", "PROG"});
  ASSERT_TRUE(r.has_dump) << r.err;
  EXPECT_EQ(r.status, 3) << "ended waiting for a key";
  EXPECT_TRUE(r.dump.contains(0, "count 2 length 5")) << r.dump.text(0);
  EXPECT_TRUE(r.dump.contains(0, "from the shell")) << r.dump.text(0);
  EXPECT_EQ(s.read("kept.txt"), "kept\n");
  EXPECT_FALSE(s.exists("old.dat"));
}

}  // namespace
}  // namespace torva
