#include "commands/file_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/host_files.h"
#include "host/input_bounds.h"
#include "pc/frontend.h"
#include "pc/machine.h"

namespace torva {

namespace {
FileChannel* g_open = nullptr;  // the holder of the open channel, if any

[[noreturn]] void fail(int err) { raise_fault(fault_for_errno(err)); }

// Never waiting in the open: a pipe without its other end would hold it
// for ever. Waits happen later, where the keyboard is looked at.
int open_flags(FileChannel::Access a) {
  return O_NONBLOCK | O_CLOEXEC | O_NOCTTY | [a] {
    switch (a) {
      case FileChannel::Access::Read: return O_RDONLY;
      // Read access too, to look at the last byte before appending.
      case FileChannel::Access::Append: return O_RDWR | O_APPEND | O_CREAT;
      case FileChannel::Access::Inspect:
      case FileChannel::Access::Update: return O_RDWR | O_CREAT;
    }
    return O_RDONLY;
  }();
}
}  // namespace

FileChannel::FileChannel(std::string_view dos_name, Access access, Machine* keys)
    : keys_(keys), access_(access) {
  if (g_open) raise_fault(fault::kFileAlreadyOpen);
  std::string path = host_path(dos_name);
  // Appending to a pipe: as its writer only, or it would be its own reader.
  struct stat named;
  const bool pipe = stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
  int flags = open_flags(access);
  if (pipe && access == Access::Append) flags = (flags & ~O_RDWR) | O_WRONLY;
  int fd = ::open(path.c_str(), flags, 0666);
  // A read-only file (or a running program) can still be inspected by the
  // binary commands, and a write-only one still be appended to.
  constexpr int kQuiet = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY)) {
    if (access == Access::Inspect) fd = ::open(path.c_str(), O_RDONLY | kQuiet);
    if (access == Access::Append) fd = ::open(path.c_str(), O_WRONLY | O_APPEND | kQuiet);
  }
  if (fd < 0) fail(errno);
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (err) {
    ::close(fd);
    fail(err);
  }
  fd_ = fd;
  g_open = this;
  length_ = S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
  waits_ = !S_ISREG(st.st_mode);
}

FileChannel::~FileChannel() { release(); }

int FileChannel::release() {
  if (keys_)
    for (Key k : typed_) keys_->push_key(k);
  typed_.clear();
  if (fd_ < 0) return 0;
  int fd = fd_;
  fd_ = -1;
  if (g_open == this) g_open = nullptr;
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// Takes the keys typed so far; a key that stops a run ends the command.
void FileChannel::look_for_interrupt() {
  if (!keys_) return;
  keys_->pump();  // between waits: the poll alone asks the frontend only now and then
  while (std::optional<Key> k = keys_->poll_key()) {
    if (stops_run(*k)) throw ChannelInterrupted{};
    typed_.push_back(*k);
  }
}

// Waits until the pipe or device can be read or written, time passing on
// the machine's clock too, so that the keyboard is seen meanwhile. Without
// a keyboard to look at, it waits as the host does. A key script hands a
// key only to a wait for one, so a wait that has gone on for a while takes
// the script's next key (and a script with none left ends the session).
void FileChannel::wait_ready(short events) {
  const Frontend* fe = keys_ ? keys_->frontend() : nullptr;
  const bool scripted = fe && fe->hands_keys_on_wait();
  int idle = 0;
  for (;;) {
    pollfd pf{fd_, events, 0};
    int r = ::poll(&pf, 1, keys_ ? int(bounds::kWaitStepSeconds * 1000) : -1);
    if (r > 0) return;
    if (r < 0 && errno != EINTR) fail(errno);
    if (!keys_) continue;
    look_for_interrupt();
    std::optional<Key> k;
    if (!scripted) {
      k = keys_->wait_key_for(bounds::kWaitStepSeconds);
    } else if (++idle * bounds::kWaitStepSeconds >= bounds::kScriptedWaitSeconds) {
      k = keys_->wait_key();
      idle = 0;
    }
    if (!k) continue;
    if (stops_run(*k)) throw ChannelInterrupted{};
    typed_.push_back(*k);
  }
}

void FileChannel::close() {
  if (int err = release()) fail(err);
}

void FileChannel::fill() {
  if (eof_) return;
  buf_.erase(0, pos_);
  pos_ = 0;
  char chunk[65536];
  // A read that goes on past a block is a long one.
  if (unlooked_ >= sizeof chunk) {
    look_for_interrupt();
    unlooked_ = 0;
  }
  // A pipe reports its end (POLLHUP) only once a writer has come and gone:
  // until then it is waited for.
  if (waits_) wait_ready(POLLIN);
  for (;;) {
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      wait_ready(POLLIN);
      continue;
    }
    if (n < 0) fail(errno);
    if (n == 0) eof_ = true;
    else buf_.append(chunk, size_t(n));
    unlooked_ += size_t(std::max<ssize_t>(n, 0));
    return;
  }
}

bool FileChannel::at_end() {
  if (pos_ < buf_.size()) return false;
  fill();
  return pos_ >= buf_.size();
}

std::string FileChannel::read_line(size_t keep) {
  std::string line;
  bool cut = false;   // bytes were passed over: a CR kept last is not the line end
  size_t length = 0;  // bytes of the line so far, kept or not
  auto take = [&](size_t from, size_t n) {
    length += n;
    if (length > bounds::kDataLineBytes) raise_fault(kDamagedFileFault);
    size_t room = keep - line.size();
    if (n > room) cut = true;
    line.append(buf_, from, std::min(n, room));
  };
  for (;;) {
    size_t lf = buf_.find('\n', pos_);
    if (lf != std::string::npos) {
      take(pos_, lf - pos_);
      pos_ = lf + 1;
      break;
    }
    take(pos_, buf_.size() - pos_);
    pos_ = buf_.size();
    fill();
    if (pos_ >= buf_.size()) break;  // the last line has no end
  }
  if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void FileChannel::append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::string out;
  if (!appended_ && length_ > 0) {
    char last = 0;
    ssize_t n = ::pread(fd_, &last, 1, length_ - 1);
    // Only a regular file has a last byte to look at; a write-only one
    // cannot be read and is taken as it is.
    if (n == 1 && last != '\n') out = "\r\n";
  }
  appended_ = true;
  out.append(bytes);
  const char* p = out.data();
  size_t left = out.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      wait_ready(POLLOUT);
      continue;
    }
    if (n < 0) fail(errno);
    if (n == 0) raise_fault(fault::kDiskFull);
    p += n;
    left -= size_t(n);
  }
}

void FileChannel::read_at(int64_t offset, void* out, size_t n) {
  if (offset < 0 || offset > length_ || int64_t(n) > length_ - offset) raise_fault(kReadPastEndFault);
  char* p = static_cast<char*>(out);
  while (n > 0) {
    ssize_t got = ::pread(fd_, p, n, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(errno);
    if (got == 0) raise_fault(kReadPastEndFault);  // the file shrank under us
    p += got;
    offset += got;
    n -= size_t(got);
  }
}

void FileChannel::write_at(int64_t offset, const void* bytes, size_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    ssize_t put = ::pwrite(fd_, p, n, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) fail(errno);
    if (put == 0) raise_fault(fault::kDiskFull);
    p += put;
    offset += put;
    n -= size_t(put);
  }
  if (offset > length_) length_ = offset;
}

void close_file_channel() {
  if (g_open) g_open->release();
}

bool file_channel_open() { return g_open != nullptr; }

}  // namespace torva
