// Headless frontend: keys come from a script, time is virtual, and the
// screens are dumped at the end. Used by tests and scripting.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/frontend.h"

namespace torva {

struct ScriptKey {
  Key key;
  bool now = false;  // typed ahead: pending as soon as the key before it was handed over
};

// Parses a key script (UTF-8): characters type themselves, <Name> types a
// special key, <Now> marks the next key as typed ahead, << types "<", line
// ends are ignored. Throws std::invalid_argument on an unknown <Name>.
std::vector<ScriptKey> parse_key_script(std::string_view utf8);

// Exit status of a session ended by its time limit.
constexpr int kTimeLimitStatus = 4;

class HeadlessFrontend : public Frontend {
 public:
  explicit HeadlessFrontend(std::vector<ScriptKey> script = {});
  // For tests: a script text as in a --keys file.
  static HeadlessFrontend from_text(std::string_view utf8) {
    return HeadlessFrontend(parse_key_script(utf8));
  }

  // Queues leading <Now> keys; for callers that do not go through the
  // start-up, which queues them after its flush.
  void attach(Machine& pc);
  void start_up_flushed(Machine& pc) override { queue_typed_ahead(pc); }

  // The session ends (kTimeLimitStatus) once this many seconds have passed,
  // of virtual or of real time, whichever comes first.
  void set_time_limit(double seconds) { limit_ = seconds; }

  bool hands_keys_on_wait() const override { return true; }
  void present(const Machine&, bool) override {}
  void pump(Machine&) override;
  std::optional<Key> next_key(Machine& pc, std::optional<double> timeout) override;
  double time_of_day() const override;
  void today(int& day, int& month, int& year) const override;
  // Virtual time only moves forward.
  void sleep(double seconds) override;
  void time_spent(double seconds) override { elapsed_ += seconds; }
  // A clipboard of its own, as a desktop's would be; empty at the start.
  std::string clipboard_text() override { return clipboard_; }
  void set_clipboard_text(const std::string& utf8) override { clipboard_ = utf8; }

  size_t keys_left() const { return script_.size() - next_; }
  double elapsed() const { return elapsed_; }
  // Fixes the virtual clock's start (seconds since midnight) for tests.
  void set_start_time(double seconds_since_midnight) { start_ = seconds_since_midnight; }

 private:
  void queue_typed_ahead(Machine& pc);
  void check_real_time();
  std::vector<ScriptKey> script_;
  std::optional<double> limit_;
  double real_start_ = 0;  // steady clock at the session's start
  size_t next_ = 0;
  double start_ = 0;    // time of day when the session started
  double elapsed_ = 0;  // virtual seconds waited since then
  int day_ = 1, month_ = 1, year_ = 2000;
  std::string clipboard_;
};

// The dump: pages, attributes, shown page, cursor, mode and tones (UTF-8).
std::string format_dump(const Machine& pc);
// The rows of the shown page, trailing blanks removed (UTF-8).
std::string format_shown_rows(const Machine& pc);

}  // namespace torva
