// What torva takes from outside is bounded, so that no file, device or
// pipe can make it hang or take unbounded memory. The bounds stand here
// together; each is far above anything a real file of its kind holds.
#pragma once
#include <cstddef>

namespace torva::bounds {

// A line of a text data file (read): the widest row `type` can write, a
// 2-D array as large as all array storage in its widest number form (13
// characters and a TAB each), stays below it. A longer line is a damaged
// file (or a device without line ends, such as /dev/zero).
constexpr size_t kDataLineBytes = size_t(16) << 20;

// The help file: 1000 lines of 70 characters and CR LF need 72 000 bytes.
constexpr long kHelpFileBytes = long(1) << 20;

// A key script (--keys or standard input): millions of keys, far more than
// any session types; a device or a huge file is refused at once.
constexpr size_t kKeyScriptBytes = size_t(16) << 20;

// Seconds between two looks at the keyboard while a file command waits
// for a pipe or a device.
constexpr double kWaitStepSeconds = 0.05;

// Seconds a file command waits for a pipe or a device before it takes the
// next key of a key script, which hands keys only to a wait for one.
constexpr double kScriptedWaitSeconds = 1.0;

}  // namespace torva::bounds
