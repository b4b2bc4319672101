#include "host/web_home.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace torva {
namespace {

// The page names its folder in Module.torvaHome; Node has the script's.
EM_JS(char*, torva_module_folder, (), {
  var dir = Module["torvaHome"] || (typeof __dirname == "string" ? __dirname : "/");
  var n = lengthBytesUTF8(dir) + 1;
  var p = _malloc(n);
  stringToUTF8(dir, p, n);
  return p;
});

EM_JS(int, torva_host_umask, (), {
  return typeof process == "object" && process.umask ? process.umask() : 18;  // 022
});

// Node's tty module pulls in its streams (some milliseconds of every start):
// asked only when standard input is a character device at all.
EM_JS(int, torva_stdin_is_tty, (), {
  if (typeof process != "object") return 0;
  try {
    if (!require("fs").fstatSync(0).isCharacterDevice()) return 0;
  } catch (e) {
    return 0;
  }
  return require("tty").isatty(0) ? 1 : 0;
});

}  // namespace

bool web_stdin_is_terminal() { return torva_stdin_is_tty() != 0; }

void adopt_host_umask() { umask(mode_t(torva_host_umask())); }

std::string web_own_folder() {
  std::unique_ptr<char, decltype(&std::free)> dir(torva_module_folder(), &std::free);
  return dir ? std::string(dir.get()) : std::string("/");
}

}  // namespace torva
