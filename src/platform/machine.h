// The virtual PC the rest of torva talks to: text screen, keyboard queue,
// clock and speaker. The graphics screen joins it as a member of its own.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/key.h"
#include "platform/text_screen.h"

namespace torva {

struct ToneRecord {
  int freq;   // 0 for the bell
  int ticks;
};

class Machine {
 public:
  static constexpr double kTicksPerSecond = 18.2065;

  explicit Machine(Frontend* frontend = nullptr);

  TextScreen text;

  void set_frontend(Frontend* f) { frontend_ = f; }
  Frontend* frontend() const { return frontend_; }

  // Keyboard.
  std::optional<Key> poll_key();                     // never waits
  Key wait_key();                                    // waits for one key
  std::optional<Key> wait_key_for(double seconds);   // a key, or nothing when time ran out
  void flush_keys();
  bool key_pending() const { return !queue_.empty(); }
  void push_key(Key k) { queue_.push_back(k); }      // host delivered a key

  // Clock: seconds since midnight in steps of one timer tick (about 55 ms).
  float clock() const;
  double time_of_day() const;  // unstepped
  void date(int& day, int& month, int& year) const;
  void time(int& hours, int& minutes, int& seconds) const;
  void pause(double seconds);

  // Speaker: a tone takes as long as it sounds.
  void tone(int freq, int ticks);
  void bell();
  const std::vector<ToneRecord>& tones() const { return tones_; }

  // Lets the frontend redraw (limited to its frame rate unless forced).
  void present(bool force = false);

  // Ends the whole session with this exit status.
  [[noreturn]] void end_session(int status);

 private:
  Frontend* frontend_;
  std::deque<Key> queue_;
  std::vector<ToneRecord> tones_;
};

}  // namespace torva
