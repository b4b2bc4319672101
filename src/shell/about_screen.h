// Pieces of the about screen and the usage text, open to tests.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace torva {

// Russian noun form for a count: 1 строка, 2 строки, 5 строк, 11 строк,
// 21 строка. Returns `one`, `few` or `many`.
std::string_view russian_plural(long n, std::string_view one, std::string_view few, std::string_view many);

// "715 строк" / "34162 байта" in CP866.
std::string count_lines_ru(long n);
std::string count_bytes_ru(long n);

// The seven lines of the usage text, CP866, without line ends.
std::vector<std::string> usage_lines();

// The logo of the about screen, nine rows of nine cells (UTF-8).
extern const std::array<std::string_view, 9> kAboutLogo;
// The credit line of row 5 (UTF-8).
extern const std::string_view kAboutCredit;

}  // namespace torva
