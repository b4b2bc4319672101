// Path services over the host: drive C: is the host's "/", its current
// directory the working directory; no other drive letter exists.
#include "files/paths.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/context.h"
#include "host/host_files.h"
#include "lang/memory.h"
#include "pc/cp866.h"

namespace torva {
namespace {

constexpr size_t kMaxPath = 127;
constexpr int kDriveC = 3;

bool drive_exists(int drive) { return drive == 0 || drive == kDriveC; }

bool enough_memory(const Context& cx) { return free_memory(cx) >= 8192 && text_memory(cx) >= 1024; }

// Working directory of the process; empty with errno set when it is gone.
std::string working_directory() {
  char* p = getcwd(nullptr, 0);
  if (!p) return {};
  std::string s = p;
  std::free(p);
  return s;
}

int status_of_errno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return 1;  // path not found
    case EACCES:
    case EPERM: return 2;  // access denied
    default: return 6;
  }
}

}  // namespace

int path_service(Context& cx, std::string& path, int& drive, int mode) {
  if (!enough_memory(cx)) return 0;
  if (drive < 0) return 2;
  if (path.size() > kMaxPath) return 5;
  std::string result;
  if (mode == 0) {
    result = cp866_upper(cx.sh.exe_path.empty() ? own_dos_path() : cx.sh.exe_path);
  } else if (mode >= 1 && mode <= 9) {
    if (!drive_exists(drive)) return 3;
    std::string cwd = working_directory();
    if (cwd.empty()) return status_of_errno(errno);
    result = dos_path_of_host(cwd);  // "C:\" for the root, else without the last "\"
    if (result.size() > 3) result += '\\';
  } else {
    return 6;  // no such service
  }
  // Callers hold paths in 128-byte buffers: a deeper host path is refused
  // rather than cut.
  if (result.size() > kMaxPath) return 5;
  path = result;
  return -1;
}

int split_path(Context& cx, const std::string& path, std::string& directory, std::string& name,
               std::string& extension) {
  // Positions are 0-based here.
  size_t last_sep = path.find_last_of("\\/");
  size_t name_start = last_sep == std::string::npos ? 0 : last_sep + 1;
  size_t dir_start = 0;
  int drive = 0;
  const bool has_drive = path.size() >= 2 && path[1] == ':';
  if (has_drive) {
    drive = static_cast<unsigned char>(ascii_upper(path[0])) - 64;
    dir_start = 2;
    if (name_start < dir_start) name_start = dir_start;
  }
  std::string name_text = cp866_lower(path.substr(name_start));
  std::string dir_part = cp866_upper(path.substr(dir_start, name_start - dir_start));
  for (char& c : dir_part)
    if (c == '/') c = '\\';

  std::string current;
  int status = path_service(cx, current, drive, 8);
  // Without an answer the drive's root stands in, so that the directory
  // still names the drive that was asked for.
  if (status >= 0) current = std::string(1, has_drive ? ascii_upper(path[0]) : 'C') + ":\\";
  if (!dir_part.empty() && dir_part[0] == '\\') directory = current.substr(0, 2) + dir_part;
  else directory = current + dir_part;
  directory = cp866_upper(directory);

  size_t dot = name_text.find('.');
  if (dot == std::string::npos) {
    name = name_text;
    extension.assign(1, '.');  // not = ".": a false -Wrestrict of GCC 12
  } else {
    name = name_text.substr(0, dot);
    extension = name_text.substr(dot, 4);
  }
  if (status >= 0) return status;
  // A path that names no file at all is no valid name, although its lone
  // "." extension would pass the check.
  if (name_text.empty()) return 5;
  if (path.size() > kMaxPath || directory.size() > kMaxPath) return 5;
  if (!check_dos_name(3, directory) || !check_dos_name(0, name + extension)) return 5;
  return -1;
}

int check_dos_name(int start, const std::string& text) {
  if (text.find("\\\\") != std::string::npos || text.find("..") != std::string::npos) return 0;
  const bool file_name = start == 0;
  if (file_name) {
    if (text.empty() || text.find('\\') != std::string::npos) return 0;
    size_t dot = text.find('.');
    if (dot == std::string::npos) {
      if (text.size() > 8) return 0;
    } else {
      if (dot > 8 || text.size() - dot - 1 > 3) return 0;
      if (text.find('.', dot + 1) != std::string::npos) return 0;
    }
  }
  static constexpr std::string_view kAllowed = "!#$%&'()-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`{}~.\\";
  for (size_t i = start > 0 ? size_t(start) - 1 : 0; i < text.size(); ++i) {
    char c = ascii_upper(text[i]);
    if (file_name && (c == '*' || c == '?')) continue;
    if (kAllowed.find(c) == std::string_view::npos) return 0;
  }
  return 1;
}

double disk_space(Context& cx, int drive) {
  (void)cx;
  if (!drive_exists(drive)) return -2;
  struct statvfs fs;
  if (statvfs(".", &fs) != 0 && statvfs("/", &fs) != 0) return -2;
  // What an ordinary user may still write, as DOS counts free clusters.
  return double(fs.f_bavail) * double(fs.f_frsize);
}

}  // namespace torva
