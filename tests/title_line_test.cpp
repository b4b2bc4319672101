// The editor's title row names the file in use and always fits its row.
#include <gtest/gtest.h>

#include <string>

#include "files/title_line.h"
#include "pc/cp866.h"

namespace torva {
namespace {

TEST(TitleLine, NamesTheFileBetweenGraveAccents) {
  EXPECT_EQ(cp866_to_utf8(title_for("C:\\WORK\\USER\\PROG.MRT")),
            "Редактируется файл `C:\\WORK\\USER\\PROG.MRT`");
}

TEST(TitleLine, ALongNameKeepsItsTailAndTheRowFitsEightyColumns) {
  struct Case {
    size_t name_length;
    // In CP866 a letter is one byte, so the fixed text takes 21 columns: 20 up to the opening
    // accent and one after the name. A name of 59 fills the 80 exactly; 60 is the first that must
    // be cut.
    bool shortened;
  } cases[] = {{59, false}, {60, true}, {200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name_length);
    std::string name(c.name_length - 8, 'D');
    name += "\\END.MRT";
    const std::string title = title_for(name);
    EXPECT_LE(title.size(), 80u);
    // Nine characters: the eight of the tail and the closing accent.
    EXPECT_EQ(title.substr(title.size() - 9), "\\END.MRT`");
    EXPECT_EQ(title.find("...") != std::string::npos, c.shortened);
    if (c.shortened) {
      EXPECT_EQ(title.size(), 80u);
    }
  }
}

}  // namespace
}  // namespace torva
