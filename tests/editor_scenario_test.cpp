// The editor in the real program: opened from the main menu, typed into,
// left, and its text run.
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"

namespace torva {
namespace {

using scenario::Result;
using scenario::Session;

TEST(EditorScenario, F5OpensTheEditorOnPageOne) {
  Session s;
  Result r = s.run("<F5>list 'hello'");
  EXPECT_EQ(r.status, 3);  // waiting in the editor for the next key
  ASSERT_TRUE(r.has_dump);
  EXPECT_EQ(r.dump.shown, 1);
  EXPECT_EQ(r.dump.mode, "text80");
  EXPECT_EQ(r.dump.row(1, 1), "Имя файла отсутствует");
  EXPECT_EQ(r.dump.attr(1, 1, 80), 0x5B);
  EXPECT_EQ(r.dump.cells(1, 2, 1, 10), " свободно ");
  EXPECT_EQ(r.dump.cells(1, 2, 32, 11), "столбец 13 ");
  EXPECT_EQ(r.dump.cells(1, 2, 52, 15), "код символа 32 ");
  EXPECT_EQ(r.dump.row(1, 3), "  1│list 'hello'" + std::string(75 - 12, ' ') + "│");
  EXPECT_EQ(r.dump.attr(1, 3, 5), 0x70);
  EXPECT_EQ(r.dump.row(1, 22), " 20│" + std::string(75, ' ') + "│");
  EXPECT_EQ(r.dump.row(1, 24),
            "<F1>-помощь  <F7>-поиск  <Alt><F7>-повтор.  <F8>-время  <F9>-кальк.  <F10>-выход");
  EXPECT_EQ(r.dump.attr(1, 25, 1), 0x31);
  EXPECT_EQ(r.dump.cursor_row, 3);
  EXPECT_EQ(r.dump.cursor_col, 17);
}

TEST(EditorScenario, TheTextTypedRunsAfterF10) {
  Session s;
  Result r = s.run("<F5>list 'hello'<Enter>wait<F10><F7>");
  EXPECT_EQ(r.status, 3);  // the run waits in line 2
  ASSERT_TRUE(r.has_dump);
  EXPECT_EQ(r.dump.shown, 0);
  EXPECT_TRUE(r.dump.contains(0, "hello"));
}

TEST(EditorScenario, TheTextIsKeptForTheNextVisit) {
  Session s;
  Result r = s.run("<F5>abc<Down>de<F10><F5>");
  EXPECT_EQ(r.status, 3);
  ASSERT_TRUE(r.has_dump);
  EXPECT_EQ(r.dump.shown, 1);
  EXPECT_EQ(r.dump.cells(1, 3, 1, 7), "  1│abc");
  EXPECT_EQ(r.dump.cells(1, 4, 1, 6), "  2│de");
  // It opens where it was left: line 2, after "de".
  EXPECT_EQ(r.dump.cursor_row, 4);
  EXPECT_EQ(r.dump.cursor_col, 7);
}

// A fault at the end of a full line is reported at column 76; the editor
// opens there, just after the line, with the line marked.
TEST(EditorScenario, AFaultJustAfterAFullLineOpensTheEditorThere) {
  Session s;
  const std::string line = std::string(70, ' ') + "A=1/0";
  s.write("P.MRT", line + "\r\n");
  Result r = s.run("<F10><F7><Esc>", {"/E", "P"});
  EXPECT_EQ(r.status, 3);  // waiting in the editor
  ASSERT_TRUE(r.has_dump);
  EXPECT_TRUE(r.dump.contains(0, "деление на ноль в строке 1 , столбец 76"));
  EXPECT_EQ(r.dump.shown, 1);
  EXPECT_EQ(r.dump.cells(1, 3, 5, 75), line);
  EXPECT_EQ(r.dump.attr(1, 3, 79), 0x07);  // marked
  EXPECT_EQ(r.dump.cells(1, 2, 32, 11), "столбец 76 ");
  EXPECT_EQ(r.dump.cells(1, 2, 52, 16), "код символа 179 ");
  EXPECT_EQ(r.dump.cursor_row, 3);
  EXPECT_EQ(r.dump.cursor_col, 80);
  for (int page = 0; page < 4; ++page) EXPECT_FALSE(r.dump.contains(page, "фатальная")) << page;
}

}  // namespace
}  // namespace torva
