// The terminal key decoder over any bytes. Input: one byte of settings (the
// erase character, how the bytes are cut into reads), then the bytes. Bytes
// arriving in several reads at one moment give the same keys as one read;
// a pause longer than the Esc wait always settles what is unfinished, but for
// a bracketed paste, which only its closing bracket ends.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "frontends/terminal_keys.h"
#include "fuzz_support.h"

using namespace torva;
using torva::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size < 1 || size > 4096) return -1;
  const bool ctrl_h = data[0] & 1;
  const size_t cut = 1 + ((data[0] >> 1) & 7);  // bytes per read
  const std::string_view bytes = input.substr(1);
  const double late = 2 * KeyDecoder::kEscTimeout;

  KeyDecoder whole(ctrl_h);
  std::vector<Key> at_once;
  whole.feed(bytes, 0, at_once);
  whole.tick(late, at_once);
  require(!whole.pending() || whole.in_paste(), "a pause left a sequence unfinished", input);
  require(!whole.deadline(), "a settled decoder still has a deadline", input);

  KeyDecoder pieces(ctrl_h);
  std::vector<Key> in_reads;
  for (size_t i = 0; i < bytes.size(); i += cut) {
    pieces.feed(bytes.substr(i, cut), 0, in_reads);
    pieces.tick(0, in_reads);  // no time passed: nothing may be settled
    if (pieces.pending() && !pieces.in_paste())
      require(pieces.deadline().has_value(), "pending without a deadline", input);
  }
  pieces.tick(late, in_reads);
  require(in_reads == at_once, "reads at one moment decoded unlike one read", input);

  // Keys typed one by one with pauses between: each byte alone, settled
  // after each pause. Must never stay unfinished, but for a paste, which
  // waits for its closing bracket.
  KeyDecoder slow(ctrl_h);
  std::vector<Key> typed;
  double now = 0;
  for (char b : bytes) {
    slow.feed(std::string_view(&b, 1), now, typed);
    now += late;
    slow.tick(now, typed);
    require(!slow.pending() || slow.in_paste(), "a pause left a sequence unfinished", input);
  }

  if (!ctrl_h) require(decode_keys(bytes) == at_once, "decode_keys differs from feed", input);
  return 0;
}
