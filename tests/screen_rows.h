// A text screen row as the user reads it: UTF-8, trailing blanks removed.
#pragma once
#include <string>

#include "pc/cp866.h"
#include "pc/text_screen.h"

namespace torva::test {

inline std::string row_utf8(const TextScreen& t, int page, int row) {
  std::string s;
  for (int c = 1; c <= t.width(); ++c) s += char(t.cell(page, row, c).ch);
  s.erase(s.find_last_not_of(' ') + 1);
  return cp866_to_utf8(s);
}

}  // namespace torva::test
