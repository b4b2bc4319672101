/*
 * Carries keys, time and sound between the running program and an optional frontend. The waiting
 * reads and a due poll all pump the frontend, answer a pending close request, then look in the
 * queue, so a close is dealt with before a key is handed out. With no frontend, time comes from
 * the host, sounds are only recorded and pauses return at once.
 */
#include "pc/machine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "pc/fault.h"
#include "pc/wall_clock.h"

namespace torva {

Machine::Machine(Frontend* frontend) : frontend_(frontend) {
  text.set_bell_handler([](void* self) { static_cast<Machine*>(self)->bell(); }, this);
  graphics.set_bell_handler([](void* self) { static_cast<Machine*>(self)->bell(); }, this);
}

void Machine::set_mode(ScreenMode mode) {
  ++display_changes_;
  if (mode == ScreenMode::graphics) {
    graphics.reset();
    graphics_shown_ = graphics_used_ = true;
    return;
  }
  graphics_shown_ = false;
  text.reset(mode == ScreenMode::text40 ? 40 : 80);
}

void Machine::show_text(int columns) {
  // Compared before the switch, so showing the same screen again counts as no change. The pages
  // survive only at an unchanged width; set_width clears them otherwise.
  if (graphics_shown_ || columns != text.width()) ++display_changes_;
  graphics_shown_ = false;
  text.set_width(columns);
}

std::optional<Key> Machine::poll_frontend() {
  // The new count starts before pumping because push_key derives polls_ from quiet_: a key
  // arriving now finds 63 and stores 0.
  if (queue_.empty()) quiet_ = kPumpEvery - 1;
  else polls_ = 0;
  if (frontend_) frontend_->pump(*this);
  answer_close();
  if (frontend_) frontend_->present(*this, false);
  return take_key();
}

void Machine::pump() {
  if (frontend_) frontend_->pump(*this);
}

void Machine::answer_close() {
  if (!close_requested_ || closing_) return;
  close_requested_ = false;
  if (!close_handler_) end_session(0);
  closing_ = true;
  // The destructor also runs when the handler throws, as end_session does, so closing_ can't stay
  // set.
  struct Done {
    Machine& m;
    ~Done() {
      m.closing_ = false;
      m.close_requested_ = false;  // clicks while the question was up
    }
  } done{*this};
  close_handler_();
}

// A frontend's wait that ends with no key because a close was requested
// goes on waiting once the request has been answered (and not ended torva).
Key Machine::wait_key() {
  for (;;) {
    if (frontend_) frontend_->pump(*this);
    answer_close();
    if (auto k = take_key()) return *k;
    if (!frontend_) end_session(3);
    frontend_->present(*this, true);
    auto k = frontend_->next_key(*this, std::nullopt);
    if (k) return *k;
    if (!close_requested_) end_session(3);
  }
}

std::optional<Key> Machine::wait_key_for(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(0.0, seconds));
  for (;;) {
    if (frontend_) frontend_->pump(*this);
    answer_close();
    if (auto k = take_key()) return k;
    if (!frontend_) return std::nullopt;
    frontend_->present(*this, true);
    auto k = frontend_->next_key(*this, seconds);
    if (k || !close_requested_) return k;
    // Time spent answering counts against the wait: of 5 seconds, 2 already gone leave 3 for the
    // next round.
    seconds = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
    if (seconds <= 0) seconds = 0;
  }
}

void Machine::flush_keys() {
  if (frontend_) frontend_->pump(*this);
  // With an empty queue quiet_ holds the count and polls_ is stale. Otherwise the count resumes:
  // 10 empty polls before the key make quiet_ 53.
  if (queue_.empty()) return;
  queue_.clear();
  quiet_ = kPumpEvery - 1 - polls_;
}

double Machine::time_of_day() const { return frontend_ ? frontend_->time_of_day() : host_now().seconds; }

float Machine::clock() const {
  // 1.0 s is 18.2065 ticks, cut to 18, which reads as about 0.989 s.
  double ticks = std::floor(time_of_day() * kTicksPerSecond);
  return float(ticks / kTicksPerSecond);
}

void Machine::date(int& day, int& month, int& year) const {
  if (frontend_) {
    frontend_->today(day, month, year);
    return;
  }
  HostNow n = host_now();
  day = n.day;
  month = n.month;
  year = n.year;
}

void Machine::time(int& hours, int& minutes, int& seconds) const {
  long s = long(std::floor(time_of_day())) % 86400;
  hours = int(s / 3600);
  minutes = int(s / 60 % 60);
  seconds = int(s % 60);
}

void Machine::pause(double seconds) {
  if (seconds <= 0) return;
  if (frontend_) {
    frontend_->present(*this, true);
    frontend_->sleep(seconds);
  }
}

void Machine::tone(int freq, int ticks) {
  // Recorded first, so the list fills without a frontend too.
  tones_.push_back({freq, ticks});
  if (frontend_) {
    frontend_->present(*this, true);
    frontend_->tone(freq, ticks);
    frontend_->sleep(ticks / kTicksPerSecond);
  }
}

void Machine::bell() {
  tones_.push_back({0, 0});
  if (frontend_) frontend_->bell();
}

void Machine::present(bool force) {
  if (frontend_) frontend_->present(*this, force);
}

void Machine::end_session(int status) { throw SessionEnd{status}; }

}  // namespace torva
