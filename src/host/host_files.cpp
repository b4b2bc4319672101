/*
 * Turns DOS paths into host paths and back, and does the file work that rests on this. A DOS path
 * is cut into components; the leading ones may be taken whole from a known real folder, the rest
 * are looked up one after another in the folder reached so far. The resolved path goes through the
 * confinement check before it is returned. Failures leave as thrown faults, with host error
 * numbers translated in one table. The remembered folders are shared by the whole process, so a
 * folder has to be registered before paths through it are resolved.
 */
#include "host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/confinement.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#ifdef __EMSCRIPTEN__
#include "host/web_home.h"
#endif

namespace torva {
namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

// An empty `dir` stands for the working directory, so the name stays relative. The root gets no
// second slash: "/" and "tmp" give "/tmp".
std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Closes the folder on every way out of the scope, also when adding to the list throws.
struct DirCloser {
  DIR* d;
  ~DirCloser() {
    if (d) closedir(d);
  }
};

std::vector<std::string> entries_of(const std::string& dir) {
  std::vector<std::string> names;
  DirCloser dc{opendir(dir.empty() ? "." : dir.c_str())};
  // A folder that cannot be opened looks like an empty one to the callers.
  if (!dc.d) return names;
  while (dirent* e = readdir(dc.d)) {
    // Copied at once, since the next readdir may overwrite the entry.
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  return names;
}

// Host name of a DOS component inside `dir`, found without regard to case.
std::optional<std::string> find_component(const std::string& dir, std::string_view dos) {
  std::string exact = cp866_to_utf8(dos);
  struct stat st;
  // lstat, not stat: a symbolic link counts as present even when its target is missing.
  if (lstat(join(dir.empty() ? "." : dir, exact).c_str(), &st) == 0) return exact;
  std::string want = cp866_upper(dos);
  // The spelling in capitals is the one the listing would choose (capitals
  // come first in byte order, the Russian ones too); looking at it first
  // spares reading the folder, slow where each entry costs a call (the web
  // build's files: the help file's "TORVA.hlp" at every start).
  if (std::string upper = cp866_to_utf8(want);
      upper != exact && lstat(join(dir.empty() ? "." : dir, upper).c_str(), &st) == 0)
    return upper;
  // The smallest name in byte order is kept, so the choice does not depend on the order in which
  // readdir lists the folder. For README.TXT beside "Readme.txt" and "readme.txt", "Readme.txt" is
  // taken, as 'R' sorts before 'r'.
  std::optional<std::string> best;
  for (const std::string& n : entries_of(dir)) {
    auto d = dos_name_of_host(n);
    if (d && cp866_upper(*d) == want && (!best || n < *best)) best = n;
  }
  return best;
}

bool is_directory(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a folder passes as a folder.
  return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Pattern "A*B" on "AXBB": the star first takes nothing, then X, and B matches the first B; the
// pattern is now used up with a B left, so the star takes one more character and the last B
// matches.
bool glob_match(std::string_view p, std::string_view n) {
  // Iterative match with one backtrack point: linear enough for file names.
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || cp866_upper(p[pi]) == cp866_upper(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      // `star` is the place of the latest asterisk, `mark` the first name character it has not
      // swallowed; each later mismatch moves `mark` on by one and tries the rest of the pattern
      // again.
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::vector<std::string>& remembered_folders() {
  // Built at the first call, so a folder can be registered at any point of the start-up. Entries
  // are only added.
  static std::vector<std::string> folders;
  return folders;
}

// Host components of an absolute host path (none for "/"); nothing when it
// goes up a folder on the way.
std::optional<std::vector<std::string>> host_components(const std::string& path) {
  std::vector<std::string> out;
  for (size_t i = 1; i < path.size();) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string c = path.substr(i, j - i);
    i = j + 1;
    if (c.empty() || c == ".") continue;
    if (c == "..") return std::nullopt;
    out.push_back(std::move(c));
  }
  return out;
}

// The longest known folder (the working directory or a remembered one)
// whose DOS form begins `comps`: its real host names, so that a folder
// beside it whose name differs only in case is never taken for it. A DOS
// path keeps no case, and temporary folders often differ in nothing else.
std::vector<std::string> known_prefix(const std::vector<std::string_view>& comps) {
  std::vector<std::string> best;
  auto consider = [&](const std::string& folder) {
    if (folder.empty() || folder[0] != '/') return;
    auto names = host_components(folder);
    // Only a strictly longer folder replaces the best one. On equal length the working directory
    // wins, because it is considered first; a folder registered twice changes nothing.
    if (!names || names->size() > comps.size() || names->size() <= best.size()) return;
    for (size_t i = 0; i < names->size(); ++i) {
      const auto dos = dos_name_of_host((*names)[i]);  // none: no DOS path leads there
      if (!dos || cp866_upper(*dos) != cp866_upper(comps[i])) return;
    }
    // Looked at last, as it costs a disk access; a folder removed since it was remembered is
    // passed over.
    if (is_directory(folder)) best = std::move(*names);
  };
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf)) consider(buf);
  for (const std::string& f : remembered_folders()) consider(f);
  return best;
}

}  // namespace

// The path should be absolute: the prefix search skips one that does not begin with "/".
void remember_host_folder(const std::string& host_folder) { remembered_folders().push_back(host_folder); }

std::optional<std::string> dos_name_of_host(const std::string& host_name) {
  std::string dos = utf8_to_cp866(host_name);
  // The way there and back is the test: a character lost in CP866 makes the two names differ.
  if (cp866_to_utf8(dos) != host_name) return std::nullopt;
  return dos;
}

std::string host_path(std::string_view dos) {
  // A zero byte would end the name early in the system calls and so lead to another file.
  if (dos.empty() || dos.find('\0') != std::string_view::npos) raise_fault(fault::kBadFileName);
  if (dos.size() >= 2 && dos[1] == ':') {
    if (ascii_upper(dos[0]) != 'C') raise_fault(fault::kPathNotFound);
    // What follows the drive may be relative: "C:A.TXT" is A.TXT in the working directory, and
    // "C:" alone leaves nothing and ends as ".".
    dos.remove_prefix(2);
  }
  const bool absolute = !dos.empty() && is_sep(dos[0]);
  if (!absolute && working_directory_gone()) raise_fault(fault::kPathNotFound);
  std::vector<std::string_view> comps;
  for (size_t i = 0; i < dos.size();) {
    size_t j = i;
    while (j < dos.size() && !is_sep(dos[j])) ++j;
    if (j > i) comps.push_back(dos.substr(i, j - i));
    i = j + 1;
  }
  std::vector<std::string> parts;
  if (absolute) parts = known_prefix(comps);
  auto current = [&] {
    std::string p = absolute ? "/" : "";
    for (const std::string& s : parts) p = join(p, s);
    return p;
  };
  // The known prefix holds exactly one host name for each component it covers, so its length is
  // the index of the first component still to be looked up.
  for (size_t k = parts.size(); k < comps.size(); ++k) {
    std::string_view c = comps[k];
    bool last = k + 1 == comps.size();
    if (c == ".") continue;
    if (c == "..") {
      // Going up is done on the list of names. "A\..\B" ends as B, "..\..\B" keeps both steps up,
      // and at the root of an absolute path going up stays at the root.
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!absolute) parts.push_back("..");
      continue;
    }
    std::string dir = current();
    std::optional<std::string> found = find_component(dir, c);
    if (!found) {
      if (!last) raise_fault(fault::kPathNotFound);
      parts.push_back(cp866_to_utf8(c));
      break;
    }
    parts.push_back(*found);
    // A plain file in the middle of a path is a missing path, as nothing can lie below it.
    if (!last && !is_directory(current())) raise_fault(fault::kPathNotFound);
  }
  // Nothing left of a relative path is the working directory.
  const std::string result = parts.empty() && !absolute ? std::string(".") : current();
  // Done last, on the resolved host names and not on the DOS spelling.
  check_confined(result);
  return result;
}

bool working_directory_gone() {
  char buf[PATH_MAX];
  // Other failures of getcwd do not count as a removed folder.
  return !getcwd(buf, sizeof buf) && errno == ENOENT;
}

std::string dos_path_of_host(std::string_view host) {
  std::string full(host);
  if (full.empty() || full[0] != '/') {
    char buf[PATH_MAX];
    std::string cwd = getcwd(buf, sizeof buf) ? buf : "/";
    full = join(cwd, full);
  }
  // Steps up are resolved in the text alone, without asking the disk: "/srv/tmp/../a.txt" becomes
  // "C:\SRV\A.TXT".
  std::vector<std::string> parts;
  for (size_t i = 0; i < full.size();) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string c = full.substr(i, j - i);
    i = j + 1;
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(cp866_upper(utf8_to_cp866(c)));
  }
  std::string out = "C:";
  if (parts.empty()) return out + "\\";
  for (const std::string& p : parts) out += "\\" + p;
  return out;
}

std::string own_folder() {
#ifdef __EMSCRIPTEN__
  return web_own_folder();  // no /proc: the module's own folder
#else
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  // readlink writes no closing zero, so the length has to come from its result.
  std::string exe(buf, size_t(n));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  // For a program directly in the root the slash itself is kept, since "" means that the folder is
  // unknown.
  return exe.substr(0, slash == 0 ? 1 : slash);
#endif
}

std::string own_dos_path() {
  const std::string folder = own_folder();
  std::string dos = dos_path_of_host(folder.empty() ? std::string_view(".") : std::string_view(folder));
  // Only the root form "C:\" already ends in a backslash.
  if (dos.back() != '\\') dos += '\\';
  return dos + "TORVA.EXE";
}

int fault_for_errno(int err) {
  switch (err) {
    case ENOENT: return fault::kFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return fault::kDiskFull;
    case EACCES:
    case EROFS:
    case EPERM:
    case ETXTBSY: return fault::kPermissionDenied;
    case ENOTDIR:
    case ELOOP: return fault::kPathNotFound;
    case EMFILE:
    case ENFILE: return fault::kTooManyFiles;
    case EIO: return fault::kDeviceIo;
    case ENXIO:
    case ENODEV: return fault::kDeviceUnavailable;  // as a pipe nobody reads
    case ENAMETOOLONG:
    case EINVAL: return fault::kBadFileName;
    case EISDIR: return fault::kPathAccess;
    default: return fault::kPathAccess;
  }
}

// Reads errno at the call, so nothing that may change it should stand between the failed call and
// this one.
void raise_errno_fault() { raise_fault(fault_for_errno(errno)); }

void write_host_file(const std::string& host_path, const void* data, size_t size) {
  int fd = open(host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) raise_errno_fault();
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  // write may take less than it was given; the loop goes on from what is done. With size 0 it does
  // not run and the file is left empty.
  while (done < size) {
    ssize_t n = write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // errno is saved before close can change it. A write of zero bytes sets none, so it is given
      // the code of a full disk.
      int err = n < 0 ? errno : ENOSPC;
      close(fd);
      raise_fault(fault_for_errno(err));
    }
    done += size_t(n);
  }
  // Some file systems report a failed write only at close.
  if (close(fd) != 0) raise_errno_fault();
}

std::string read_whole_file(std::string_view dos_path, size_t limit) {
  std::string path = host_path(dos_path);
  // O_NONBLOCK lets the open of a pipe without a writer return at once. The kind and size are then
  // asked of the open descriptor, so they belong to the very file that is read.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) raise_errno_fault();
  struct stat st;
  int code = fstat(fd, &st) != 0                      ? fault_for_errno(errno)
             : !S_ISREG(st.st_mode)                   ? fault::kPathAccess
             : uint64_t(st.st_size) > uint64_t(limit) ? fault::kDeviceIo
                                                      : 0;
  if (code) {
    close(fd);
    raise_fault(code);
  }
  std::string bytes;
  char buf[65536];
  // The limit is tested again for each piece, because the file can grow after its size was taken.
  // A file of exactly `limit` bytes passes.
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) code = fault_for_errno(errno);
    else if (bytes.size() + size_t(n) > limit) code = fault::kDeviceIo;  // it grew meanwhile
    if (code) {
      close(fd);
      raise_fault(code);
    }
    if (n == 0) break;
    bytes.append(buf, size_t(n));
  }
  close(fd);
  return bytes;
}

bool file_exists(std::string_view dos_path) {
  try {
    struct stat st;
    // A path that cannot be resolved throws inside host_path and is answered with false, as is a
    // link whose target is missing.
    return stat(host_path(dos_path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  } catch (const Fault&) {
    return false;
  }
}

void delete_file(std::string_view dos_path) {
  if (unlink(host_path(dos_path).c_str()) != 0) raise_errno_fault();
}

int delete_matching(std::string_view dos) {
  size_t cut = dos.find_last_of("\\/");
  std::string_view dir_part, pattern;
  if (cut != std::string_view::npos) {
    // The separator stays with the folder part, so that "\*.tmp" means the root and not an empty
    // path.
    dir_part = dos.substr(0, cut + 1);
    pattern = dos.substr(cut + 1);
  } else if (dos.size() >= 2 && dos[1] == ':') {
    dir_part = dos.substr(0, 2);
    pattern = dos.substr(2);
  } else {
    pattern = dos;
  }
  if (pattern.empty()) raise_fault(fault::kBadFileName);
  // Without a folder part host_path is not called, so its test for a removed working directory is
  // repeated here.
  if (dir_part.empty() && working_directory_gone()) raise_fault(fault::kPathNotFound);
  std::string dir = dir_part.empty() ? "." : host_path(dir_part);
  if (!is_directory(dir)) raise_fault(fault::kPathNotFound);
  std::vector<std::string> doomed;
  for (const std::string& n : entries_of(dir)) {
    auto d = dos_name_of_host(n);
    struct stat st;
    // lstat leaves symbolic links alone, even those that point to plain files.
    if (d && dos_name_matches(pattern, *d) && lstat(join(dir, n).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      doomed.push_back(n);
  }
  int gone = 0, failure = 0;
  // Only the first error is kept. If one of three files cannot go, the other two are deleted and
  // the fault is thrown in place of the count.
  for (const std::string& n : doomed) {
    if (unlink(join(dir, n).c_str()) == 0) ++gone;
    else if (!failure) failure = errno;
  }
  if (failure) raise_fault(fault_for_errno(failure));
  return gone;
}

bool dos_name_matches(std::string_view pattern, std::string_view name) {
  // "TORVA.*" fails here on "TORVA", which has no dot to match; the second try drops ".*" and
  // succeeds.
  if (glob_match(pattern, name)) return true;
  // "NAME.*" stands also for NAME without an extension.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return glob_match(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

}  // namespace torva
