// What the help viewer finds in the help text: the next match of a search,
// the sections (lines "=== N. TITLE ===") and the place of a command word.
// Lines are CP866, indexed from 0.
#pragma once
#include <string>
#include <vector>

namespace torva {

struct HelpMatch {
  int line = -1, col = 0;  // col 0-based; line -1: not found
};

// The first match of `what` at or after line `from`, going round to the top
// once; upper and lower case alike, Russian letters too.
HelpMatch find_in_help(const std::vector<std::string>& lines, const std::string& what, int from);

struct HelpSection {
  int line;           // of its heading
  std::string title;  // "12. ПЕРЕХОДЫ, ПАУЗЫ, ОЖИДАНИЕ"
};
std::vector<HelpSection> help_sections(const std::vector<std::string>& lines);

// The line that explains `word` (a command word such as "esli", or a
// function such as "&SIN"): the command index names its section, where the
// line beginning with the word is taken; otherwise the first line beginning
// with it, then its first whole-word use. -1 when the help never names it.
int help_topic_line(const std::vector<std::string>& lines, const std::string& word);

// The word under column `col` (1-based) of a program line: a run of
// letters, digits and '#', with the '&' before a function name; empty when
// the cursor stands on none.
std::string word_at(const std::string& line, int col);

}  // namespace torva
