// Program files between the store and the disk. Saving never truncates the
// old file: a new one is written beside it and renamed over it when it is
// complete, so a full disk or a failed write leaves the old program intact.
#include "files/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "lang/memory.h"
#include "platform/fault.h"
#include "platform/host_files.h"

namespace torva {

namespace {

constexpr long kLoadReserve = 4096;  // text memory a load must leave before each piece
constexpr char kEndOfFile = 0x1A;    // DOS text files may end with it

std::string_view without_trailing_blanks(std::string_view s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

void clear_store(Context& cx) {
  cx.sh.program.clear();
}

// Cuts text lines into program lines as the bytes arrive, so that a file far
// too large (or a device without end) is refused at its 1001st piece instead
// of being read whole first. CR LF ends a line, and so do a lone CR or LF, as
// files from other systems bring them; 1Ah ends the text. A last line
// without a line end still counts.
class ProgramReader {
 public:
  explicit ProgramReader(Context& cx) : cx_(cx) { clear_store(cx); }

  // False once nothing more is wanted: refused, or the text has ended.
  bool feed(std::string_view bytes) {
    for (char ch : bytes) {
      if (refused_ || ended_) break;
      if (ch == kEndOfFile) {
        ended_ = true;
      } else if (ch == '\n' && after_cr_) {
        after_cr_ = false;
      } else if (ch == '\r' || ch == '\n') {
        end_line();
        after_cr_ = ch == '\r';
      } else {
        after_cr_ = false;
        open_ = true;
        if (ch == ' ') ++blanks_;
        else add_text(ch);
      }
    }
    return !refused_ && !ended_;
  }

  // True when the whole text found room; the store is empty otherwise.
  bool finish() {
    if (!refused_ && open_) end_line();
    return !refused_;
  }

 private:
  // Blanks count only once text follows them on the line.
  void add_text(char ch) {
    for (; blanks_ > 0 && !refused_; --blanks_) append(' ');
    if (!refused_) append(ch);
  }

  void append(char ch) {
    cur_ += ch;
    if (cur_.size() == size_t(kLineWidth)) store_piece();
  }

  void end_line() {
    // An empty text line is one empty program line.
    if (!cur_.empty() || !stored_) store_piece();
    cur_.clear();
    blanks_ = 0;
    stored_ = open_ = false;
  }

  void store_piece() {
    if (refused_) return;
    if (next_ > kProgramLines || text_memory(cx_) < kLoadReserve) {
      clear_store(cx_);
      refused_ = true;
      return;
    }
    cx_.sh.program.set(next_++, cur_);
    cur_.clear();
    stored_ = true;
  }

  Context& cx_;
  std::string cur_;    // text of the line not stored yet, without its trailing blanks
  size_t blanks_ = 0;  // blanks after cur_ so far
  bool stored_ = false;  // a piece of this line is stored
  bool open_ = false;    // a line has begun since the last line end
  bool after_cr_ = false;
  bool ended_ = false;
  bool refused_ = false;
  int next_ = 1;
};

// Closes the descriptor and removes the unfinished file, then raises the
// fault of `err`: nothing of a failed save stays behind.
[[noreturn]] void abandon(int fd, const std::string& temp, int err) {
  if (fd >= 0) close(fd);
  if (!temp.empty()) unlink(temp.c_str());
  raise_fault(fault_for_errno(err));
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

mode_t creation_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A device or pipe named as the target (NUL, a printer) is written in
// place: there is no old program in it to keep, and renaming over it would
// replace the device itself.
void write_in_place(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) abandon(-1, {}, errno);
  if (!write_all(fd, bytes)) abandon(fd, {}, errno);
  if (close(fd) != 0) abandon(-1, {}, errno);
}

}  // namespace

std::string format_program(const ProgramStore& program) {
  std::string out;
  for (int i = 1; i <= kProgramLines; ++i) {
    const std::string& line = program[size_t(i)];
    if (line.empty()) continue;
    out += without_trailing_blanks(line);
    out += "\r\n";
  }
  return out;
}

bool parse_program(Context& cx, std::string_view bytes) {
  ProgramReader reader(cx);
  reader.feed(bytes);
  return reader.finish();
}

bool read_program_file(Context& cx, const std::string& dos_path) {
  const std::string path = host_path(dos_path);
  // A read that fails half-way gives the old program back.
  ProgramStore kept = cx.sh.program;
  std::vector<char> block(65536);
  // Opened without waiting, so that a pipe with nobody writing to it reads
  // as empty instead of holding the dialog for ever.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) raise_fault(fault_for_errno(errno));
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (err == 0) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
  }
  if (err != 0) {
    close(fd);
    raise_fault(fault_for_errno(err));
  }
  ProgramReader reader(cx);
  for (;;) {
    ssize_t n = read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      close(fd);
      cx.sh.program = std::move(kept);
      raise_fault(fault_for_errno(err));
    }
    if (n == 0 || !reader.feed(std::string_view(block.data(), size_t(n)))) break;
  }
  close(fd);
  return reader.finish();
}

void write_program_file(const ProgramStore& program, const std::string& dos_path) {
  std::string target = host_path(dos_path);
  const std::string bytes = format_program(program);

  struct stat old;
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) raise_fault(fault_for_errno(EISDIR));
    if (!S_ISREG(old.st_mode)) return write_in_place(target, bytes);
    // A read-only file refuses to be overwritten, for root as well: the
    // rename below would otherwise replace it.
    if ((old.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0)
      raise_fault(fault_for_errno(EACCES));
    // A link stays a link: the file it names is the one replaced.
    char real[PATH_MAX];
    if (realpath(target.c_str(), real)) target = real;
  }

  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = (dir == "/" ? "/" : dir + "/") + "." + base + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) abandon(-1, {}, errno);
  temp = name.data();

  if (exists) {
    // The new file takes the place of the old one, so it takes its
    // permissions and, where allowed, its owner.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) { /* not ours to give: keep our own */ }
    if (fchmod(fd, old.st_mode & 07777) != 0) abandon(fd, temp, errno);
  } else if (fchmod(fd, creation_mode()) != 0) {
    abandon(fd, temp, errno);
  }
  if (!write_all(fd, bytes)) abandon(fd, temp, errno);
  if (fsync(fd) != 0) abandon(fd, temp, errno);
  int rc = close(fd);
  fd = -1;
  if (rc != 0) abandon(fd, temp, errno);
  if (rename(temp.c_str(), target.c_str()) != 0) abandon(fd, temp, errno);

  // The rename itself reaches the disk with the directory.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

}  // namespace torva
