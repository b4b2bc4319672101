/*
 * Splits the host's real-time clock into a local date and the seconds since midnight, keeping the
 * nanoseconds as a fraction.
 */
#include "pc/wall_clock.h"

#include <ctime>

namespace torva {

HostNow host_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  HostNow n;
  n.seconds = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + ts.tv_nsec / 1e9;
  n.day = tm.tm_mday;
  n.month = tm.tm_mon + 1;
  n.year = tm.tm_year + 1900;
  return n;
}

}  // namespace torva
