// Runs a piece of a test where file permission bits bind: in this process
// for an ordinary user, in a child that has given up root otherwise (tests
// often run as root, for whom a read-only directory is no obstacle).
#pragma once
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace torva::test {

// The result of `body` (0..254), or -1 when no unprivileged process can be had.
inline int run_unprivileged(const std::function<int()>& body) {
  if (geteuid() != 0) return body();
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const uid_t nobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(255);
    int r = 255;
    try {
      r = body();
    } catch (...) {}
    _exit(r);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

}  // namespace torva::test
