// lenf, udal, file, path and free: the disk as the running program sees it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "commands/handlers.h"
#include "core/context.h"
#include "files/directory_listing.h"
#include "files/paths.h"
#include "host/host_files.h"
#include "lang/error_report.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "pc/fault.h"

namespace torva {
namespace {

// Closes the descriptor on every way out, faults included.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// A name with a wildcard in its last part names no single file: opening it
// is refused as DOS refused it.
void refuse_wildcards(const std::string& dos_name) {
  size_t cut = dos_name.find_last_of("\\/:");
  size_t from = cut == std::string::npos ? 0 : cut + 1;
  if (dos_name.find_first_of("*?", from) != std::string::npos) raise_fault(fault::kBadFileName);
}

// The file operand, then a letter at column q where the next operand
// begins (lenf and file). Returns the letter number or 0 after an error.
int file_operand_and_letter(Context& cx, std::string& name) {
  if (!read_file_operand(cx, name)) return 0;
  size_t q = cx.sh.operand_cursor;
  if (line_length(cx) < q) {
    raise_error(cx, err::syntax, int(q));
    return 0;
  }
  char ch = column_char(cx, q);
  if (!is_upper_letter(ch)) {
    raise_error(cx, err::unknown_symbol, int(q));
    return 0;
  }
  return ch - 'A' + 1;
}

off_t length_of(const std::string& dos_name) {
  refuse_wildcards(dos_name);
  Descriptor f{open(host_path(dos_name).c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) raise_errno_fault();
  struct stat st;
  if (fstat(f.fd, &st) != 0) raise_errno_fault();
  if (S_ISDIR(st.st_mode)) raise_fault(fault_for_errno(EISDIR));
  return st.st_size;
}

void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) raise_errno_fault();
    if (w == 0) raise_fault(fault::kDiskFull);
    p += w;
    n -= size_t(w);
  }
}

// A path that does not depend on the current directory ("\X", "C:\X").
bool names_root(const std::string& path_pattern) {
  size_t at = path_pattern.size() >= 2 && path_pattern[1] == ':' ? 2 : 0;
  return at < path_pattern.size() && (path_pattern[at] == '\\' || path_pattern[at] == '/');
}

}  // namespace

void cmd_lenf(Context& cx) {
  std::string name;
  int letter = file_operand_and_letter(cx, name);
  if (letter == 0) return;
  std::vector<std::string> entries;
  int count = 2;
  int status = list_directory(cx, entries, count, 1, 0, name);
  cx.mem.var[letter] = -1;
  if (status == -1 || status == -2) cx.mem.var[letter] = single(double(length_of(name)));
}

void cmd_udal(Context& cx) {
  std::string name;
  if (!read_file_operand(cx, name)) return;
  refuse_wildcards(name);
  std::string host = host_path(name);
  {
    // Only a plain file is wiped: a device or a pipe under that name would
    // take the zeros (a disk, the terminal) and then lose its name. Asked
    // before the open, which may itself act on a device.
    struct stat st;
    if (stat(host.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) raise_fault(fault_for_errno(EISDIR));
      // A read-only file is refused to the superuser too, as the disk's
      // owner would expect of a write-protected file.
      if ((st.st_mode & 0222) == 0) raise_fault(fault_for_errno(EACCES));
    }
    Descriptor f{open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666)};
    if (f.fd < 0) raise_errno_fault();
    if (fstat(f.fd, &st) != 0) raise_errno_fault();
    if (!S_ISREG(st.st_mode)) raise_fault(fault_for_errno(EISDIR));
    // One block more than the old length needs, so that no byte of the old
    // contents survives.
    constexpr size_t kBlock = 4096;
    static const char zeros[kBlock] = {};
    off_t blocks = st.st_size / off_t(kBlock) + 1;
    if (lseek(f.fd, 0, SEEK_SET) != 0) raise_errno_fault();
    for (off_t i = 0; i < blocks; ++i) write_all(f.fd, zeros, kBlock);
    // The zeros must reach the disk before the name goes, or the old blocks
    // could be freed with their contents intact.
    if (fsync(f.fd) != 0 && errno != EINVAL && errno != EROFS) raise_errno_fault();
    int fd = f.fd;
    f.fd = -1;
    if (close(fd) != 0) raise_errno_fault();
  }
  if (unlink(host.c_str()) != 0) raise_errno_fault();
}

void cmd_file(Context& cx) {
  std::string mask;
  int letter = file_operand_and_letter(cx, mask);
  if (letter == 0) return;
  int q = int(cx.sh.operand_cursor);
  std::vector<std::string> entries;
  int count = 128;
  int status = list_directory(cx, entries, count, 1, 0, mask);
  int n = count;
  if (status >= 1 && status <= 9 && status != 7) n = -1;
  else if (status == 0 || status == 7) n = 0;
  if (n > cx.mem.text_count) {
    raise_error(cx, err::array_too_small, q);
    return;
  }
  cx.mem.var[letter] = float(n);
  for (int i = 1; i <= n && size_t(i) <= cx.mem.text_table.size(); ++i) {
    std::string line = entries[size_t(i)].substr(0, Storage::kTextWidth);
    line.resize(Storage::kTextWidth, ' ');
    cx.mem.text_table[size_t(i - 1)] = line;
  }
}

void cmd_path(Context& cx) {
  std::string path_pattern;
  if (!read_file_operand(cx, path_pattern)) return;
  std::string directory, name, extension;
  // A name taken from a working directory that has been removed leads
  // nowhere: that is the path-not-found fault, not the root.
  if (split_path(cx, path_pattern, directory, name, extension) == 1 && !names_root(path_pattern))
    raise_fault(fault::kPathNotFound);
  // A quoted name names no string variable: the directory has nowhere to
  // go and nothing changes.
  if (column_char(cx, 6) == '$') cx.mem.str[size_t(column_char(cx, 7) - '0')] = directory;
}

void cmd_free(Context& cx) {
  size_t len = line_length(cx);
  if (len != 8) {
    raise_error(cx, err::syntax, int(len) + 1);
    return;
  }
  LetterList letters;
  if (!read_letter_list(cx, 4, letters)) return;
  float drive = cx.mem.var[letters.letter[0]];
  if (!(drive >= 0 && drive <= 26)) {
    raise_error(cx, err::unknown_symbol, 6);
    return;
  }
  double space = disk_space(cx, int(round_even(drive)));
  cx.mem.var[letters.letter[1]] = single(space);
}

}  // namespace torva
