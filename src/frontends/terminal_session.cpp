#include "frontends/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "host/signal_stack.h"

namespace torva {
namespace {

constexpr int kIn = STDIN_FILENO, kOut = STDOUT_FILENO;

// Alternate screen, default colours, hidden cursor, no autowrap (so that
// the bottom-right cell can be written without scrolling), cleared.
// Bracketed paste on, so that pasted text arrives marked as such.
constexpr char kEnter[] = "\x1b[?1049h\x1b[0m\x1b[?25l\x1b[?7l\x1b[?2004h\x1b[H\x1b[2J";
// CAN first: it cancels an escape sequence a signal may have cut in half.
constexpr char kLeave[] = "\x18\x1b[0m\x1b[?2004l\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr char kLeaveShape[] = "\x18\x1b[0m\x1b[?2004l\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";

// Shared with the signal handlers, hence plain globals of simple types.
volatile sig_atomic_t g_active = 0;
volatile sig_atomic_t g_shapes = 0;
volatile sig_atomic_t g_redraw = 0;
termios g_saved{}, g_raw{};
int g_wake[2] = {-1, -1};

constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_old[NSIG];
bool g_installed[NSIG];

// Async-signal-safe: only write() and tcsetattr().
void write_raw(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= size_t(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && errno == EAGAIN) {
      pollfd pf{fd, POLLOUT, 0};
      if (::poll(&pf, 1, 1000) <= 0) return;
    } else {
      return;
    }
  }
}

void restore_now() {
  if (!g_active) return;
  g_active = 0;
  if (g_shapes) write_raw(kOut, kLeaveShape, sizeof kLeaveShape - 1);
  else write_raw(kOut, kLeave, sizeof kLeave - 1);
  tcsetattr(kIn, TCSANOW, &g_saved);
}

void enter_now() {
  tcsetattr(kIn, TCSANOW, &g_raw);
  write_raw(kOut, kEnter, sizeof kEnter - 1);
  g_active = 1;
}

void wake() {
  if (g_wake[1] >= 0) {
    ssize_t w = ::write(g_wake[1], "w", 1);
    (void)w;  // a full pipe already wakes the reader
  }
}

void on_fatal(int sig, siginfo_t* info, void*) {
  int saved = errno;
  restore_now();
  sigaction(sig, &g_old[sig], nullptr);
  // A fault raised by the processor happens again when the handler returns,
  // now reaching the previous handler with its true details; anything else
  // is raised anew (it stays pending until we return).
  bool from_cpu = sig != SIGABRT && info && info->si_code > 0;
  if (!from_cpu) raise(sig);
  errno = saved;
}

void on_ending(int sig) {
  int saved = errno;
  restore_now();
  sigaction(sig, &g_old[sig], nullptr);
  raise(sig);
  errno = saved;
}

void on_winch(int) {
  int saved = errno;
  g_redraw = 1;
  wake();
  errno = saved;
}

// Suspension (kill -TSTP; Ctrl+Z itself arrives as a key): give the terminal
// back while stopped, take it again when continued.
void on_tstp(int) {
  int saved = errno;
  bool was_active = g_active;
  restore_now();
  struct sigaction dfl {
  }, mine{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, &old);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  if (was_active) {
    enter_now();
    g_redraw = 1;
    wake();
  }
  errno = saved;
}

void at_exit() { restore_now(); }

// Handlers with a signal number only, or with the signal's details.
using Plain = void (*)(int);
using Detailed = void (*)(int, siginfo_t*, void*);

void install(int sig, Plain plain, Detailed detailed = nullptr) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0) return;
  // A stop or end signal someone chose to ignore (nohup, no job control)
  // stays ignored.
  if (plain && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART | SA_ONSTACK;
  if (detailed) {
    sa.sa_flags |= SA_SIGINFO;
    sa.sa_sigaction = detailed;
  } else {
    sa.sa_handler = plain;
  }
  if (sigaction(sig, &sa, &g_old[sig]) == 0) g_installed[sig] = true;
}

void install_all() {
  ensure_signal_stack();
  for (int s : kFatal) install(s, nullptr, on_fatal);
  for (int s : kEnding) install(s, on_ending);
  install(SIGWINCH, on_winch);
  install(SIGTSTP, on_tstp);
}

void uninstall_all() {
  for (int s = 1; s < NSIG; ++s)
    if (g_installed[s]) {
      sigaction(s, &g_old[s], nullptr);
      g_installed[s] = false;
    }
}

void drain_wake() {
  char buf[64];
  while (::read(g_wake[0], buf, sizeof buf) > 0) {}
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::open() {
  if (g_active || !isatty(kIn) || !isatty(kOut)) return nullptr;
  if (tcgetattr(kIn, &g_saved) != 0) return nullptr;
  g_raw = g_saved;
  // Every key reaches us as bytes: no echo, no line editing, no signals
  // from Ctrl+C/Ctrl+Z/Ctrl+\, no flow control (Ctrl+S, Ctrl+Q), no
  // literal-next (Ctrl+V), CR not turned into LF. Reads never wait; poll()
  // does the waiting.
  g_raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  g_raw.c_oflag &= ~tcflag_t(OPOST);
  g_raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  g_raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
  g_raw.c_cflag |= CS8;
  g_raw.c_cc[VMIN] = 0;
  g_raw.c_cc[VTIME] = 0;
  if (g_wake[0] < 0 && pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) return nullptr;
  static bool registered = false;
  if (!registered) {
    std::atexit(at_exit);
    registered = true;
  }
  g_redraw = 0;
  drain_wake();
  install_all();
  enter_now();
  return std::unique_ptr<TerminalSession>(new TerminalSession());
}

TerminalSession::~TerminalSession() {
  restore();
  uninstall_all();
}

void TerminalSession::restore() { restore_now(); }
bool TerminalSession::active() const { return g_active; }

void TerminalSession::resume() {
  if (g_active) return;
  enter_now();
  g_redraw = 1;
  wake();
}
int TerminalSession::input_fd() const { return kIn; }
int TerminalSession::wake_fd() const { return g_wake[0]; }

bool TerminalSession::take_redraw() {
  // The handler runs to its end before we go on, so a resize that comes in
  // while we drain leaves the flag set and is seen by the next check.
  bool any = false;
  while (g_redraw) {
    g_redraw = 0;
    drain_wake();
    any = true;
  }
  return any;
}

unsigned char TerminalSession::erase_char() const { return g_saved.c_cc[VERASE]; }

void TerminalSession::size(int& cols, int& rows) const {
  winsize ws{};
  if (ioctl(kOut, TIOCGWINSZ, &ws) != 0 && ioctl(kIn, TIOCGWINSZ, &ws) != 0) ws = winsize{};
  cols = ws.ws_col ? ws.ws_col : 80;
  rows = ws.ws_row ? ws.ws_row : 25;
}

void TerminalSession::write(std::string_view bytes) const { write_raw(kOut, bytes.data(), bytes.size()); }

void TerminalSession::set_cursor_shapes(bool on) { g_shapes = on; }

}  // namespace torva
