// The main menu: its drawing, the keys it ignores and what each function
// key starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "shell/startup.h"

namespace torva {
namespace {

struct Session {
  HeadlessFrontend fe;
  Machine pc{&fe};
  Context cx{pc};
  explicit Session(std::string_view keys) : fe(HeadlessFrontend::from_text(keys)) { fe.attach(pc); }
  // Runs the menu until the session ends; returns the exit status.
  int run() {
    try {
      main_menu(cx);
    } catch (SessionEnd& e) {
      return e.status;
    }
  }
};

std::string row_text(const TextScreen& t, int page, int row) {
  std::string s;
  for (int c = 1; c <= t.width(); ++c) s += char(t.cell(page, row, c).ch);
  s.erase(s.find_last_not_of(' ') + 1);
  return cp866_to_utf8(s);
}

struct Item {
  int row, col;
  const char* text;
};
const Item kMenu[] = {
    {9, 13, "<F1> - помощь"},       {10, 13, "<F2> - запись"},  {11, 13, "<F3> - чтение"},
    {12, 13, "<F5> - редактор"},    {13, 13, "<F7> - запуск"},  {14, 7, "<Alt>+<F7> - продолжение"},
    {15, 13, "<F8> - трассировка"}, {16, 13, "<F9> - команды"}, {17, 12, "<F10> - выход"},
};

// The menu on page 0 exactly: nine items, every cell 7 on 0.
void expect_menu(const Machine& pc) {
  const TextScreen& t = pc.text;
  EXPECT_EQ(t.width(), 40);
  EXPECT_EQ(t.shown_page(), 0);
  EXPECT_EQ(t.active_page(), 0);
  EXPECT_FALSE(t.cursor_of(0).visible);
  for (int r = 1; r <= 25; ++r) {
    std::string expected;
    for (const Item& it : kMenu)
      if (it.row == r) expected = std::string(size_t(it.col - 1), ' ') + it.text;
    EXPECT_EQ(row_text(t, 0, r), expected) << "row " << r;
    for (int c = 1; c <= 40; ++c) EXPECT_EQ(t.cell(0, r, c).attr, 0x07) << r << "," << c;
  }
}

TEST(MainMenuTest, DrawnAtItsRowsAndColumns) {
  Session s("");
  s.pc.text.set_colour(14, 4);
  s.cx.sh.stop_message = "x";
  EXPECT_EQ(s.run(), 3);  // waited for a key, none left
  expect_menu(s.pc);
  EXPECT_EQ(s.cx.sh.stop_message, "");
}

TEST(MainMenuTest, DrawnOnPageZeroWhateverPageWasInUse) {
  Session s("");
  s.pc.text.set_active_page(2);
  s.pc.text.set_shown_page(1);
  EXPECT_EQ(s.run(), 3);
  expect_menu(s.pc);
}

// Characters and unknown extended keys do nothing and cause no redraw: the
// screen changes exactly as often as with no key at all.
TEST(MainMenuTest, KeysWithoutActionAreIgnored) {
  Session quiet("");
  quiet.run();
  Session s("ab<Enter><Esc><Tab><Bksp><Up><Home><Ctrl+F10><Alt+X><Ctrl+A>");
  bool called = false;
  s.cx.services.show_help = [&](Context&, int) { called = true; };
  s.cx.services.file_dialog = [&](Context&, int) {
    called = true;
    return 0;
  };
  s.cx.services.edit_program = [&](Context&) {
    called = true;
    return -1;
  };
  EXPECT_EQ(s.run(), 3);
  EXPECT_EQ(s.fe.keys_left(), 0u);
  EXPECT_FALSE(called);
  EXPECT_EQ(s.pc.text.generation(), quiet.pc.text.generation());
  expect_menu(s.pc);
}

TEST(MainMenuTest, F10ExitsWithStatusZero) {
  Session s("<F10>");
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(s.pc.text.width(), 80);
}

TEST(MainMenuTest, F1ShowsHelpOnPageTwoIn80Columns) {
  Session s("<F1><F1>");
  std::vector<int> pages, widths;
  s.cx.services.show_help = [&](Context& cx, int page) {
    pages.push_back(page);
    widths.push_back(cx.pc.text.width());
  };
  EXPECT_EQ(s.run(), 3);
  EXPECT_EQ(pages, (std::vector<int>{2, 2}));
  EXPECT_EQ(widths, (std::vector<int>{80, 80}));
  expect_menu(s.pc);
}

TEST(MainMenuTest, F1WithoutHelpViewerRedrawsTheMenu) {
  Session s("<F1>");
  EXPECT_EQ(s.run(), 3);
  expect_menu(s.pc);
}

TEST(MainMenuTest, F2SavesOnACleared80ColumnScreen) {
  Session s("<F2>");
  std::vector<int> actions;
  bool clean = false;
  s.cx.services.file_dialog = [&](Context& cx, int action) {
    actions.push_back(action);
    clean = cx.pc.text.width() == 80 && cx.pc.text.cell(0, 9, 13) == (Cell{' ', 0x07});
    return -1;
  };
  EXPECT_EQ(s.run(), 3);
  EXPECT_EQ(actions, (std::vector<int>{-1}));
  EXPECT_TRUE(clean);
  expect_menu(s.pc);
}

struct LoadCase {
  int dialog_result;
  bool reset;  // run state reset after the load
};

class MenuLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(MenuLoadTest, F3ResetsTheRunOnlyAfterALoad) {
  Session s("<F3>");
  s.cx.sh.current_line = 12;
  s.cx.sh.trace = true;
  s.cx.mem.var[1] = 5;  // A
  s.cx.mem.str[0] = "P";
  std::vector<int> actions;
  s.cx.services.file_dialog = [&](Context&, int action) {
    actions.push_back(action);
    return GetParam().dialog_result;
  };
  EXPECT_EQ(s.run(), 3);
  EXPECT_EQ(actions, (std::vector<int>{1}));
  bool reset = GetParam().reset;
  EXPECT_EQ(s.cx.sh.current_line, reset ? 0 : 12);
  EXPECT_EQ(s.cx.sh.trace, !reset);
  EXPECT_EQ(s.cx.mem.var[1], reset ? 0.0f : 5.0f);
  EXPECT_EQ(s.cx.mem.str[0], "P");  // $0 is never part of the run state
}

INSTANTIATE_TEST_SUITE_P(Results, MenuLoadTest,
                         ::testing::Values(LoadCase{1, true}, LoadCase{-1, true}, LoadCase{0, false}));

struct EditCase {
  int current_line, status;  // before F5 / returned by the editor
  int line_after, status_after;
};

class MenuEditTest : public ::testing::TestWithParam<EditCase> {};

// "Continue from here" in the editor leaves the current line one before
// the chosen line; continue_run adds it back.
TEST_P(MenuEditTest, F5AdjustsTheContinueLine) {
  const EditCase& c = GetParam();
  Session s("<F5>");
  s.cx.sh.current_line = c.current_line;
  int calls = 0;
  s.cx.services.edit_program = [&](Context& cx) {
    ++calls;
    cx.sh.continue_line = 9;
    return c.status;
  };
  EXPECT_EQ(s.run(), 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.cx.sh.current_line, c.line_after);
  EXPECT_EQ(s.cx.sh.editor_status, c.status_after);
  EXPECT_EQ(s.cx.sh.modified, -1);
  expect_menu(s.pc);
}

INSTANTIATE_TEST_SUITE_P(Statuses, MenuEditTest,
                         ::testing::Values(EditCase{7, -2, 8, 0}, EditCase{7, -1, 7, -1},
                                           EditCase{0, -2, 0, -2}));

TEST(MainMenuTest, F7RunsFromLineOneAndClearsParameters) {
  Session s("<F7>");
  s.cx.sh.program.set(1, "A=A+5");
  s.cx.mem.var[1] = 100;
  s.cx.mem.str[0] = "1 2";
  s.cx.sh.trace = true;
  s.cx.sh.current_line = 40;
  EXPECT_EQ(s.run(), 3);
  EXPECT_EQ(s.cx.mem.var[1], 5.0f);  // run state reset, then line 1
  EXPECT_EQ(s.cx.mem.str[0], "");
  EXPECT_FALSE(s.cx.sh.trace);
  EXPECT_EQ(s.cx.sh.current_line, 0);  // ran past line 1000
  expect_menu(s.pc);
}

TEST(MainMenuTest, F8TracesAndF10InTraceEndsTheRun) {
  Session s("<F8><F10>");
  EXPECT_EQ(s.run(), 3);
  EXPECT_TRUE(s.cx.sh.trace);
  EXPECT_EQ(s.cx.sh.current_line, 0);
  ASSERT_FALSE(s.pc.tones().empty());
  EXPECT_EQ(s.pc.tones().front().freq, 1111);
  expect_menu(s.pc);
}

TEST(MainMenuTest, AltF7ContinuesAtTheStoppedLine) {
  Session s("<Alt+F7>");
  s.cx.sh.program.set(3, "B=B+1");
  s.cx.mem.var[2] = 10;
  s.cx.sh.current_line = 3;
  EXPECT_EQ(s.run(), 3);
  EXPECT_EQ(s.cx.mem.var[2], 11.0f);  // no reset: continued, not restarted
  EXPECT_FALSE(s.cx.sh.trace);
  EXPECT_EQ(s.cx.sh.current_line, 0);
}

TEST(MainMenuTest, F9EntersCommandMode) {
  Session s("<F9>C=7<Enter><Enter>");
  EXPECT_EQ(s.run(), 3);
  EXPECT_EQ(s.cx.mem.var[3], 7.0f);
  EXPECT_FALSE(s.cx.sh.command_mode);
  EXPECT_EQ(s.fe.keys_left(), 0u);
  expect_menu(s.pc);
}

// A fault in an action goes to the fault handler: without a program line it
// shows its message, waits for a key and ends the program.
TEST(MainMenuTest, FaultInAnActionIsReported) {
  Session s("<F2>x");
  s.cx.services.file_dialog = [](Context&, int) -> int { raise_fault(fault::kDiskFull); };
  EXPECT_EQ(s.run(), 0);
  bool shown = false;
  for (int r = 1; r <= 25; ++r)
    shown |= row_text(s.pc.text, 0, r).find("нет места на диске") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_EQ(s.fe.keys_left(), 0u);
}

}  // namespace
}  // namespace torva
