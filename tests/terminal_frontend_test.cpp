// The terminal frontend end to end: a child process runs it on a
// pseudo-terminal while the test plays the terminal's other side.
#include "frontends/terminal_frontend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"

namespace torva {
namespace {

Frontend* g_kept = nullptr;  // reachable, so that a child ending by exit() leaks nothing

[[gnu::noinline]] void throw_error() { throw std::runtime_error("escaped"); }
// An exception leaving a noexcept function ends the program by terminate().
void escape_noexcept() noexcept { throw_error(); }

// A store the processor refuses (not undefined to the compiler, so no
// sanitizer steps in first): a true crash.
void store_to_read_only() {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
}

class PtyChild {
 public:
  PtyChild(int cols, int rows) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("pty");
    name_ = ptsname(master_);
    resize(cols, rows);
    // Our own handle on the terminal, to look at its modes after the child.
    slave_ = open(name_.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(slave_, &t);
    t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    t.c_iflag |= ICRNL;
    t.c_oflag |= OPOST;
    tcsetattr(slave_, TCSANOW, &t);
  }
  ~PtyChild() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
  }

  // Runs `body` in a child whose controlling terminal is the pty; its
  // return value is the child's exit status.
  void start(const std::function<int()>& body) {
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      int s = open(name_.c_str(), O_RDWR);
      ioctl(s, TIOCSCTTY, 0);
      dup2(s, 0);
      dup2(s, 1);
      dup2(s, 2);
      close(s);
      close(master_);
      close(slave_);
      int code = 98;
      try {
        code = body();
      } catch (...) {  // never back into the test runner from the child
      }
      _exit(code);
    }
  }

  void resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = (unsigned short)cols;
    ws.ws_row = (unsigned short)rows;
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

  // Reads the child's output until it contains `text` (searching from
  // `from`), or the child ended. A generous guard stops a hung child.
  bool wait_for(const std::string& text, size_t from = 0) {
    for (int guard = 0; guard < 600; ++guard) {
      if (out_.find(text, from) != std::string::npos) return true;
      if (!pump(100)) return out_.find(text, from) != std::string::npos;
    }
    return false;
  }

  // Waits for the child's end and returns its wait status.
  int finish() {
    while (pump(100)) {}
    return status_;
  }

  // Reads whatever comes for `ms` milliseconds.
  void read_for(int ms) {
    for (int i = 0; i < ms / 50; ++i) pump(50);
  }

  const std::string& out() const { return out_; }
  void set_erase(unsigned char c) {
    termios t{};
    tcgetattr(slave_, &t);
    t.c_cc[VERASE] = c;
    tcsetattr(slave_, TCSANOW, &t);
  }
  termios modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

 private:
  // One round of reading; false once the child has ended (output drained).
  bool pump(int ms) {
    pollfd pf{master_, POLLIN, 0};
    if (poll(&pf, 1, done_ ? 0 : ms) > 0 && (pf.revents & POLLIN)) {
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) out_.append(buf, size_t(n));
      return true;
    }
    if (done_) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
    return true;
  }

  int master_ = -1, slave_ = -1;
  std::string name_;
  pid_t pid_ = -1;
  bool done_ = false;
  int status_ = 0;
  std::string out_;
};

bool cooked(const termios& t) { return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG); }

constexpr const char* kEnter = "\x1b[?1049h";
constexpr const char* kLeave = "\x1b[?1049l";

// Raw mode as the frontend needs it, checked from inside the child.
int check_raw_mode() {
  termios t{};
  tcgetattr(0, &t);
  if (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) return 40;
  if (t.c_iflag & (ICRNL | IXON)) return 41;
  return 0;
}

TEST(TerminalFrontend, NormalEndRestoresTheTerminalAndLeavesTheScreenReadable) {
  PtyChild pty(100, 30);
  pty.start([] {
    auto fe = make_terminal_frontend(TerminalOptions{});
    if (!fe) return 30;
    if (int bad = check_raw_mode()) return bad;
    Machine pc(fe.get());
    pc.text.locate(3, 1);
    pc.text.print(ru("Используйте:   "));
    pc.present(true);
    fe->finish(pc, 0);
    termios t{};
    tcgetattr(0, &t);
    return (t.c_lflag & ICANON) ? 0 : 31;
  });
  int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(cooked(pty.modes()));
  const std::string& out = pty.out();
  size_t enter = out.find(kEnter), leave = out.rfind(kLeave);
  ASSERT_NE(enter, std::string::npos);
  ASSERT_NE(leave, std::string::npos);
  EXPECT_LT(enter, leave);
  EXPECT_NE(out.find("\x1b[?25h", leave - 12), std::string::npos) << "cursor shown again";
  // The screen's text follows on the normal screen, plain, one line.
  EXPECT_EQ(out.substr(leave + strlen(kLeave)), "Используйте:\r\n");
}

struct Ending {
  const char* name;
  std::function<void()> how;
  int signal;       // expected terminating signal, or 0
  int exit_status;  // expected exit status when not signalled
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class TerminalEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(TerminalEnding, TerminalComesBack) {
  const Ending& e = GetParam();
  PtyChild pty(80, 25);
  pty.start([&e] {
    auto fe = make_terminal_frontend(TerminalOptions{});
    if (!fe) return 30;
    if (int bad = check_raw_mode()) return bad;
    Machine pc(fe.get());
    pc.text.print("drawn");
    pc.present(true);
    g_kept = fe.release();
    e.how();
    return 32;
  });
  int status = pty.finish();
  if (e.signal) {
    // A sanitizer may report a crash itself and exit instead.
    bool signalled = WIFSIGNALED(status) && WTERMSIG(status) == e.signal;
    bool crash = e.signal == SIGSEGV || e.signal == SIGFPE || e.signal == SIGBUS;
    bool reported = crash && WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) < 30;
    EXPECT_TRUE(signalled || reported) << "status " << status;
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), e.exit_status);
  }
  EXPECT_TRUE(cooked(pty.modes()));
  EXPECT_NE(pty.out().find("drawn"), std::string::npos);
  EXPECT_NE(pty.out().rfind(kLeave), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalEnding,
                         ::testing::Values(Ending{"exit", [] { std::exit(5); }, 0, 5},
                                           Ending{"sigterm", [] { raise(SIGTERM); }, SIGTERM, 0},
                                           Ending{"sighup", [] { raise(SIGHUP); }, SIGHUP, 0},
                                           Ending{"sigint", [] { raise(SIGINT); }, SIGINT, 0},
                                           Ending{"abort", [] { std::abort(); }, SIGABRT, 0},
                                           Ending{"uncaught", [] { escape_noexcept(); }, SIGABRT, 0},
                                           Ending{"cpu_fault", [] { store_to_read_only(); }, SIGSEGV, 0},
                                           Ending{"segfault", [] { raise(SIGSEGV); }, SIGSEGV, 0},
                                           Ending{"fpe", [] { raise(SIGFPE); }, SIGFPE, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalFrontend, KeysFromTheTerminalReachTheMachine) {
  PtyChild pty(80, 25);
  pty.start([] {
    setenv("TERM", "xterm", 1);  // its Backspace sends DEL
    auto fe = make_terminal_frontend(TerminalOptions{});
    if (!fe) return 30;
    Machine pc(fe.get());
    pc.text.print("READY");
    try {
      const Key want[] = {Key::ext(scan::kCtrlF10),
                          Key::ch(uint8_t(ru("Ж")[0])),
                          Key::ch(keycode::kBackspace),
                          Key::ch(keycode::kInterrupt),
                          Key::ch(3),
                          Key::ext(scan::alt_letter('X')),
                          Key::ch(keycode::kEnter)};
      for (Key w : want)
        if (!(pc.wait_key() == w)) return 33;
      // A timed wait with nothing typed runs out.
      if (pc.wait_key_for(0.05)) return 34;
    } catch (const SessionEnd&) {
      return 35;
    }
    fe->finish(pc, 0);
    return 0;
  });
  ASSERT_TRUE(pty.wait_for("READY"));
  pty.send("\x1b[21;5~\xd0\x96\x7f\x08\x03\x1bx\r");
  int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(cooked(pty.modes()));
}

// Backspace is what the terminal's description says it sends; the other
// code is Ctrl+Backspace, the interrupt key. Without a description to ask,
// the erase character the terminal was set up with decides.
TEST(TerminalFrontend, BackspaceFollowsTheTerminalsDescription) {
  struct Case {
    const char* term;
    unsigned char erase;
    const char* backspace;  // what the Backspace key sends
  } cases[] = {
      {"vt100", 127, "\x08"},  // key_backspace ^H wins over the erase character
      {"xterm", 8, "\x7f"},    // key_backspace DEL
      {"torva-no-such-term", 8, "\x08"},
      {"torva-no-such-term", 127, "\x7f"},
  };
  for (const Case& c : cases) {
    PtyChild pty(80, 25);
    pty.set_erase(c.erase);
    std::string term = c.term;
    pty.start([term] {
      setenv("TERM", term.c_str(), 1);
      auto fe = make_terminal_frontend(TerminalOptions{});
      if (!fe) return 30;
      Machine pc(fe.get());
      pc.text.print("READY");
      try {
        if (!(pc.wait_key() == Key::ch(keycode::kBackspace))) return 33;
        if (!(pc.wait_key() == Key::ch(keycode::kInterrupt))) return 34;
      } catch (const SessionEnd&) {
        return 35;
      }
      fe->finish(pc, 0);
      return 0;
    });
    ASSERT_TRUE(pty.wait_for("READY")) << c.term;
    std::string other = c.backspace[0] == 8 ? "\x7f" : "\x08";
    pty.send(c.backspace + other);
    int status = pty.finish();
    ASSERT_TRUE(WIFEXITED(status)) << c.term;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.term << " erase " << int(c.erase);
    EXPECT_EQ(pty.modes().c_cc[VERASE], c.erase) << "restored as it was";
  }
}

TEST(TerminalFrontend, ResizeRedrawsWhileWaitingForAKey) {
  PtyChild pty(80, 25);
  pty.start([] {
    auto fe = make_terminal_frontend(TerminalOptions{});
    if (!fe) return 30;
    Machine pc(fe.get());
    pc.text.print("READY");
    try {
      Key k = pc.wait_key();
      fe->finish(pc, 0);
      return k.code == 'q' ? 0 : 33;
    } catch (const SessionEnd&) {
      return 35;
    }
  });
  ASSERT_TRUE(pty.wait_for("READY"));
  size_t mark = pty.out().size();
  pty.resize(60, 20);
  ASSERT_TRUE(pty.wait_for("сейчас 60x20", mark));
  mark = pty.out().size();
  pty.resize(100, 30);
  ASSERT_TRUE(pty.wait_for("READY", mark)) << "redrawn once large enough";
  EXPECT_NE(pty.out().find("\x1b[3;11H", mark), std::string::npos) << "centred in 100x30";
  pty.send("q");
  int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Keys typed while the screen is too small to show wait until it can be
// seen, whether the machine waits for a key or polls for one.
TEST(TerminalFrontend, KeysTypedWhileTooSmallWaitForTheScreen) {
  PtyChild pty(80, 25);
  pty.start([] {
    auto fe = make_terminal_frontend(TerminalOptions{});
    if (!fe) return 30;
    Machine pc(fe.get());
    pc.text.print("READY");
    try {
      if (pc.wait_key().code != 'x') return 33;
      pc.text.print("GOT-X");
      std::optional<Key> k;
      while (!(k = pc.poll_key())) usleep(2000);
      if (k->code != 'y') return 34;
      pc.text.print("GOT-Y");
      pc.present(true);
      if (pc.wait_key().code != 'q') return 36;
    } catch (const SessionEnd&) {
      return 35;
    }
    fe->finish(pc, 0);
    return 0;
  });
  ASSERT_TRUE(pty.wait_for("READY"));
  for (auto [key, got] : {std::pair{"x", "GOT-X"}, std::pair{"y", "GOT-Y"}}) {
    size_t mark = pty.out().size();
    pty.resize(60, 20);
    ASSERT_TRUE(pty.wait_for("сейчас 60x20", mark));
    pty.send(key);
    pty.read_for(300);
    EXPECT_EQ(pty.out().find(got, mark), std::string::npos) << key << " acted on a hidden screen";
    pty.resize(80, 25);
    ASSERT_TRUE(pty.wait_for(got, mark)) << key << " reached the machine once the screen was back";
  }
  pty.send("q");
  int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalFrontend, RefusesWhenNotOnATerminal) {
  PtyChild pty(80, 25);
  pty.start([] {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);  // input redirected: no terminal frontend
    return make_terminal_frontend(TerminalOptions{}) ? 1 : 0;
  });
  int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace torva
