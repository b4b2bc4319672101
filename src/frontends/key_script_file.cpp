/*
 * Drains a descriptor into a string chunk by chunk up to a fixed cap, with a message for each
 * failure; the path variant wraps the same loop in open and close.
 */
#include "frontends/key_script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/input_bounds.h"

namespace torva {

bool read_key_script(int fd, const std::string& name, std::string& text, std::string& error) {
  const std::string what = "сценарий клавиш " + name;
  struct stat st {};
  // A directory opens read-only without error, so it is caught here; if fstat fails, the read
  // below decides.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    error = what + " - это каталог, а не файл";
    return false;
  }
  text.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "не удаётся прочитать " + what + ": " + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    // Checked before appending, so text never outgrows the cap; a script of exactly that size
    // passes.
    if (text.size() + size_t(n) > bounds::kKeyScriptBytes) {
      error = what + " длиннее " + std::to_string(bounds::kKeyScriptBytes >> 20) + " МБ";
      return false;
    }
    text.append(buf, size_t(n));
  }
}

bool read_key_script_file(const std::string& path, std::string& text, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "не удаётся прочитать сценарий клавиш " + path + ": " + std::strerror(errno);
    return false;
  }
  // The reader leaves fd open, so one close serves both outcomes.
  bool ok = read_key_script(fd, path, text, error);
  ::close(fd);
  return ok;
}

}  // namespace torva
