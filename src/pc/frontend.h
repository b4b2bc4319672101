// A frontend shows the virtual PC and feeds it keys; the machine owns all
// state. Frontends: headless (key script, dump), terminal (ANSI/UTF-8).
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "pc/key.h"

namespace torva {

class Machine;

class Frontend {
 public:
  virtual ~Frontend() = default;

  // Redraw what changed; `force` skips the frame-rate limit.
  virtual void present(const Machine& pc, bool force) = 0;

  // Moves keys the host has already delivered into the machine's queue,
  // without waiting.
  virtual void pump(Machine& pc) = 0;

  // The start-up has discarded the keys typed before it began; keys typed
  // ahead from the start are queued now, so that they reach the first run.
  virtual void start_up_flushed(Machine& pc) { (void)pc; }

  // Blocks until the host delivers a key and returns it. `timeout` in seconds
  // (nullopt = no limit); returns nullopt when the time ran out. The headless
  // frontend ends the session (exit status 3) when its script has no key left
  // for an unlimited wait.
  virtual std::optional<Key> next_key(Machine& pc, std::optional<double> timeout) = 0;

  // True when keys come one at a time, each to a wait for a key (a key
  // script), so that a poll finds none: who waits for a key must say so.
  virtual bool hands_keys_on_wait() const { return false; }

  // Seconds since midnight of the host clock (virtual in headless mode) and
  // the calendar date of today.
  virtual double time_of_day() const = 0;
  virtual void today(int& day, int& month, int& year) const = 0;

  // Lets `seconds` pass (a pause or a tone).
  virtual void sleep(double seconds) = 0;

  // The host spent `seconds` of real time on something else (a host
  // command): a real clock has moved by itself, a virtual one moves here.
  virtual void time_spent(double seconds) { (void)seconds; }

  // Sound: a tone has already been recorded by the machine; a frontend may
  // play it. The bell too.
  virtual void tone(int freq, int ticks) {
    (void)freq;
    (void)ticks;
  }
  virtual void bell() {}

  // Hands the host terminal to `run` (another program that talks to the
  // user there) and takes it back afterwards, redrawing everything. Returns
  // false, running nothing, when there is no terminal to lend.
  virtual bool lend_terminal(const std::function<void()>& run) {
    (void)run;
    return false;
  }

  // The desktop's clipboard, in UTF-8: the text a paste key brings (the
  // window's clipboard, or what the terminal pasted), and the text Ctrl+C
  // hands over. Frontends without one keep nothing.
  virtual std::string clipboard_text() { return {}; }
  virtual void set_clipboard_text(const std::string& utf8) { (void)utf8; }

  // The session ends with this status: final output, restore the host.
  virtual void finish(Machine& pc, int status) {
    (void)pc;
    (void)status;
  }
};

}  // namespace torva
