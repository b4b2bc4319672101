#include "host/pty_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "host/host_files.h"
#include "pc/fault.h"

extern char** environ;

namespace torva {
namespace {

// The terminal the command sees is the one libvterm shows.
constexpr const char* kTerm = "TERM=xterm";

std::vector<std::string> command_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TERM=", 5) != 0 && std::strncmp(*e, "COLUMNS=", 8) != 0 &&
        std::strncmp(*e, "LINES=", 6) != 0)
      env.emplace_back(*e);
  env.emplace_back(kTerm);
  return env;
}

struct Spawn {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  Spawn() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~Spawn() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// Blocked system calls that wait for input.
bool waits_to_read(long call) {
  switch (call) {
    case SYS_read:
    case SYS_readv:
    case SYS_pselect6:
    case SYS_ppoll:
    case SYS_epoll_pwait:
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
      return true;
    default: return false;
  }
}

// A small file of /proc, "" when it cannot be read (the process is gone).
std::string proc_file(const std::string& pid, const char* name) {
  std::string path = "/proc/" + pid + "/" + name, text;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[1024];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 8192) text.append(buf, size_t(n));
  ::close(fd);
  return text;
}

// State and process group of /proc/PID/stat (after the name in
// parentheses, which may hold anything).
bool stat_of(const std::string& pid, char& state, long& pgrp) {
  std::string all = proc_file(pid, "stat");
  size_t close = all.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(all.substr(close + 1));
  long ppid;
  return bool(rest >> state >> ppid >> pgrp);
}

enum class Doing { reading, waiting_for_child, other };

// What a process is blocked in, by /proc/PID/syscall ("running" or the
// call's number first). Where the kernel does not tell, a sleeping process
// counts as reading.
Doing doing(const std::string& pid, char state) {
  std::istringstream in(proc_file(pid, "syscall"));
  std::string first;
  if (!(in >> first)) return state == 'S' ? Doing::reading : Doing::other;
  char* end = nullptr;
  long call = std::strtol(first.c_str(), &end, 10);
  if (first == "running" || !end || *end != 0) return Doing::other;
  if (call == SYS_wait4 || call == SYS_waitid) return Doing::waiting_for_child;
  return waits_to_read(call) ? Doing::reading : Doing::other;
}

}  // namespace

PtyCommand::PtyCommand(const std::string& shell, const std::string& command, int cols, int rows) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) raise_errno_fault();
  char slave[128];
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, slave, sizeof slave) != 0) {
    int e = errno;
    close(master_);
    raise_fault(fault_for_errno(e));
  }
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &ws);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  Spawn s;
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGHUP, SIGTERM, SIGCHLD})
    sigaddset(&defaults, sig);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&s.attr, &defaults);
  posix_spawnattr_setsigmask(&s.attr, &empty);
  // A session of its own, so that opening the terminal makes it the
  // controlling one: Ctrl+C typed there reaches the command, and an
  // interrupt reaches all it started.
  posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addopen(&s.actions, 0, slave, O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&s.actions, 0, 1);
  posix_spawn_file_actions_adddup2(&s.actions, 0, 2);

  std::vector<std::string> args = {shell, "-c", command}, env = command_environment();
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int rc = posix_spawn(&pid_, shell.c_str(), &s.actions, &s.attr, argv.data(), envp.data());
  if (rc != 0) {
    close(master_);
    raise_fault(fault_for_errno(rc));
  }
}

PtyCommand::~PtyCommand() {
  if (!status_ && pid_ > 0) {
    kill(-pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
  }
  close(master_);  // what it left running in the background is hung up
}

bool PtyCommand::wait_output(double seconds) const {
  pollfd pf{master_, POLLIN, 0};
  return poll(&pf, 1, int(std::ceil(seconds * 1000))) > 0;
}

bool PtyCommand::read_output(std::string& out) {
  char buf[4096];
  // A bounded share per call, so that a command writing without end still
  // leaves time to look at the keyboard.
  for (int reads = 0; reads < 16; ++reads) {
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO: every holder of the terminal has closed it.
    return n < 0 && errno == EAGAIN;
  }
  return true;
}

void PtyCommand::type(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // Its input is full: what it does not read is not worth a hang.
      if (!wait_writable()) return;
    } else {
      return;
    }
  }
}

bool PtyCommand::wait_writable() const {
  pollfd pf{master_, POLLOUT, 0};
  return poll(&pf, 1, 100) > 0;
}

std::optional<int> PtyCommand::ended() {
  if (status_) return status_;
  int st = 0;
  pid_t r;
  while ((r = waitpid(pid_, &st, WNOHANG)) < 0 && errno == EINTR) {}
  if (r == pid_) status_ = st;
  else if (r < 0) status_ = 0;  // not ours to wait for any more
  return status_;
}

void PtyCommand::interrupt() {
  if (status_) return;
  kill(-pid_, ++interrupts_ == 1 ? SIGTERM : SIGKILL);
  kill(-pid_, SIGCONT);  // a stopped command takes the end only once it runs again
}

bool PtyCommand::waiting_for_input() const {
  pid_t fg = tcgetpgrp(master_);
  if (fg <= 0) fg = pid_;
  DIR* proc = opendir("/proc");
  if (!proc) return true;
  // A shell waiting for the program it started neither reads nor works.
  bool reader = false, busy = false;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::string pid = e->d_name;
    char state;
    long pgrp;
    if (!stat_of(pid, state, pgrp) || pgrp != fg) continue;
    Doing d = doing(pid, state);
    reader = reader || d == Doing::reading;
    if (d == Doing::other) {
      busy = true;
      break;
    }
  }
  closedir(proc);
  return reader && !busy;
}

}  // namespace torva
