// The message of each run-time fault code, as reports show it.
#pragma once
#include <string>

namespace torva {

// Message of a fault code in CP866.
std::string fault_text(int code);

}  // namespace torva
