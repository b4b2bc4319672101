// The host's local clock, for frontends that run in real time and for the
// start of the virtual clock.
#pragma once

namespace torva {

struct HostNow {
  double seconds = 0;  // since local midnight, with the fraction
  int day = 1, month = 1, year = 2000;
};

HostNow host_now();

}  // namespace torva
