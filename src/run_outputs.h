// What a headless session writes about the program's run once it has
// ended: the report, the transcript, the last screen, the comparison with
// the expected output.
#pragma once
#include <string>

namespace torva {
struct Context;
struct PlatformOptions;

struct SessionTimes {
  double virtual_seconds = 0, wall_seconds = 0;
};

// Writes what the options ask for (file names already absolute) and returns
// the exit status: `status`, or what --expect makes of it. A file that
// cannot be written or read sets `internal` and the status to 1.
int write_run_outputs(Context& cx, const PlatformOptions& o, int status, const SessionTimes& times,
                      std::string& internal);

}  // namespace torva
