// What the last run of the program did, kept for the run-outcome report,
// the transcript and the program's last screen: the menu or the session's
// end would replace its screen.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace torva {

enum class RunEnd { none, running, ended, error, interrupted, time_limit, input_exhausted };

// What a wait of the program asks for while it waits: a key unless an
// input command reads a number or a string.
enum class Awaiting { key, number, string };

struct RunRecord {
  RunEnd end = RunEnd::none;
  Awaiting awaiting = Awaiting::key;
  int error_number = 0, error_line = 0, error_column = 0;
  std::string error_message;             // CP866, as on the report row
  std::vector<std::string> transcript;   // CP866 rows in the order they left the screen
  std::unique_ptr<Machine> last_screen;  // the machine's screens when the run ended
  std::array<uint32_t, 16> palette{};    // of the graphics screen then
};

}  // namespace torva
