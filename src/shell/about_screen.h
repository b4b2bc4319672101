// Pieces of the about screen and the usage text, open to tests.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace torva {

// The seven lines of the usage text, CP866, without line ends.
std::vector<std::string> usage_lines();

// The logo of the about screen, nine rows of nine cells (UTF-8).
extern const std::array<std::string_view, 9> kAboutLogo;
// The credit line of row 5 (UTF-8).
extern const std::string_view kAboutCredit;

}  // namespace torva
