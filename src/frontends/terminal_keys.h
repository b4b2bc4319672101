// Turns the bytes a terminal sends into PC keys. Pure: the caller supplies
// the bytes and the time they arrived, so the lone-Esc rule is testable.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/key.h"

namespace torva {

class KeyDecoder {
 public:
  // `erase_is_ctrl_h`: the terminal's Backspace sends ^H (its erase
  // character), not DEL.
  explicit KeyDecoder(bool erase_is_ctrl_h = false) : erase_is_ctrl_h_(erase_is_ctrl_h) {}

  // An Esc with nothing after it for this long is the Esc key, not the start
  // of a sequence. Terminals send a whole sequence in one write, so a short
  // wait is enough even over a network.
  static constexpr double kEscTimeout = 0.040;

  // Decodes bytes that arrived at `now` (seconds, any steady origin) and
  // appends the finished keys to `out`. An unfinished sequence is kept.
  void feed(std::string_view bytes, double now, std::vector<Key>& out);

  // Settles an unfinished sequence once nothing followed it for kEscTimeout.
  void tick(double now, std::vector<Key>& out);

  // When tick() will settle the unfinished sequence, if there is one.
  std::optional<double> deadline() const;
  bool pending() const { return state_ != State::kGround; }
  // Inside a bracketed paste, which only its closing bracket ends: pending,
  // with no deadline.
  bool in_paste() const { return state_ == State::kPaste; }

  // A bracketed paste (Esc [200~ ... Esc [201~) gives one paste key; its
  // text (UTF-8, as the terminal sent it) waits here, oldest first, so that
  // pasted text never turns into keys that run commands.
  std::optional<std::string> take_paste();
  static constexpr size_t kMaxPaste = 1 << 20;  // bytes kept of one paste

 private:
  enum class State { kGround, kEsc, kCsi, kSs3, kLinuxF, kUtf8, kPaste };
  void byte(uint8_t b, std::vector<Key>& out);
  void ground(uint8_t b, std::vector<Key>& out);
  void settle(std::vector<Key>& out);
  void release_meta(std::vector<Key>& out);
  void finish_csi(uint8_t final, std::vector<Key>& out);
  void finish_ss3(uint8_t final, std::vector<Key>& out);
  void finish_utf8(std::vector<Key>& out);
  void reset();

  bool erase_is_ctrl_h_;
  State state_ = State::kGround;
  std::string params_;     // parameter and intermediate bytes of CSI/SS3
  bool overlong_ = false;  // more parameters than any key uses: swallowed
  char32_t cp_ = 0;        // UTF-8 code point being assembled
  int need_ = 0;           // continuation bytes still expected
  char32_t min_cp_ = 0;    // smallest code point of that length (shorter is overlong)
  bool alt_ = false;       // the UTF-8 character followed an Esc
  bool meta_ = false;      // an Esc came before the Esc that began this sequence
  double last_ = 0;        // arrival of the latest byte of the unfinished sequence
  std::string paste_;      // the paste being read
  std::deque<std::string> pastes_;
};

// Every key the bytes give when they arrive together (no lone-Esc wait
// inside), with a trailing unfinished sequence settled as after a pause.
std::vector<Key> decode_keys(std::string_view bytes);

}  // namespace torva
