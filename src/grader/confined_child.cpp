#include "grader/confined_child.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace torva::grade {
namespace {

// Rights of later ABIs, numbered as the kernel numbers them, for headers
// that predate them.
constexpr uint64_t kFsTruncate = 1ULL << 14, kFsIoctlDev = 1ULL << 15;
constexpr uint64_t kNetBindTcp = 1ULL << 0, kNetConnectTcp = 1ULL << 1;
constexpr uint64_t kScopeAbstractUnix = 1ULL << 0, kScopeSignal = 1ULL << 1;

// The ruleset's attributes as the newest ABI has them; older kernels are
// handed the leading part they know.
struct RulesetAttr {
  uint64_t fs = 0, net = 0, scoped = 0;
};

constexpr uint64_t kFileRights =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE;
constexpr uint64_t kReadRights =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

uint64_t handled_fs(int abi) {
  uint64_t fs = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;  // all of ABI 1
  if (abi >= 2) fs |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) fs |= kFsTruncate;
  if (abi >= 5) fs |= kFsIoctlDev;
  return fs;
}

uint64_t file_rights(int abi) {
  return kFileRights | (abi >= 3 ? kFsTruncate : 0) | (abi >= 5 ? kFsIoctlDev : 0);
}

// In the child, between fork and exec: system calls only.
bool allow(int ruleset, const char* path, uint64_t access, uint64_t handled) {
  int fd = open(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;  // a folder this system does not have
  struct stat st;
  if (fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) access &= kFileRights | kFsTruncate | kFsIoctlDev;
  landlock_path_beneath_attr rule{};
  rule.allowed_access = access & handled;
  rule.parent_fd = fd;
  long r = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
  close(fd);
  return r == 0;
}

bool confine_files(int abi, const char* writable, const std::vector<const char*>& read_only) {
  if (abi <= 0) return true;  // the child torva's own confinement is all there is
  RulesetAttr attr;
  attr.fs = handled_fs(abi);
  size_t size = sizeof(uint64_t);
  if (abi >= 4) {
    attr.net = kNetBindTcp | kNetConnectTcp;  // no rule: no TCP at all
    size = 2 * sizeof(uint64_t);
  }
  if (abi >= 6) {
    attr.scoped = kScopeAbstractUnix | kScopeSignal;  // nothing outside its own runs is reached
    size = sizeof attr;
  }
  int rs = int(syscall(SYS_landlock_create_ruleset, &attr, size, 0));
  if (rs < 0) return false;
  static const char* const kSystem[] = {"/usr", "/lib", "/lib64", "/lib32", "/bin", "/sbin", "/etc"};
  bool ok = true;
  for (const char* p : kSystem) ok = ok && allow(rs, p, kReadRights, attr.fs);
  for (const char* p : read_only) ok = ok && allow(rs, p, kReadRights, attr.fs);
  // Its own entries in /proc (the sanitizers read its maps); the pid stays
  // through the exec.
  ok = ok && allow(rs, "/proc/self", kReadRights, attr.fs);
  // A host command runs on a pseudo-terminal of its own.
  ok = ok && allow(rs, "/dev/null", file_rights(abi), attr.fs) &&
       allow(rs, "/dev/ptmx", file_rights(abi), attr.fs) &&
       allow(rs, "/dev/pts", file_rights(abi) | LANDLOCK_ACCESS_FS_READ_DIR, attr.fs) &&
       allow(rs, "/dev/urandom", LANDLOCK_ACCESS_FS_READ_FILE, attr.fs) &&
       allow(rs, writable, attr.fs, attr.fs);
  ok = ok && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_landlock_restrict_self, rs, 0) == 0;
  close(rs);
  return ok;
}

void limit(int resource, rlim_t value) {
  rlimit r{value, value};
  setrlimit(resource, &r);
}

[[noreturn]] void child(char* const* argv, const char* work, const char* writable,
                        const std::vector<const char*>& read_only, const char* stderr_file,
                        const ChildLimits& l, int abi, int report_fd) {
  setpgid(0, 0);
  int null_fd = open("/dev/null", O_RDWR);
  int err_fd = open(stderr_file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (null_fd < 0 || err_fd < 0) _exit(127);
  dup2(null_fd, 0);
  dup2(null_fd, 1);
  dup2(err_fd, 2);
  limit(RLIMIT_CORE, 0);
  limit(RLIMIT_CPU, rlim_t(std::ceil(l.cpu_seconds)));
  limit(RLIMIT_FSIZE, rlim_t(l.file_mb) << 20);
  if (l.memory_mb > 0) limit(RLIMIT_AS, rlim_t(l.memory_mb) << 20);
  const char* why = nullptr;
  if (!confine_files(abi, writable, read_only)) why = "landlock";
  else if (chdir(work) != 0) why = "chdir";
  else execv(argv[0], argv);
  if (!why) why = "exec";
  // The parent tells a child that never ran its program by this line.
  int e = errno;
  (void)!write(report_fd, why, strlen(why));
  (void)!write(report_fd, ": ", 2);
  (void)!write(report_fd, strerror(e), strlen(strerror(e)));
  _exit(127);
}

}  // namespace

int landlock_abi() {
  long v = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return v > 0 ? int(v) : 0;
}

ChildOutcome run_confined(const std::vector<std::string>& args, const std::string& work,
                          const std::string& writable, const std::vector<std::string>& read_only,
                          const std::string& stderr_file, const ChildLimits& limits) {
  ChildOutcome out;
  // Everything the child needs is made before the fork: after it, in a
  // process with threads, only system calls are safe.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<const char*> ro;
  for (const std::string& p : read_only) ro.push_back(p.c_str());
  static const int abi = landlock_abi();
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    out.error = std::string("pipe: ") + strerror(errno);
    return out;
  }
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) {
    out.error = std::string("fork: ") + strerror(errno);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return out;
  }
  if (pid == 0)
    child(argv.data(), work.c_str(), writable.c_str(), ro, stderr_file.c_str(), limits, abi, pipe_fds[1]);
  close(pipe_fds[1]);
  setpgid(pid, pid);  // also here: the kill below must find the group at once
  int status = 0;
  const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(limits.wall_seconds));
  // The child's end wakes the wait at once through its pidfd; without one
  // (an old kernel) the wait polls.
  const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
  for (auto pause = std::chrono::microseconds(200);;
       pause = std::min(pause * 2, std::chrono::microseconds(5000))) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) break;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      out.timed_out = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
      poll(&p, 1, int(std::min<long long>(left, 1000)));
    } else {
      std::this_thread::sleep_for(pause);
    }
  }
  if (pidfd >= 0) close(pidfd);
  kill(-pid, SIGKILL);  // whatever a host command left running in the group
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char buf[256];
  ssize_t n = read(pipe_fds[0], buf, sizeof buf);
  close(pipe_fds[0]);
  if (n > 0) {
    out.error = std::string(buf, size_t(n));
    return out;
  }
  out.started = true;
  if (WIFEXITED(status)) out.exit_status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
  return out;
}

}  // namespace torva::grade
