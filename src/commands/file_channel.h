// The one file channel of the language's file commands. A command opens it,
// works and closes it; no file stays open between commands. The holder is
// RAII, so a fault unwinding out of a command closes the file on its way.
// Every refused host operation raises the Fault of its errno.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fault.h"

namespace torva {

class FileChannel {
 public:
  enum class Access {
    Read,    // text reading; a missing file is fault 53
    Append,  // text appending; a missing file is created
    Inspect,  // binary reading at byte offsets; a missing file is created
    Update,   // binary reading and writing at byte offsets; a missing file is created
  };

  // Opens the DOS-named file. The channel is shared: opening it while it is
  // in use is fault 55, as a second open of one channel was on DOS.
  FileChannel(std::string_view dos_name, Access access);
  ~FileChannel();
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;

  // Length in bytes, taken when the file was opened.
  int64_t length() const { return length_; }

  // Text reading: lines end with CR LF (a bare LF is taken too); the last
  // line may lack its end. Bytes of a line beyond `keep` are passed over
  // unstored, so a long line of a big file costs no memory.
  bool at_end();
  std::string read_line(size_t keep = std::string::npos);

  // Appends text; a file whose last line lacks its end gets one first, so an
  // appended line never runs into the one before it.
  void append(std::string_view bytes);

  // Binary access. read_at never reads past the end of the file: asking for
  // bytes beyond it is a fault.
  void read_at(int64_t offset, void* out, size_t n);
  void write_at(int64_t offset, const void* bytes, size_t n);

  // Closes the file and reports a failed close as its fault.
  void close();
  // Closes without reporting; returns the errno of a failed close, or 0.
  int release();

 private:
  void fill();
  int fd_ = -1;
  Access access_;
  int64_t length_ = 0;
  std::string buf_;  // text reading: bytes read ahead
  size_t pos_ = 0;
  bool eof_ = false;
  bool appended_ = false;
};

// Closes the channel if a command left it open (the fault handler calls
// this before it reports); never raises.
void close_file_channel();
bool file_channel_open();

// Fault of a read that would go past the end of a file.
constexpr int kReadPastEndFault = fault::kPathAccess;

}  // namespace torva
