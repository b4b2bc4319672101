/*
 * Passes the program's requests for keys, time and sound to a frontend, and falls back to simple
 * behaviour when there is none. Keys wait in queue_, which the frontend's pump can fill, and are
 * handed out in order of arrival. Without a frontend the host's clock is read and pauses and tones
 * take no time.
 */
#include "platform/machine.h"

#include <cmath>
#include <ctime>

#include "platform/fault.h"

namespace torva {

Machine::Machine(Frontend* frontend) : frontend_(frontend) {
  // The handler is given this object's address, which holds only while the machine stays where it
  // was built.
  text.set_bell_handler([](void* self) { static_cast<Machine*>(self)->bell(); }, this);
}

std::optional<Key> Machine::poll_key() {
  if (queue_.empty() && frontend_) frontend_->pump(*this);
  if (frontend_) frontend_->present(*this, false);
  if (queue_.empty()) return std::nullopt;
  Key k = queue_.front();
  queue_.pop_front();
  return k;
}

Key Machine::wait_key() {
  if (frontend_) frontend_->pump(*this);
  if (!queue_.empty()) {
    Key k = queue_.front();
    queue_.pop_front();
    return k;
  }
  // With no queued key and no frontend no key could come, so the session ends instead of waiting.
  if (!frontend_) end_session(3);
  frontend_->present(*this, true);
  auto k = frontend_->next_key(*this, std::nullopt);
  if (!k) end_session(3);
  return *k;
}

std::optional<Key> Machine::wait_key_for(double seconds) {
  if (frontend_) frontend_->pump(*this);
  if (!queue_.empty()) {
    Key k = queue_.front();
    queue_.pop_front();
    return k;
  }
  if (!frontend_) return std::nullopt;
  frontend_->present(*this, true);
  return frontend_->next_key(*this, seconds);
}

void Machine::flush_keys() {
  // Pumping first brings in keys the host already holds, so they are dropped as well.
  if (frontend_) frontend_->pump(*this);
  queue_.clear();
}

double Machine::time_of_day() const {
  if (frontend_) return frontend_->time_of_day();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec;
}

float Machine::clock() const {
  // Rounds down to a whole tick: 1.0 s is 18.2 ticks, so 18, and comes back as about 0.989.
  double ticks = std::floor(time_of_day() * kTicksPerSecond);
  return float(ticks / kTicksPerSecond);
}

void Machine::date(int& day, int& month, int& year) const {
  if (frontend_) {
    frontend_->today(day, month, year);
    return;
  }
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  day = tm.tm_mday;
  month = tm.tm_mon + 1;
  year = tm.tm_year + 1900;
}

void Machine::time(int& hours, int& minutes, int& seconds) const {
  // The remainder keeps the hours within 0 to 23 if the clock runs past midnight: 90061 s gives
  // 1:01:01.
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
  // Recorded with or without a frontend, so tones() lists silent runs too.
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
