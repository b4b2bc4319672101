// Sound and display libraries tell on standard error why a device or a
// display they tried is not there. When torva goes on without it that is
// no news, and in a terminal it would land on the user's screen: standard
// error points at /dev/null while such a library looks around.
#pragma once
#include <fcntl.h>
#include <unistd.h>

namespace torva {

class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(STDERR_FILENO)) {
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace torva
