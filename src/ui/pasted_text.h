// Text pasted from the desktop's clipboard, as the editor and the input
// line take it: CP866 lines, with the characters CP866 lacks shown as '?'
// and counted so that the user is told.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace torva {
struct Context;

struct PastedText {
  std::vector<std::string> lines;  // CP866; no control codes left
  int missing = 0;                 // characters that became '?'
};

// UTF-8 text as lines: CR LF, CR and LF end a line (a last line end adds no
// empty line), a tab is five blanks as the Tab key types, other control
// codes are dropped.
PastedText paste_lines(std::string_view utf8);

// The desktop's clipboard now.
PastedText paste_from_host(Context& cx);

// The message that counts the '?' ("заменено на ?: 3"), CP866.
std::string missing_notice(int missing);

}  // namespace torva
