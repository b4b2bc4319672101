// The recovery file: a changed program is saved when torva ends abnormally,
// never over an existing file, in the form the program was read in; the
// real binary, killed by a signal in the middle of a run, leaves it behind.
#include "shell/recovery.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "core/context.h"
#include "pc/cp866.h"
#include "pc/machine.h"

namespace torva {
namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/torva_rec_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

struct Recovery : ::testing::Test {
  TempDir dir;
  Machine pc;
  Context cx{pc};
  void SetUp() override {
    install_recovery({dir.path + "/missing", dir.path});
    watch_for_recovery(&cx);
  }
  void TearDown() override { watch_for_recovery(nullptr); }
};

TEST_F(Recovery, OnlyAChangedProgramWithTextIsSaved) {
  cx.sh.program.set(1, "A=1");
  cx.sh.modified = 0;
  EXPECT_FALSE(program_at_risk());
  EXPECT_EQ(write_recovery(), nullptr);
  cx.sh.modified = -1;
  cx.sh.program.clear();
  EXPECT_FALSE(program_at_risk());
  EXPECT_EQ(write_recovery(), nullptr);
  EXPECT_TRUE(fs::is_empty(dir.path));
}

// Beside nothing it could overwrite: each save takes a new name, in the
// first folder that takes a file.
TEST_F(Recovery, SavesUnderANewNameEachTime) {
  cx.sh.modified = -1;
  cx.sh.current_file = "C:\\WORK\\PROG.MRT";
  cx.sh.program.set(1, "A=1   ");
  cx.sh.program.set(3, ru("!привет"));
  std::ofstream(dir.path + "/PROG-recovered-2.mrt") << "someone's file";
  ASSERT_TRUE(program_at_risk());
  const char* first = write_recovery();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first), dir.path + "/PROG-recovered.mrt");
  const char* second = write_recovery();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::string(second), dir.path + "/PROG-recovered-3.mrt");
  EXPECT_EQ(slurp(dir.path + "/PROG-recovered.mrt"), "A=1\r\n" + ru("!привет") + "\r\n");
  EXPECT_EQ(slurp(dir.path + "/PROG-recovered-2.mrt"), "someone's file");
  EXPECT_EQ(slurp(dir.path + "/PROG-recovered-3.mrt"), "A=1\r\n" + ru("!привет") + "\r\n");
}

TEST_F(Recovery, KeepsTheFormAndTheRussianName) {
  cx.sh.modified = -1;
  cx.sh.current_file = ru("C:\\УРОК.MRT");
  cx.sh.file_form = {true, true, true};
  cx.sh.program.set(1, ru("$1='Ёж'"));
  const char* path = write_recovery();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), dir.path + "/УРОК-recovered.mrt");
  EXPECT_EQ(slurp(path), "\xEF\xBB\xBF$1='Ёж'\n");
  cx.sh.current_file.clear();
  path = write_recovery();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), dir.path + "/noname-recovered.mrt");
}

// The real binary in a home of its own, killed while it runs an endless
// loop typed into the editor.
TEST(RecoveryRun, ASignalLeavesTheChangedProgramInTheRecoveryFile) {
  for (int sig : {SIGTERM, SIGHUP, SIGSEGV}) {
    TempDir home;
    fs::create_directory(home.path + "/USER");
    fs::copy_file(TORVA_BINARY, home.path + "/torva");
    std::ofstream(home.path + "/keys") << "<F5>@a<Enter>goto @a<F10><F7>";
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(err[1], STDERR_FILENO);
      int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      if (chdir(home.path.c_str()) != 0) _exit(120);
      std::string keys = "--keys=" + home.path + "/keys";
      execl((home.path + "/torva").c_str(), "torva", "--screen=headless", keys.c_str(), (char*)nullptr);
      _exit(121);
    }
    close(err[1]);
    // Until the run is under way: the loop never ends by itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    close(err[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << ": " << status;
    const std::string file = home.path + "/USER/noname-recovered.mrt";
    EXPECT_NE(said.find("сохранена в файле восстановления " + file), std::string::npos)
        << sig << ": " << said;
    EXPECT_EQ(slurp(file), "@a\r\ngoto @a\r\n") << sig;
  }
}

// Reads what the child writes until, having said something, it has been
// quiet for a while.
std::string drain(int fd) {
  std::string out;
  char buf[4096];
  for (int quiet_for = 0, total = 0; quiet_for < 400 && total < 10000;) {
    pollfd pf{fd, POLLIN, 0};
    if (poll(&pf, 1, 50) > 0) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, size_t(n));
      quiet_for = 0;
    } else if (!out.empty()) {  // a slow start is not a quiet spell
      quiet_for += 50;
    }
    total += 50;
  }
  return out;
}

// Reads until the child closes the terminal (or a generous bound passes).
std::string drain_to_end(int fd) {
  std::string out;
  char buf[4096];
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    pollfd pf{fd, POLLIN, 0};
    if (poll(&pf, 1, 100) <= 0) continue;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, size_t(n));
  }
  return out;
}

// On a terminal: the frontend gives the terminal back first, then the
// recovery file is written and told.
TEST(RecoveryRun, OnATerminalTheScreenIsRestoredBeforeTheRecoveryIsTold) {
  TempDir home;
  fs::create_directory(home.path + "/USER");
  fs::copy_file(TORVA_BINARY, home.path + "/torva");
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(home.path.c_str()) != 0) _exit(120);
    setenv("TERM", "xterm", 1);
    execl((home.path + "/torva").c_str(), "torva", "--screen=terminal", (char*)nullptr);
    _exit(121);
  }
  drain(master);
  for (const char* keys : {" ", "\x1b[15~", "A=1", "\x1b[21~"}) {  // about, F5, text, F10
    ASSERT_EQ(write(master, keys, strlen(keys)), ssize_t(strlen(keys)));
    drain(master);
  }
  kill(pid, SIGTERM);
  // Read to the end: a loaded machine may take longer than any quiet spell
  // to restore the terminal and write the file.
  std::string said = drain_to_end(master);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  const std::string file = home.path + "/USER/noname-recovered.mrt";
  size_t left = said.find("\x1b[?1049l"), told = said.find("восстановления " + file);
  EXPECT_NE(left, std::string::npos) << said;
  EXPECT_NE(told, std::string::npos) << said;
  EXPECT_LT(left, told);
  EXPECT_EQ(slurp(file), "A=1\r\n");
}

}  // namespace
}  // namespace torva
