// The one file channel of the language's file commands. A command opens it,
// works and closes it; no file stays open between commands. The holder is
// RAII, so a fault unwinding out of a command closes the file on its way.
// Every refused host operation raises the Fault of its errno.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/fault.h"
#include "pc/key.h"

namespace torva {

class Machine;

// The interrupt key was pressed while a file command waited for a pipe or
// read a long file; the command stops as a run does at that key.
struct ChannelInterrupted {};

class FileChannel {
 public:
  enum class Access {
    Read,     // text reading; a missing file is fault 53
    Append,   // text appending; a missing file is created
    Inspect,  // binary reading at byte offsets; a missing file is created
    Update,   // binary reading and writing at byte offsets; a missing file is created
  };

  // Opens the DOS-named file. The channel is shared: opening it while it is
  // in use is fault 55, as a second open of one channel was on DOS. No open
  // waits: a pipe nobody reads is refused (fault 68) when appending to it.
  // With `keys`, text reading and appending wait for a pipe or a device as
  // long as it takes, looking at the keyboard meanwhile, and a long read
  // looks at it between blocks: the interrupt key throws
  // ChannelInterrupted; other keys go back to the keyboard afterwards.
  FileChannel(std::string_view dos_name, Access access, Machine* keys = nullptr);
  ~FileChannel();
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;

  // Length in bytes, taken when the file was opened.
  int64_t length() const { return length_; }

  // Text reading: lines end with CR LF (a bare LF is taken too); the last
  // line may lack its end. Bytes of a line beyond `keep` are passed over
  // unstored, so a long line of a big file costs no memory. A line longer
  // than bounds::kDataLineBytes is a damaged file (kDamagedFileFault).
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
  void wait_ready(short events);
  void look_for_interrupt();
  int fd_ = -1;
  Machine* keys_ = nullptr;
  std::vector<Key> typed_;  // keys seen while looking for the interrupt key
  bool waits_ = false;      // a pipe or device: data comes when it comes
  size_t unlooked_ = 0;     // bytes read since the keyboard was last looked at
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
// Fault of a text line longer than any line a command can use: the device
// gives no sensible text, as a disk with a damaged file gave none.
constexpr int kDamagedFileFault = fault::kDeviceIo;

}  // namespace torva
