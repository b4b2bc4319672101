// Program files between the store and the disk. Saving never truncates the
// old file while its text exists nowhere else: a new one is written beside
// it and renamed over it when it is complete (a file with several names is
// rewritten in place only once a copy of its text is safe), so a full disk
// or a failed write leaves the old program intact.
#include "files/program_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/program_encoding.h"
#include "host/host_files.h"
#include "lang/memory.h"
#include "pc/cp866.h"
#include "pc/fault.h"

namespace torva {

namespace {

constexpr long kLoadReserve = 4096;  // text memory a load must leave before each piece
constexpr char kEndOfFile = 0x1A;    // DOS text files may end with it
constexpr char kBom[] = "\xEF\xBB\xBF";
// How long a load waits for a pipe or device to give the whole text.
constexpr std::chrono::milliseconds kDeviceWait{2000};
// A run of 1Ah bytes and line ends this long makes more than 1000 lines
// (at most 75 1Ah and a CR LF to a line): text after it cannot fit, so the
// run need not be kept to be replayed.
constexpr size_t kHeldRunLimit = size_t(kProgramLines + 2) * (kLineWidth + 2);

std::string_view without_trailing_blanks(std::string_view s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

bool ends_text(char ch) { return ch == kEndOfFile || ch == '\r' || ch == '\n'; }

// Cuts text lines into program lines of a scratch store as the bytes
// arrive, so that a file far too large (or a device without end) is
// refused at its 1001st piece instead of being read whole first. CR LF ends
// a line, and so do a lone CR or LF, as files from other systems bring
// them. A 1Ah and what follows it are held back: they are the end of the
// text when only 1Ah bytes and line ends follow, and text otherwise. A
// last line without a line end still counts.
class ProgramReader {
 public:
  explicit ProgramReader(const Context& cx) : cx_(cx) {}

  // False once refused.
  bool feed(std::string_view bytes) {
    for (char ch : bytes) {
      if (refused_) break;
      if (!held_.empty() || held_over_) {
        if (ends_text(ch)) {
          hold(ch);
          continue;
        }
        if (held_over_) {
          refuse();
          break;
        }
        for (char h : held_) take(h);
        held_.clear();
      } else if (ch == kEndOfFile) {
        hold(ch);
        continue;
      }
      take(ch);
    }
    return !refused_;
  }

  // True when the whole text found room; the held end of the text is
  // dropped.
  bool finish() {
    if (!refused_ && open_) end_line();
    return !refused_;
  }

  bool refused() const { return refused_; }
  const ProgramStore& lines() const { return lines_; }

 private:
  void hold(char ch) {
    if (held_over_) return;
    if (held_.size() < kHeldRunLimit) {
      held_ += ch;
    } else {
      held_over_ = true;
      held_.clear();
    }
  }

  void take(char ch) {
    if (ch == '\n' && after_cr_) {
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

  // Text memory as it would be with this text in the place of the program.
  long room() const { return text_memory(cx_) + cx_.sh.program.bytes() - lines_.bytes(); }

  void store_piece() {
    if (refused_) return;
    if (next_ > kProgramLines || room() < kLoadReserve) return refuse();
    lines_.set(next_++, cur_);
    cur_.clear();
    stored_ = true;
  }

  void refuse() {
    refused_ = true;
    lines_.clear();
  }

  const Context& cx_;
  ProgramStore lines_;
  std::string cur_;         // text of the line not stored yet, without its trailing blanks
  size_t blanks_ = 0;       // blanks after cur_ so far
  std::string held_;        // a 1Ah and the 1Ah bytes and line ends after it
  bool held_over_ = false;  // the held run grew too long to fit anywhere
  bool stored_ = false;     // a piece of this line is stored
  bool open_ = false;       // a line has begun since the last line end
  bool after_cr_ = false;
  bool refused_ = false;
  int next_ = 1;
};

// Reads the text both ways at once, as CP866 bytes and as UTF-8, until the
// end shows which it was; the store takes the text only when it fitted.
class ProgramLoader {
 public:
  explicit ProgramLoader(Context& cx) : cx_(cx), as_cp866_(cx), as_utf8_(cx) {}

  // False once nothing more is wanted.
  bool feed(std::string_view bytes) {
    for (char ch : bytes) {
      if (ch == '\n' && !line_end_seen_) bare_lf_ = last_ != '\r';
      if (ch == '\n' || ch == '\r') line_end_seen_ = true;
      last_ = ch;
    }
    feed_cp866(bytes);
    if (utf8_.ok() && !as_utf8_.refused()) {
      decoded_.clear();
      if (utf8_.feed(bytes, decoded_)) as_utf8_.feed(decoded_);
    }
    return !as_cp866_.refused() || (utf8_.ok() && !as_utf8_.refused());
  }

  bool finish() {
    if (!head_done_) as_cp866_.feed(head_);  // a file shorter than a mark
    const bool utf8 = utf8_.is_utf8();
    ProgramReader& r = utf8 ? as_utf8_ : as_cp866_;
    if (!r.finish()) return false;
    cx_.sh.program = r.lines();
    cx_.sh.file_form = ProgramFileForm{utf8, utf8 && utf8_.bom(), utf8 && bare_lf_};
    return true;
  }

 private:
  // A byte-order mark is no text in either reading: a file that begins
  // with one and then turns out not to be UTF-8 is CP866 after the mark.
  void feed_cp866(std::string_view bytes) {
    if (!head_done_) {
      const size_t take = std::min(bytes.size(), kBomSize - head_.size());
      head_.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (head_.size() < kBomSize && std::string_view(kBom).starts_with(head_)) return;
      head_done_ = true;
      if (head_ != kBom) as_cp866_.feed(head_);
    }
    as_cp866_.feed(bytes);
  }

  static constexpr size_t kBomSize = sizeof kBom - 1;
  Context& cx_;
  std::string head_;  // the first bytes, until they show whether a mark begins the file
  bool head_done_ = false;
  ProgramReader as_cp866_, as_utf8_;
  Utf8Decoder utf8_;
  std::string decoded_;
  char last_ = 0;
  bool line_end_seen_ = false, bare_lf_ = false;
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
// replace the device itself. A pipe nobody reads is refused at once rather
// than waited for.
void write_in_place(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) abandon(-1, {}, errno);
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) abandon(fd, {}, errno);
  if (!write_all(fd, bytes)) abandon(fd, {}, errno);
  if (close(fd) != 0) abandon(-1, {}, errno);
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// A new file beside `target` (hidden, with a unique tail); its descriptor,
// its name in `temp`. Raises the fault when the folder takes no new file.
int make_temp_beside(const std::string& target, std::string& temp) {
  const std::string dir = folder_of(target);
  size_t slash = target.rfind('/');
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = (dir == "/" ? "/" : dir + "/") + "." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) abandon(-1, {}, errno);
  temp = name.data();
  return fd;
}

// A rename or a new file reaches the disk with its folder.
void sync_folder(const std::string& dir) {
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

// The whole file from its start, replacing what was there.
bool overwrite(int fd, std::string_view bytes) {
  return lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, bytes) && ftruncate(fd, off_t(bytes.size())) == 0 &&
         fsync(fd) == 0;
}

// A file with several names is written in place, so that every name sees
// the new text. Its old text is first copied to a file beside it and
// flushed; a failed write puts it back, and the copy goes once it is no
// longer needed (it stays, the old text in it, only if even that failed).
void rewrite_linked(const std::string& target, std::string_view bytes) {
  int fd = open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) abandon(-1, {}, errno);
  std::string old;
  char block[65536];
  for (;;) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) abandon(fd, {}, errno);
    if (n == 0) break;
    old.append(block, size_t(n));
  }
  std::string copy;
  int cfd = -1;
  try {
    cfd = make_temp_beside(target, copy);
  } catch (const Fault&) {
    close(fd);
    throw;
  }
  if (!write_all(cfd, old) || fsync(cfd) != 0) {
    int err = errno;
    close(fd);
    abandon(cfd, copy, err);
  }
  close(cfd);
  sync_folder(folder_of(target));
  if (!overwrite(fd, bytes)) {
    int err = errno;
    const bool restored = overwrite(fd, old);
    close(fd);
    if (restored) unlink(copy.c_str());
    raise_fault(fault_for_errno(err));
  }
  close(fd);  // the text is on the disk already
  unlink(copy.c_str());
}

}  // namespace

std::string format_program(const ProgramStore& program, const ProgramFileForm& form) {
  const char* line_end = form.utf8 && form.bare_lf ? "\n" : "\r\n";
  // Every line up to the last with text, empty ones too: a line keeps its
  // number, which the program's jumps may name.
  int last_text = 0;
  for (int i = 1; i <= kProgramLines; ++i)
    if (!without_trailing_blanks(program[size_t(i)]).empty()) last_text = i;
  std::string out;
  for (int i = 1; i <= last_text; ++i) {
    out += without_trailing_blanks(program[size_t(i)]);
    out += line_end;
  }
  // A 1Ah ending the last line would read back as the end of the text; a
  // blank after it, dropped again by the load, keeps it a character.
  const size_t last = out.size() - std::strlen(line_end);
  if (!out.empty() && out[last - 1] == kEndOfFile) out.insert(last, 1, ' ');
  // CP866 text that begins with the mark's bytes ("я╗┐") gets a mark
  // before it, which the load takes away again.
  if (!form.utf8) return out.starts_with(kBom) ? kBom + out : out;
  return (form.bom ? kBom : "") + cp866_text_to_utf8(out);
}

bool parse_program(Context& cx, std::string_view bytes) {
  ProgramLoader loader(cx);
  loader.feed(bytes);
  return loader.finish();
}

bool read_program_file(Context& cx, const std::string& dos_path) {
  const std::string path = host_path(dos_path);
  std::vector<char> block(65536);
  // Opened without waiting, so that a pipe with nobody writing to it reads
  // as empty instead of holding the dialog for ever.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) raise_fault(fault_for_errno(errno));
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  // A pipe or device stays without waiting: what it has not given within
  // a short time it may never give, while a writer holds it open.
  const bool regular = err == 0 && S_ISREG(st.st_mode);
  if (regular) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
  }
  if (err != 0) {
    close(fd);
    raise_fault(fault_for_errno(err));
  }
  const auto give_up = std::chrono::steady_clock::now() + kDeviceWait;
  // The store is touched only by finish(): a read that fails half-way
  // leaves the old program.
  ProgramLoader loader(cx);
  for (;;) {
    ssize_t n = read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && !regular) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() > 0 && poll(&p, 1, int(left.count())) != 0) continue;
      close(fd);
      raise_fault(fault::kDeviceTimeout);
    }
    if (n < 0) {
      err = errno;
      close(fd);
      raise_fault(fault_for_errno(err));
    }
    if (n == 0 || !loader.feed(std::string_view(block.data(), size_t(n)))) break;
  }
  close(fd);
  return loader.finish();
}

void write_program_file(const ProgramStore& program, const std::string& dos_path,
                        const ProgramFileForm& form) {
  std::string target = host_path(dos_path);
  const std::string bytes = format_program(program, form);

  struct stat old;
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) raise_fault(fault_for_errno(EISDIR));
    if (!S_ISREG(old.st_mode)) return write_in_place(target, bytes);
    // A read-only file refuses to be overwritten, for root as well: the
    // rename below would otherwise replace it.
    if ((old.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) raise_fault(fault_for_errno(EACCES));
    // A link stays a link: the file it names is the one replaced.
    char real[PATH_MAX];
    if (realpath(target.c_str(), real)) target = real;
    // A rename would part the file from its other names.
    if (old.st_nlink > 1) return rewrite_linked(target, bytes);
  }

  const std::string dir = folder_of(target);
  std::string temp;
  int fd = make_temp_beside(target, temp);
  if (exists) {
    // The new file takes the place of the old one, so it takes its
    // permissions and, where allowed, its owner.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) { /* not ours to give: keep our own */
    }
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
  sync_folder(dir);
}

}  // namespace torva
