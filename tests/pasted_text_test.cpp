// Text from the desktop's clipboard as the editor and input lines take it.
#include "ui/pasted_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp866.h"

namespace torva {
namespace {

TEST(PastedText, LinesInCp866WithWhatItLacksCounted) {
  struct Case {
    const char* what;
    std::string utf8;
    std::vector<std::string> lines;  // UTF-8 for reading
    // Characters, not bytes: "€", "—", the two quotes and the emoji make 5, each a single "?"
    // however long its UTF-8 form. Control codes that are dropped do not count.
    int missing;
  } const cases[] = {
      {"one line", "list 'a'", {"list 'a'"}, 0},
      {"CR LF, LF and CR end lines", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, 0},
      {"a last line end adds no line", "a\nb\n", {"a", "b"}, 0},
      {"empty lines stay", "a\n\nb", {"a", "", "b"}, 0},
      {"Russian letters", "печать 'Ёж'", {"печать 'Ёж'"}, 0},
      {"tab is five blanks", "\tgoto 5", {"     goto 5"}, 0},
      {"other control codes dropped", "a\x01\x1b[31mb\x7f", {"a[31mb"}, 0},
      {"lacking characters are ? and counted", "€ 5 — “x” 😀", {"? 5 ? ?x? ?"}, 5},
      {"nothing", "", {}, 0},
  };
  for (const Case& c : cases) {
    const PastedText p = paste_lines(c.utf8);
    std::vector<std::string> got;
    // The pasted lines are CP866, so they are turned back into UTF-8 to match the readable table.
    for (const std::string& l : p.lines) got.push_back(cp866_to_utf8(l));
    EXPECT_EQ(got, c.lines) << c.what;
    EXPECT_EQ(p.missing, c.missing) << c.what;
  }
  // The notice is CP866 as well, with the count at its end.
  EXPECT_EQ(cp866_to_utf8(missing_notice(3)), "заменено на ?: 3");
}

}  // namespace
}  // namespace torva
