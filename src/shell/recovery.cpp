// The recovery file. Everything that runs once torva is going down works on
// fixed buffers and plain system calls, since it may run inside a signal
// handler, with the heap in any state.
#include "shell/recovery.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "core/context.h"
#include "host/host_files.h"
#include "host/signal_stack.h"
#include "pc/cp866.h"

namespace torva {
namespace {

Context* g_cx = nullptr;
std::vector<std::string> g_folders;  // set before the handlers are installed, then only read
char g_path[PATH_MAX];

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kMaxTries = 99;  // numbered names per folder

// Bytes into a fixed buffer; false once it is full.
struct Text {
  char* at;
  char* end;
  bool add(const char* s, size_t n) {
    if (size_t(end - at) < n + 1) return false;
    std::memcpy(at, s, n);
    at += n;
    *at = 0;
    return true;
  }
  bool add(const char* s) { return add(s, std::strlen(s)); }
  bool add_number(int n) {
    char digits[12];
    int k = 0;
    do digits[k++] = char('0' + n % 10);
    while ((n /= 10) > 0 && k < 11);
    while (k > 0)
      if (!add(&digits[--k], 1)) return false;
    return true;
  }
};

// UTF-8 of one CP866 byte as a text file holds it (cp866_text_to_utf8).
size_t utf8_of(unsigned char b, char out[4]) {
  if (b < 0x80) {
    out[0] = char(b);
    return 1;
  }
  char32_t cp = cp866_glyph(b);
  if (cp < 0x800) {
    out[0] = char(0xC0 | cp >> 6);
    out[1] = char(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = char(0xE0 | cp >> 12);
  out[1] = char(0x80 | (cp >> 6 & 0x3F));
  out[2] = char(0x80 | (cp & 0x3F));
  return 3;
}

// The file name's stem: the last part of the current file name without its
// extension, as a host name; "noname" without one.
void add_stem(Text& t, const std::string& dos_name) {
  size_t from = dos_name.find_last_of("\\/:");
  from = from == std::string::npos ? 0 : from + 1;
  size_t to = dos_name.find('.', from);
  if (to == std::string::npos) to = dos_name.size();
  if (to == from) {
    t.add("noname");
    return;
  }
  for (size_t i = from; i < to; ++i) {
    char u[4];
    t.add(u, utf8_of(static_cast<unsigned char>(dos_name[i]), u));
  }
}

// Buffered writes to a descriptor.
struct Out {
  explicit Out(int f) : fd(f) {}
  int fd;
  char buf[4096];
  size_t n = 0;
  bool ok = true;
  void flush() {
    for (size_t done = 0; ok && done < n;) {
      ssize_t w = ::write(fd, buf + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else done += size_t(w);
    }
    n = 0;
  }
  void put(const char* s, size_t len) {
    for (size_t i = 0; i < len; ++i) {
      if (n == sizeof buf) flush();
      buf[n++] = s[i];
    }
  }
};

// The program as a program file in the form it was read in.
bool write_program(int fd, const Context& cx) {
  Out out{fd};
  const ProgramFileForm& form = cx.sh.file_form;
  if (form.utf8 && form.bom) out.put("\xEF\xBB\xBF", 3);
  const char* end = form.utf8 && form.bare_lf ? "\n" : "\r\n";
  for (int i = 1; i <= kProgramLines; ++i) {
    const std::string& line = cx.sh.program[i];
    if (line.empty()) continue;
    size_t len = line.find_last_not_of(' ');
    len = len == std::string::npos ? 0 : len + 1;
    for (size_t k = 0; k < len; ++k) {
      char u[4];
      unsigned char b = static_cast<unsigned char>(line[k]);
      if (form.utf8) out.put(u, utf8_of(b, u));
      else out.put(&line[k], 1);
    }
    out.put(end, std::strlen(end));
  }
  out.flush();
  return out.ok && fsync(fd) == 0;
}

bool worth_saving(const Context& cx) {
  if (cx.sh.modified >= 0) return false;
  for (int i = 1; i <= kProgramLines; ++i)
    if (!cx.sh.program[i].empty()) return true;
  return false;
}

void say(const char* s) {
  size_t n = std::strlen(s);
  while (n > 0) {
    ssize_t w = ::write(STDERR_FILENO, s, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    s += w;
    n -= size_t(w);
  }
}

void on_signal(int sig, siginfo_t* info, void*) {
  int saved = errno;
  if (program_at_risk()) tell_recovery(write_recovery());
  g_cx = nullptr;  // once only
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  // A fault of the processor happens again when the handler returns, now
  // ending the process; anything else is raised anew.
  bool from_cpu = sig != SIGABRT && info && info->si_code > 0 &&
                  (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL);
  if (!from_cpu) raise(sig);
  errno = saved;
}

void install_handlers() {
  ensure_signal_stack();
  for (int sig : kSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) continue;
    // An ending signal someone chose to ignore (nohup) stays ignored.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sa.sa_sigaction = on_signal;
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

void install_recovery(std::vector<std::string> folders) {
  g_folders = std::move(folders);
  install_handlers();
}

void watch_for_recovery(Context* cx) { g_cx = cx; }

bool program_at_risk() { return g_cx && worth_saving(*g_cx); }

std::vector<std::string> recovery_folders(std::string home) {
  std::vector<std::string> folders;
  if (!home.empty()) {
    if (home.back() != '/') home += '/';
    folders.push_back(home + "USER");
    folders.push_back(home);
  }
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf)) folders.push_back(buf);
  folders.push_back("/tmp");
  return folders;
}

const char* write_recovery() {
  Context* cx = g_cx;
  if (!program_at_risk()) return nullptr;
  for (const std::string& folder : g_folders) {
    for (int k = 1; k <= kMaxTries; ++k) {
      Text t{g_path, g_path + sizeof g_path};
      if (!t.add(folder.c_str())) break;
      if (folder.empty() || folder.back() != '/') t.add("/");
      add_stem(t, cx->sh.current_file);
      if (!t.add("-recovered")) break;
      if (k > 1 && !(t.add("-") && t.add_number(k))) break;
      if (!t.add(".mrt")) break;
      // Never over anything that is there already.
      int fd = ::open(g_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) break;  // this folder takes no file: the next one
      bool ok = write_program(fd, *cx);
      ::close(fd);
      if (ok) return g_path;
      unlink(g_path);
      break;
    }
  }
  return nullptr;
}

void tell_recovery(const char* path) {
  if (path) {
    say("torva: изменённая программа сохранена в файле восстановления ");
    say(path);
    say("\n");
  } else {
    say("torva: изменённую программу не удалось сохранить в файл восстановления\n");
  }
}

}  // namespace torva
