// The virtual PC the rest of torva talks to: text and graphics screens,
// keyboard queue, clock and speaker.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/frontend.h"
#include "pc/graphics_screen.h"
#include "pc/key.h"
#include "pc/text_screen.h"
#include "pc/watch_panel.h"

namespace torva {

struct ToneRecord {
  int freq;  // 0 for the bell
  int ticks;
};

// What the display shows: a text mode (its pages in `text`) or the graphics
// screen (`graphics`).
enum class ScreenMode { text80, text40, graphics };

class Machine {
 public:
  static constexpr double kTicksPerSecond = 18.2065;

  explicit Machine(Frontend* frontend = nullptr);

  TextScreen text;
  GraphicsScreen graphics;
  WatchPanel watch;  // beside the screen, not in it

  // A mode set as the card does it: the new screen starts cleared, with its
  // default colours (and, for graphics, the default palette).
  void set_mode(ScreenMode mode);
  // Shows the text screen in this width without clearing its pages, for the
  // system's own screens (menu, editor, dialogs), wherever the run left the display.
  void show_text(int columns);
  ScreenMode mode() const {
    return graphics_shown_      ? ScreenMode::graphics
           : text.width() == 40 ? ScreenMode::text40
                                : ScreenMode::text80;
  }
  // True once the graphics screen was set during the session.
  bool graphics_used() const { return graphics_used_; }
  // Rises on every mode set and every switch of the display between the
  // text and the graphics screen: a frontend redraws everything then.
  uint64_t display_changes() const { return display_changes_; }

  void set_frontend(Frontend* f) { frontend_ = f; }
  Frontend* frontend() const { return frontend_; }

  // The desktop's clipboard (UTF-8), through the frontend.
  std::string host_clipboard() { return frontend_ ? frontend_->clipboard_text() : std::string(); }
  void set_host_clipboard(const std::string& utf8) {
    if (frontend_) frontend_->set_clipboard_text(utf8);
  }

  // Keyboard.
  // Never waits. A queued key is taken at once; the frontend is asked for
  // new keys (and may redraw) only every kPumpEvery polls, so that the
  // interpreter's poll after every line stays a queue test.
  std::optional<Key> poll_key() {
    if (poll_is_quiet()) return std::nullopt;
    if (!queue_.empty()) return take_key();
    return poll_frontend();
  }
  // The common poll, counted as poll_key counts it: true when no key is
  // queued and the frontend is not due; otherwise poll_key must be called.
  bool poll_is_quiet() {
    if (quiet_ == 0) return false;
    --quiet_;
    return true;
  }
  // Moves the keys the host has delivered into the queue now.
  void pump();
  Key wait_key();                                   // waits for one key
  std::optional<Key> wait_key_for(double seconds);  // a key, or nothing when time ran out
  void flush_keys();
  bool key_pending() const { return !queue_.empty(); }
  void push_key(Key k) {  // host delivered a key
    if (queue_.empty()) {
      polls_ = kPumpEvery - 1 - quiet_;
      quiet_ = 0;
    }
    queue_.push_back(k);
  }

  // Clock: seconds since midnight in steps of one timer tick (about 55 ms).
  float clock() const;
  double time_of_day() const;  // unstepped
  void date(int& day, int& month, int& year) const;
  void time(int& hours, int& minutes, int& seconds) const;
  void pause(double seconds);
  // Real time the host spent outside the machine moves its clock.
  void time_spent(double seconds) {
    if (frontend_ && seconds > 0) frontend_->time_spent(seconds);
  }

  // Speaker: a tone takes as long as it sounds.
  void tone(int freq, int ticks);
  void bell();
  const std::vector<ToneRecord>& tones() const { return tones_; }

  // Lets the frontend redraw (limited to its frame rate unless forced).
  void present(bool force = false);

  // Ends the whole session with this exit status.
  [[noreturn]] void end_session(int status);

  // The host asked to close torva (the window's close button). The request
  // is answered at the next key read, where the system may talk to the
  // user: by `handler` (the shell's: ask, save, end) or, with none set, by
  // ending the session. While the handler runs a new request is ignored.
  void request_close() { close_requested_ = true; }
  bool close_requested() const { return close_requested_; }
  void set_close_handler(std::function<void()> handler) { close_handler_ = std::move(handler); }

 private:
  static constexpr int kPumpEvery = 64;
  void answer_close();
  std::optional<Key> take_key() {
    if (queue_.empty()) return std::nullopt;
    Key k = queue_.front();
    queue_.pop_front();
    if (queue_.empty()) quiet_ = kPumpEvery - 1 - polls_;
    return k;
  }
  std::optional<Key> poll_frontend();

  Frontend* frontend_;
  bool graphics_shown_ = false;
  bool graphics_used_ = false;
  uint64_t display_changes_ = 0;
  std::function<void()> close_handler_;
  bool close_requested_ = false;
  bool closing_ = false;  // the handler is running
  // The empty polls since the frontend was last asked: while the queue is
  // empty, counted down in quiet_ (kPumpEvery - 1 - quiet_ of them), so
  // that the common poll is one test; while a key waits (quiet_ is 0 then),
  // kept in polls_.
  int quiet_ = kPumpEvery - 1;
  int polls_ = 0;
  std::deque<Key> queue_;
  std::vector<ToneRecord> tones_;
};

}  // namespace torva
