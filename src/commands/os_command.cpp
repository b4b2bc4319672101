// dosc: the host's command interpreter, run from a program line.
#include "commands/os_command.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "commands/handlers.h"
#include "core/context.h"
#include "host/confinement.h"
#include "host/host_files.h"
#include "host/host_terminal_view.h"
#include "host/pty_command.h"
#include "lang/error_report.h"
#include "lang/operands.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"

extern char** environ;

namespace torva {
namespace {

// The program's text in the host's encoding. ASCII (controls included)
// passes as it is; only the Russian half of the code page is converted.
std::string host_text(const std::string& cp866) {
  std::string out;
  for (char c : cp866) {
    if (static_cast<unsigned char>(c) < 0x80) out += c;
    else out += cp866_to_utf8(std::string_view(&c, 1));
  }
  return out;
}

// Spawn settings shared by both ways: the child gets default handling of
// the signals a terminal sends and an empty signal mask.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup(bool own_group) {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGHUP, SIGTERM})
      sigaddset(&defaults, s);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (own_group) {
      // Its own process group, so that an interrupt reaches everything it started.
      posix_spawnattr_setpgroup(&attr, 0);
      flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

pid_t spawn(SpawnSetup& s, const std::string& shell, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, shell.c_str(), &s.actions, &s.attr, argv.data(), environ);
  if (rc != 0) raise_fault(fault_for_errno(rc));
  return pid;
}

// Waits for the child's end; the status, or nothing when it is still running.
std::optional<int> reap(pid_t pid, bool block) {
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r == pid) return status;
    if (r == 0) return std::nullopt;
    if (errno != EINTR) return 0;  // not ours to wait for any more
  }
}

// Signals the terminal sends to our process group are the child's business
// while it owns the terminal.
struct IgnoreTerminalSignals {
  static constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGTSTP};
  struct sigaction old[3];
  IgnoreTerminalSignals() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &ign, &old[i]);
  }
  ~IgnoreTerminalSignals() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &old[i], nullptr);
  }
};

// A child still running when a fault unwinds past us is ended, not left.
struct ChildGuard {
  pid_t pid;
  bool group;
  bool done = false;
  ~ChildGuard() {
    if (done) return;
    kill(group ? -pid : pid, SIGKILL);
    reap(pid, true);
  }
};

// A shell with job control moves the terminal to a process group of its
// own; if it ends without moving it back, we would be stopped at our next
// terminal access.
void take_terminal_foreground() {
  if (!isatty(STDIN_FILENO)) return;
  struct sigaction ign {
  }, old{};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGTTOU, &ign, &old);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigaction(SIGTTOU, &old, nullptr);
}

}  // namespace

int run_host_command(Context& cx, const std::string& shell, const std::string& command) {
  Machine& pc = cx.pc;
  // The command's real time passes on the machine's clock too (a virtual
  // one would otherwise stand still while it ran).
  struct ClockKeeper {
    Machine& pc;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~ClockKeeper() {
      pc.time_spent(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  } keeper{pc};
  HostTerminalView view(pc.text, [&pc] { pc.bell(); });
  PtyCommand child(shell, command, view.cols(), view.rows());
  // A script's key goes to the command only when it waits for one, and once
  // its output has settled, so that keys meant for later stay in the script.
  Frontend* fe = pc.frontend();
  const bool scripted = fe && fe->hands_keys_on_wait();
  constexpr int kQuietRounds = 3;  // of kRound seconds
  constexpr double kRound = 0.02;
  int quiet = 0;
  bool interrupted = false;
  auto take = [&](Key k) {
    if (!k.extended() && k.code == keycode::kInterrupt) {
      child.interrupt();
      interrupted = true;
    } else {
      child.type(view.bytes_of(k));
    }
  };
  std::string out;
  for (;;) {
    child.wait_output(kRound);
    out.clear();
    bool open = child.read_output(out);
    if (!out.empty()) {
      view.show(out);
      quiet = 0;
    } else {
      ++quiet;
    }
    if (!open) break;  // all that held the terminal have closed it
    // Something it started in the background may hold the terminal open:
    // the command is over when the shell itself has ended and nothing more
    // came for a while.
    if (child.ended() && quiet >= 2) break;
    pc.pump();  // the poll asks the frontend only now and then
    while (std::optional<Key> k = pc.poll_key()) take(*k);
    if (scripted && !interrupted && quiet >= kQuietRounds && !child.ended() && child.waiting_for_input()) {
      take(pc.wait_key());
      quiet = 0;
    }
    pc.present();
  }
  std::optional<int> status = child.ended();
  while (!status) {  // it closed the terminal but runs on
    std::this_thread::sleep_for(std::chrono::duration<double>(kRound));
    pc.pump();
    while (std::optional<Key> k = pc.poll_key()) take(*k);
    status = child.ended();
  }
  // The interrupt that ended the command ends the run too.
  if (interrupted) pc.push_key(Key::ch(keycode::kInterrupt));
  pc.present(true);
  return *status;
}

bool run_host_shell(Context& cx, const std::string& shell) {
  Frontend* fe = cx.pc.frontend();
  if (!fe) return false;
  // From before the terminal is given back, so that no Ctrl+C meant for
  // the shell can end us.
  IgnoreTerminalSignals quiet;
  bool lent = fe->lend_terminal([&] {
    SpawnSetup s(false);
    pid_t pid = spawn(s, shell, {shell, "-i"});
    ChildGuard guard{pid, false};
    reap(pid, true);
    guard.done = true;
    take_terminal_foreground();
  });
  if (lent) cx.pc.present(true);
  return lent;
}

void cmd_dosc(Context& cx) {
  int which = 0;
  if (line_length(cx) >= 6) {
    if (column_char(cx, 6) != '$') {
      raise_error(cx, err::unknown_symbol, 6);
      return;
    }
    char d = column_char(cx, 7);
    if (!is_digit(d)) {
      raise_error(cx, err::unknown_symbol, 7);
      return;
    }
    which = d - '0';
  }
  const std::string& text = cx.mem.str[size_t(which)];
  check_host_command_allowed(host_text(text));
  if (text.empty()) {
    // An empty command line: the user's own shell, where there is a terminal.
    const char* user_shell = std::getenv("SHELL");
    run_host_shell(cx, user_shell && *user_shell ? user_shell : "/bin/sh");
    return;
  }
  run_host_command(cx, "/bin/sh", host_text(text));
}

}  // namespace torva
