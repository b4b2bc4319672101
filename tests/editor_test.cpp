// The full-screen program editor driven by key scripts: its layout, the
// keys, the line operations, search, clock, the start refusals and the
// memory figure. A probing frontend photographs the editor's page at every
// key wait, so tests see each step as the user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/context.h"
#include "editor/editor.h"
#include "frontends/headless_frontend.h"
#include "host/host_files.h"
#include "lang/memory.h"
#include "lang/numbers.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "shell/services.h"

namespace torva {
namespace {

// A value that edit_program must not return itself. The 3 carried by SessionEnd could not serve
// here, because 3 is also the editor's own status for a column below 1; 99 keeps the two outcomes
// apart.
constexpr int kNoKeysLeft = 99;  // the script ran out while the editor waited

// One photograph, held by value, so that later drawing on the machine's screen leaves it as it
// was. The page is indexed from 0 as [row - 1][column - 1], while the tests speak of rows and
// columns from 1.
struct Shot {
  TextScreen::Page page;
  Cursor cursor;
  // The page on display, stored separately because the photograph is of the active page, the one
  // being written to. The two numbers need not agree.
  int shown;
};

// Headless keys, plus a photograph of the active page at every wait.
class ProbeFrontend : public HeadlessFrontend {
 public:
  using HeadlessFrontend::HeadlessFrontend;
  std::vector<Shot> waits;                // before each key handed over by a plain wait
  std::vector<Shot> timed;                // at each timed wait (clock, "not found")
  std::function<void(Machine&)> at_wait;  // may scribble on the screen
  // Each photograph is taken before the base class is asked for a key, so waits[i] shows the
  // screen as i handed-over keys have left it. It is also there when the script has run out and
  // the base call throws instead of returning.
  std::optional<Key> next_key(Machine& pc, std::optional<double> timeout) override {
    Shot s{pc.text.page(pc.text.active_page()), pc.text.cursor(), pc.text.shown_page()};
    (timeout ? timed : waits).push_back(s);
    // The hook runs after the photograph. What it scribbles at one wait is therefore missing from
    // that wait's shot and first appears in the next one.
    if (!timeout && at_wait) at_wait(pc);
    return HeadlessFrontend::next_key(pc, timeout);
  }
};

// Collects raw CP866 bytes, one for each screen cell, and converts the finished string, so results
// compare directly with the UTF-8 literals of this source. The length is in cells, not bytes: a
// single frame bar is one cell but three bytes in the result.
std::string cells(const TextScreen::Page& p, int row, int col, int len) {
  std::string s;
  for (int c = col; c < col + len; ++c) s += char(p[size_t(row - 1)][size_t(c - 1)].ch);
  return cp866_to_utf8(s);
}
// On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
// erased and the result is empty. Trimming after the conversion works because no byte of a
// multi-byte UTF-8 character equals a blank.
std::string row_of(const TextScreen::Page& p, int row) {
  std::string s = cells(p, row, 1, 80);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
uint8_t attr_of(const TextScreen::Page& p, int row, int col) {
  return p[size_t(row - 1)][size_t(col - 1)].attr;
}

// The members are declared in the order they depend on each other: the machine takes the address
// of the frontend and the context takes the machine. The position, title and help settings are
// plain fields that a test sets before calling run() and, for the position, reads back afterwards.
class Editor : public ::testing::Test {
 protected:
  ProbeFrontend fe;
  Machine pc{&fe};
  Context cx{pc};
  // Passed to the editor and changed by it: after run() they hold the place where the editor was
  // left. Lines and columns count from 1, so 0 in marked matches no line and nothing is shown
  // inverse.
  int line = 1, column = 1, marked = 0;
  std::string title = ru("Редактируется файл `ПРОБА.MRT`");
  std::string help_file;
  int help_lines = 0;
  // In seconds since midnight, so this is 10:00:00. run() copies it into the new frontend, which
  // means a test must set it before the run.
  double start_time = 10 * 3600;  // of the virtual clock

  // Runs the editor on the script; its status, or kNoKeysLeft.
  int run(std::string_view script) {
    // The next assignment replaces the whole frontend, hook included, so the hook is saved here
    // and put back below. A test that installs one must therefore clear it itself when it is done.
    std::function<void(Machine&)> hook = fe.at_wait;
    const std::string clipboard = fe.clipboard_text();  // the desktop's outlives a session
    // Assigned in place rather than built as a new object, because the machine holds a pointer to
    // this very member. The assignment also empties both lists of photographs, so their indexes
    // start again at 0 in each run.
    fe = ProbeFrontend(parse_key_script(script));
    fe.set_clipboard_text(clipboard);
    fe.set_start_time(start_time);
    fe.at_wait = hook;
    fe.attach(pc);
    try {
      // The literals 1 and 2 match the pages on which the tests find the editor and its help. Page
      // 0 stays with whatever was on the screen before.
      return edit_program(cx, line, column, marked, title, 1, help_file, help_lines, 2);
    } catch (SessionEnd& e) {
      // A script that ends while a key is awaited must finish with status 3. Another status means
      // the session ended for a different reason, and the test fails here even though 99 is still
      // returned.
      EXPECT_EQ(e.status, 3);
      return kNoKeysLeft;
    }
  }
  const std::string& prog(int n) const { return cx.sh.program[n]; }
  void set(int n, std::string text) { cx.sh.program.set(n, std::move(text)); }
  // Needs at least one plain wait in the latest run. After a refused start the list is empty and
  // back() would be undefined behaviour, so the refusal tests look at the list itself.
  const Shot& last() const { return fe.waits.back(); }
  // The error tone is recognised by both its frequency and its length of one tick. Each comparison
  // yields 0 or 1, which is added to the count.
  size_t error_tones() const {
    size_t n = 0;
    for (const ToneRecord& t : pc.tones()) n += t.freq == 999 && t.ticks == 1;
    return n;
  }
  // A record with frequency 0 counts as a bell. This keeps the signal of a failed search apart
  // from the tone of a refused key.
  size_t bells() const {
    size_t n = 0;
    for (const ToneRecord& t : pc.tones()) n += t.freq == 0;
    return n;
  }
  // Leaves exactly `bytes` of text memory free.
  void leave_text_memory(long bytes) {
    // The old filler is dropped before the free space is measured, otherwise a second call would
    // count it as used. Call this after the program lines are set, since lines stored later take
    // from the amount left here; the amount asked for must not exceed what is free.
    cx.mem.str[1].clear();
    cx.mem.str[1].assign(size_t(text_memory(cx) - bytes), 'm');
  }
  // Columns 5..79 of a row, trailing blanks removed.
  static std::string text_of(const Shot& s, int row) {
    // Text begins in column 5, after three label digits and the bar, and the 75 columns up to 79
    // are the longest line the editor accepts.
    std::string t = cells(s.page, row, 5, 75);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  // The free figure of the status row as shown in a photograph.
  long shown_free(const Shot& s) {
    // Both the position found and the label's length are in UTF-8 bytes, so their sum points just
    // after the label. stol then skips leading blanks and stops at the first character that is not
    // a digit, which leaves the unit after the figure unread.
    std::string r = row_of(s.page, 2);
    return std::stol(r.substr(r.find("свободно") + std::string("свободно").size()));
  }
};

TEST_F(Editor, LayoutOfEveryRow) {
  for (int n = 41; n <= 60; ++n) set(n, "line " + std::to_string(n));
  set(47, ru("строка"));
  marked = 47;
  line = 45;
  column = 3;
  EXPECT_EQ(run(""), kNoKeysLeft);
  const Shot& s = last();
  EXPECT_EQ(pc.text.active_page(), 1);
  EXPECT_EQ(s.shown, 1);
  EXPECT_EQ(pc.text.width(), 80);

  EXPECT_EQ(row_of(s.page, 1), "Редактируется файл `ПРОБА.MRT`");
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(attr_of(s.page, 1, c), 0x5B) << c;
    EXPECT_EQ(attr_of(s.page, 2, c), 0x5B) << c;
  }
  // The status row shows free text memory less a reserve of 2048 bytes, not the raw amount.
  // Measuring it after the run is valid because the empty script changed no text.
  const std::string free = cp866_to_utf8(print_form(float(text_memory(cx) - 2048)));
  EXPECT_EQ(cells(s.page, 2, 1, 10), " свободно ");
  EXPECT_EQ(cells(s.page, 2, 10, int(free.size()) + 4), free + "байт");
  EXPECT_EQ(cells(s.page, 2, 31, 12), " столбец 3  ");
  EXPECT_EQ(cells(s.page, 2, 51, 17), " код символа 110 ");  // the 'n' of "line 45"

  for (int r = 1; r <= 20; ++r) {
    const int row = r + 2, number = 40 + r;
    EXPECT_EQ(cells(s.page, row, 1, 4), " " + std::to_string(number) + "│") << row;
    EXPECT_EQ(cells(s.page, row, 80, 1), "│") << row;
    for (int c : {1, 4, 80}) EXPECT_EQ(attr_of(s.page, row, c), 0x5B) << row << ":" << c;
    const std::string text = number == 47 ? "строка" : "line " + std::to_string(number);
    // The padding is computed from the CP866 length, where one byte is one cell. The Russian word
    // has 6 bytes there but 12 in UTF-8, and using the latter would make the padding 6 blanks
    // short.
    EXPECT_EQ(cells(s.page, row, 5, 75), text + std::string(75 - ru(text).size(), ' ')) << row;
    const size_t len = ru(text).size();
    for (int c = 5; c <= 79; ++c) {
      uint8_t want = (number == 47 && size_t(c - 5) < len) ? 0x07 : 0x70;
      EXPECT_EQ(attr_of(s.page, row, c), want) << row << ":" << c;
    }
  }

  const char* help[3] = {
      "  <BkSp>, <Tab>, <Del>, <Home>, <End>, <PgUp>, <PgDn>, стрелки  -  стандартные  ",
      "<F1>-помощь  <F7>-поиск  <Alt><F7>-повтор.  <F8>-время  <F9>-кальк.  <F10>-выход",
      "строка: ^Y -удалить, ^V -вставить, ^C -запомнить, ^P -копировать, <Enter>-след. ",
  };
  for (int i = 0; i < 3; ++i) {
    // Checks the literal itself before the screen: at 80 cells the row is covered completely, so a
    // stray character at its end cannot go unnoticed. ASSERT stops here, as the comparison below
    // would mean little with a wrong length.
    ASSERT_EQ(ru(help[i]).size(), 80u);
    EXPECT_EQ(cells(s.page, 23 + i, 1, 80), help[i]);
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(attr_of(s.page, 23 + i, c), 0x31) << 23 + i << ":" << c;
  }
  // Line 45 is row 5 of page 2: screen row 7, column 3 + 4.
  EXPECT_EQ(s.cursor.row, 7);
  EXPECT_EQ(s.cursor.col, 7);
  EXPECT_TRUE(s.cursor.visible);
}

TEST_F(Editor, LabelsKeepTheLastThreeDigits) {
  line = 1000;
  EXPECT_EQ(run(""), kNoKeysLeft);
  EXPECT_EQ(cells(last().page, 3, 1, 4), "981│");
  EXPECT_EQ(cells(last().page, 22, 1, 4), "000│");
  line = 5;
  EXPECT_EQ(run(""), kNoKeysLeft);
  EXPECT_EQ(cells(last().page, 7, 1, 4), "  5│");
  EXPECT_EQ(cells(last().page, 3, 1, 4), "  1│");
}

TEST_F(Editor, OpeningAtLine45Column10) {
  set(45, std::string(20, 'x'));
  line = 45;
  column = 10;
  EXPECT_EQ(run(""), kNoKeysLeft);
  EXPECT_EQ(cells(last().page, 3, 1, 3), " 41");
  EXPECT_EQ(last().cursor.row, 7);
  EXPECT_EQ(last().cursor.col, 14);
}

TEST_F(Editor, StatusRowShowsTheCodeUnderTheCursor) {
  set(1, std::string(75, 'q'));
  set(2, "ab");
  struct Case {
    int line, column;
    const char* code;
  } cases[] = {{1, 1, "113"}, {1, 76, "179"}, {2, 3, "32"}, {2, 2, "98"}};
  for (const Case& c : cases) {
    line = c.line;
    column = c.column;
    EXPECT_EQ(run(""), kNoKeysLeft);
    const std::string want = "код символа " + std::string(c.code) + " ";
    // One cell more than the wanted text is compared, so a leftover digit of a longer code drawn
    // earlier would make the test fail.
    EXPECT_EQ(cells(last().page, 2, 52, int(ru(want).size()) + 1), want + " ") << c.line << ":" << c.column;
  }
}

// A set of opening conditions and the status that must come back. Several cases break more than
// one condition at once, which pins the order of the checks as well as the checks themselves.
struct StartCase {
  const char* what;
  int line, column;
  size_t title_length;
  size_t long_line;  // length of line 500
  long text_memory;  // 0: plenty
  int status;
};

class EditorStart : public Editor, public ::testing::WithParamInterface<StartCase> {};

TEST_P(EditorStart, RefusesWithoutDrawing) {
  const StartCase& c = GetParam();
  line = c.line;
  column = c.column;
  title = std::string(c.title_length, 't');
  set(500, std::string(c.long_line, 'l'));
  if (c.text_memory) leave_text_memory(c.text_memory);
  // A sentinel on page 0, which is still the active page. Finding it unchanged after the run shows
  // that a refused start did not write over the caller's screen.
  pc.text.put_cell(5, 5, 'Z', 0x1E);
  EXPECT_EQ(run("<F10>"), c.status) << c.what;
  EXPECT_EQ(pc.text.active_page(), 0) << c.what;
  EXPECT_EQ(pc.text.shown_page(), 0) << c.what;
  EXPECT_EQ(pc.text.cell(0, 5, 5).ch, 'Z') << c.what;
  EXPECT_EQ(pc.text.cell(1, 1, 1).attr, 0x07) << c.what;  // page 1 never touched
  EXPECT_EQ(pc.text.cell(1, 23, 1).attr, 0x07) << c.what;
  // No plain wait took place, so the F10 in the script was never asked for. The returned status
  // comes from the opening checks and not from leaving with a key.
  EXPECT_TRUE(fe.waits.empty()) << c.what;
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(column, c.column);
}

INSTANTIATE_TEST_SUITE_P(Checks, EditorStart,
                         ::testing::Values(StartCase{"memory", 1, 1, 10, 10, 4095, 0},
                                           StartCase{"memory before line", 0, 0, 90, 90, 100, 0},
                                           StartCase{"line 0", 0, 1, 10, 10, 0, 2},
                                           StartCase{"line 1001", 1001, 1, 10, 10, 0, 2},
                                           StartCase{"line before column", -3, 0, 10, 10, 0, 2},
                                           StartCase{"column 0", 1, 0, 10, 10, 0, 3},
                                           StartCase{"column -7", 1, -7, 10, 10, 0, 3},
                                           StartCase{"column before title", 1, 0, 81, 10, 0, 3},
                                           StartCase{"title 81", 1, 1, 81, 10, 0, 4},
                                           StartCase{"title before line", 1, 1, 81, 76, 0, 4},
                                           StartCase{"line of 76", 1, 1, 80, 76, 0, 5}));

// Each value is one step inside a refused one: a title of 80 against 81, a line of 75 against 76,
// and 4096 free bytes against 4095. The figure shown is then 4096 - 2048 = 2048.
TEST_F(Editor, OpensAtTheLimitsOfItsChecks) {
  title = std::string(80, 't');
  set(500, std::string(75, 'l'));
  leave_text_memory(4096);
  EXPECT_EQ(run("<F10>"), -1);
  EXPECT_EQ(row_of(fe.waits.at(0).page, 1), title);
  EXPECT_EQ(shown_free(fe.waits.at(0)), 2048);
}

// A column past 75 comes back from the editor itself (End on a full line)
// and from error reports: it opens just after the line instead of refusing.
TEST_F(Editor, ColumnsPast75OpenAfterTheLine) {
  set(3, std::string(75, 'f'));
  set(4, "short");
  struct Case {
    int line, column, cursor_col, returned;
  } cases[] = {{3, 76, 80, 76}, {3, 200, 80, 76}, {4, 76, 5, 1}, {4, 6, 10, 6}};
  for (const Case& c : cases) {
    line = c.line;
    column = c.column;
    EXPECT_EQ(run("<F10>"), -1) << c.column;
    EXPECT_EQ(fe.waits.at(0).cursor.col, c.cursor_col) << c.column;
    EXPECT_EQ(column, c.returned) << c.column;
  }
  // The round trip: End on the full line, F10, and open again where it was.
  line = 3;
  column = 1;
  EXPECT_EQ(run("<End><F10>"), -1);
  EXPECT_EQ(column, 76);
  // The line is full and the cursor stands behind it, so the typed character has nowhere to go:
  // one error tone, and neither the text nor the column changes.
  EXPECT_EQ(run("x<F10>"), -1);
  EXPECT_EQ(column, 76);
  EXPECT_EQ(prog(3), std::string(75, 'f'));
  EXPECT_EQ(error_tones(), 1u);
}

TEST_F(Editor, TypingInsertsAtTheCursor) {
  set(2, "abc");
  line = 2;
  column = 2;
  EXPECT_EQ(run("XY<F10>"), -1);
  EXPECT_EQ(prog(2), "aXYbc");
  EXPECT_EQ(column, 4);
  // Two characters and F10 make three waits. waits[1] is the screen after the first character,
  // with the cursor in program column 3, which is screen column 7.
  ASSERT_EQ(fe.waits.size(), 3u);
  EXPECT_EQ(cells(fe.waits[1].page, 4, 5, 6), "aXbc  ");
  EXPECT_EQ(fe.waits[1].cursor.col, 7);
  EXPECT_EQ(cells(fe.waits[2].page, 4, 5, 6), "aXYbc ");
  EXPECT_EQ(cells(fe.waits[2].page, 2, 32, 10), "столбец 4 ");
  EXPECT_EQ(error_tones(), 0u);
}

TEST_F(Editor, CyrillicAndHighCodesAreCharacters) {
  // Ctrl+Bksp does not delete here. It arrives as character 127 and is inserted like a letter,
  // which is why the line ends up three characters long.
  EXPECT_EQ(run("жЖ<Ctrl+Bksp><F10>"), -1);
  EXPECT_EQ(prog(1), ru("жЖ") + char(127));
}

// One key test: the lines before, the start position, the keys, and what must hold afterwards.
// Lines not named stay empty, and those missing from the second map are not checked.
struct KeyCase {
  const char* what;
  std::map<int, std::string> lines;  // before
  int line, column;
  const char* keys;  // F10 is added
  int end_line, end_column;
  std::map<int, std::string> after;  // lines checked afterwards
  size_t tones;                      // error tones
};

class EditorKeys : public Editor, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditorKeys, Act) {
  const KeyCase& c = GetParam();
  for (const auto& [n, text] : c.lines) set(n, text);
  line = c.line;
  column = c.column;
  // The added F10 makes the editor return its position and status -1. Without it the script would
  // run dry and the result would be kNoKeysLeft.
  EXPECT_EQ(run(std::string(c.keys) + "<F10>"), -1) << c.what;
  EXPECT_EQ(line, c.end_line) << c.what;
  EXPECT_EQ(column, c.end_column) << c.what;
  for (const auto& [n, text] : c.after) EXPECT_EQ(prog(n), text) << c.what << ", line " << n;
  EXPECT_EQ(error_tones(), c.tones) << c.what;
}

// Lengths around the limits: 75 is a full line, 74 has room for one more character, and 70 is the
// longest line that can still take five characters at its end without losing text.
const std::string k75(75, 'w');
const std::string k74(74, 'w');
const std::string k70(70, 'w');

INSTANTIATE_TEST_SUITE_P(
    Movement, EditorKeys,
    ::testing::Values(KeyCase{"up on line 1", {}, 1, 1, "<Up>", 20, 1, {}, 0},
                      KeyCase{"up", {}, 7, 1, "<Up><Up>", 5, 1, {}, 0},
                      KeyCase{"up across a page", {}, 21, 1, "<Up>", 20, 1, {}, 0},
                      KeyCase{"down on line 1000", {}, 1000, 1, "<Down>", 981, 1, {}, 0},
                      KeyCase{"enter on line 1000", {{1000, "abc"}}, 1000, 3, "<Enter>", 981, 1, {}, 0},
                      KeyCase{"enter never splits",
                              {{3, "abcdef"}, {4, "xyz"}},
                              3,
                              4,
                              "<Enter>",
                              4,
                              1,
                              {{3, "abcdef"}, {4, "xyz"}},
                              0},
                      KeyCase{"down across a page", {}, 20, 1, "<Down>", 21, 1, {}, 0},
                      KeyCase{"left at column 1", {{5, "hello"}}, 5, 1, "<Left>", 5, 6, {}, 0},
                      KeyCase{"right after the end", {{5, "hello"}}, 5, 6, "<Right>", 5, 1, {}, 0},
                      KeyCase{"right inside", {{5, "hello"}}, 5, 2, "<Right><Right>", 5, 4, {}, 0},
                      KeyCase{"down onto a shorter line",
                              {{5, std::string(60, 'a')}, {6, "0123456789"}},
                              5,
                              50,
                              "<Down>",
                              6,
                              1,
                              {},
                              0},
                      KeyCase{"down onto a line just long enough",
                              {{5, std::string(60, 'a')}, {6, "0123456789"}},
                              5,
                              11,
                              "<Down>",
                              6,
                              11,
                              {},
                              0},
                      KeyCase{"end", {{5, "hello"}}, 5, 3, "<End>", 5, 6, {}, 0},
                      KeyCase{"home", {{5, "hello"}}, 5, 3, "<Home>", 5, 1, {}, 0},
                      KeyCase{"end of a full line", {{5, k75}}, 5, 3, "<End>", 5, 76, {}, 0},
                      KeyCase{"page up", {}, 45, 1, "<PgUp>", 25, 1, {}, 0},
                      KeyCase{"page up on page 0", {}, 5, 1, "<PgUp>", 5, 1, {}, 0},
                      KeyCase{"page down", {{45, "abcdef"}, {65, "hello"}}, 45, 4, "<PgDn>", 65, 4, {}, 0},
                      KeyCase{"page down keeps the column only where it fits",
                              {{45, "abcdef"}, {65, "he"}},
                              45,
                              4,
                              "<PgDn>",
                              65,
                              1,
                              {},
                              0},
                      KeyCase{"page down on page 49", {}, 985, 1, "<PgDn>", 985, 1, {}, 0},
                      KeyCase{"ctrl page up", {}, 457, 1, "<Ctrl+PgUp>", 17, 1, {}, 0},
                      KeyCase{"ctrl page down", {}, 457, 1, "<Ctrl+PgDn>", 997, 1, {}, 0},
                      KeyCase{"ctrl home", {{41, "abc"}}, 57, 1, "<Ctrl+Home>", 41, 1, {}, 0},
                      KeyCase{"ctrl end", {{60, "abc"}}, 45, 1, "<Ctrl+End>", 60, 4, {}, 0}));

// Inserting into a full line pushes its last character out without a tone, as long as the cursor
// is at 75 or before. Tab and the command words insert five characters and are refused if the
// cursor would pass 76: from 71 it reaches 76, from 72 it would be 77. Deleting where there is
// nothing to delete is silent, but a key without a use gives a tone. Ctrl+Z is among the toned
// keys here because nothing has been changed yet.
INSTANTIATE_TEST_SUITE_P(
    Editing, EditorKeys,
    ::testing::Values(
        KeyCase{"backspace", {{2, "abc"}}, 2, 3, "<Bksp>", 2, 2, {{2, "ac"}}, 0},
        KeyCase{"backspace at the end", {{2, "abc"}}, 2, 4, "<Bksp><Bksp>", 2, 2, {{2, "a"}}, 0},
        KeyCase{"backspace at column 1", {{2, "abc"}}, 2, 1, "<Bksp>", 2, 1, {{2, "abc"}}, 0},
        KeyCase{"del", {{2, "abc"}}, 2, 2, "<Del>", 2, 2, {{2, "ac"}}, 0},
        KeyCase{"del at the end", {{2, "abc"}}, 2, 4, "<Del>", 2, 4, {{2, "abc"}}, 0},
        KeyCase{"del at 75", {{2, k75}}, 2, 75, "<Del>", 2, 75, {{2, k74}}, 0},
        KeyCase{"del at 76", {{2, k75}}, 2, 76, "<Del>", 2, 76, {{2, k75}}, 0},
        KeyCase{"typing after a full line", {{2, k75}}, 2, 76, "z", 2, 76, {{2, k75}}, 1},
        KeyCase{"typing at 75 of a full line", {{2, k75}}, 2, 75, "z", 2, 76, {{2, k74 + "z"}}, 0},
        KeyCase{"typing inside a full line", {{2, k75}}, 2, 1, "z", 2, 2, {{2, "z" + k74}}, 0},
        KeyCase{"typing fills the line", {{2, k74}}, 2, 75, "zz", 2, 76, {{2, k74 + "z"}}, 1},
        KeyCase{"tab", {{2, "ab"}}, 2, 2, "<Tab>", 2, 7, {{2, "a     b"}}, 0},
        KeyCase{"tab at 71", {{2, k70}}, 2, 71, "<Tab>", 2, 76, {{2, k70 + "     "}}, 0},
        KeyCase{"tab at 72", {{2, k75}}, 2, 72, "<Tab>", 2, 72, {{2, k75}}, 1},
        KeyCase{"keyword at 72", {{2, k75}}, 2, 72, "<Alt+L>", 2, 72, {{2, k75}}, 1},
        KeyCase{"keyword cuts the line",
                {{2, k75}},
                2,
                71,
                "<Alt+G>",
                2,
                76,
                {{2, std::string(70, 'w') + "goto "}},
                0},
        KeyCase{"esc and control codes", {{2, "ab"}}, 2, 2, "<Esc><Ctrl+A><Ctrl+Z>", 2, 2, {{2, "ab"}}, 3},
        KeyCase{
            "unassigned extended keys", {{2, "ab"}}, 2, 2, "<Alt+Q><F2><F5><Ins>", 2, 2, {{2, "ab"}}, 4}));

INSTANTIATE_TEST_SUITE_P(
    Lines, EditorKeys,
    ::testing::Values(
        KeyCase{"ctrl+v",
                {{1, "one"}, {2, "two"}, {3, "three"}, {999, "nine"}, {1000, "last"}},
                2,
                3,
                "<Ctrl+V>",
                2,
                1,
                {{1, "one"}, {2, ""}, {3, "two"}, {4, "three"}, {1000, "nine"}},
                0},
        KeyCase{"ctrl+v on line 1000",
                {{999, "nine"}, {1000, "last"}},
                1000,
                2,
                "<Ctrl+V>",
                1000,
                1,
                {{999, "nine"}, {1000, ""}},
                0},
        KeyCase{"ctrl+y",
                {{1, "one"}, {2, "two"}, {3, "three"}, {1000, "last"}},
                2,
                1,
                "<Ctrl+Y>",
                2,
                1,
                {{1, "one"}, {2, "three"}, {999, "last"}, {1000, ""}},
                0},
        KeyCase{"ctrl+y on line 1000",
                {{999, "nine"}, {1000, "last"}},
                1000,
                1,
                "<Ctrl+Y>",
                1000,
                1,
                {{999, "nine"}, {1000, ""}},
                0},
        KeyCase{"ctrl+c and ctrl+p",
                {{1, "copy me"}, {2, "two"}, {1000, "last"}},
                1,
                1,
                "<Ctrl+C><Down><Ctrl+P><Ctrl+P>",
                2,
                1,
                {{1, "copy me"}, {2, "copy me"}, {3, "copy me"}, {4, "two"}, {1000, ""}},
                0},
        KeyCase{"ctrl+c changes nothing", {{1, "copy me"}}, 1, 3, "<Ctrl+C>", 1, 3, {{1, "copy me"}}, 0},
        KeyCase{"ctrl+p with an empty clipboard",
                {{1, "a"}, {2, "b"}},
                1,
                1,
                "<Ctrl+P>",
                1,
                1,
                {{1, "a"}, {2, "b"}},
                1},
        KeyCase{"ctrl+c of an empty line leaves nothing to paste",
                {{2, "b"}},
                1,
                1,
                "<Ctrl+C><Ctrl+P>",
                1,
                1,
                {{1, ""}, {2, "b"}},
                1},
        KeyCase{"deleted text is not kept",
                {{1, "gone"}, {2, "b"}},
                1,
                1,
                "<Ctrl+Y><Ctrl+P>",
                1,
                1,
                {{1, "b"}},
                1}));

TEST_F(Editor, AltLettersInsertTheirCommandWords) {
  // Each letter except Q has a word, and the Q combination is tested among the keys without a use.
  // The words have four characters and get a blank behind them, so from column 2, between the
  // brackets, the cursor lands on 2 + 5 = 7.
  const std::pair<char, const char*> words[] = {
      {'W', "wait"}, {'E', "esli"}, {'R', "read"}, {'T', "type"}, {'Y', "lenf"}, {'U', "udal"}, {'I', "incr"},
      {'O', "stro"}, {'P', "pixl"}, {'A', "data"}, {'S', "stlb"}, {'D', "decr"}, {'F', "file"}, {'G', "goto"},
      {'H', "path"}, {'J', "juld"}, {'K', "keys"}, {'L', "list"}, {'Z', "size"}, {'X', "exit"}, {'C', "csim"},
      {'V', "vvod"}, {'B', "sbmp"}, {'N', "find"}, {'M', "menu"}};
  for (const auto& [letter, word] : words) {
    set(1, "()");
    column = 2;
    line = 1;
    EXPECT_EQ(run(std::string("<Alt+") + letter + "><F10>"), -1) << letter;
    EXPECT_EQ(prog(1), "(" + std::string(word) + " )") << letter;
    EXPECT_EQ(column, 7) << letter;
  }
  EXPECT_EQ(error_tones(), 0u);
}

TEST_F(Editor, TypingRedrawsOnlyTheCurrentLineAndTheStatusRow) {
  set(4, "four");
  line = 2;
  // After the first key, scribble on another text row and on the frame.
  int waits = 0;
  // The marks are set at the second wait, after that wait's photograph, so the check starts at
  // index 2. One mark sits in a text row other than the cursor's, the other on a line label; a
  // full redraw would wipe out both.
  fe.at_wait = [&waits](Machine& m) {
    if (++waits == 2) {
      m.text.put_cell(10, 30, '#', 0x1F);
      m.text.put_cell(12, 2, '#', 0x1F);
    }
  };
  EXPECT_EQ(run("a<Bksp>b<Tab><Del><Alt+L><Ctrl+C><Left><Right><Down><Up><Home><End>"
                "<PgDn><PgUp><F10>"),
            -1);
  // run() carries the hook over into each new frontend, and this one refers to a local counter.
  // Clearing it keeps it out of later runs.
  fe.at_wait = nullptr;
  // Thirteen keys come before the first page move, so indexes 2 to 13 must still show the marks.
  // Index 14 is the screen after PgDn and index 15 the screen after PgUp.
  ASSERT_EQ(fe.waits.size(), 16u);
  for (size_t i = 2; i <= 13; ++i) {
    EXPECT_EQ(fe.waits[i].page[9][29].ch, '#') << i;
    EXPECT_EQ(fe.waits[i].page[11][1].ch, '#') << i;
  }
  EXPECT_EQ(prog(2), "b     list ");
  // Page moves draw the whole page again.
  EXPECT_EQ(cells(fe.waits[14].page, 3, 1, 4), " 21│");
  for (size_t i : {14u, 15u}) {
    EXPECT_EQ(fe.waits[i].page[9][29].ch, ' ') << i;
    EXPECT_EQ(fe.waits[i].page[9][29].attr, 0x70) << i;
    EXPECT_EQ(fe.waits[i].page[11][1].ch, i == 14 ? '3' : '1') << i;  // labels " 30", " 10"
  }
  EXPECT_EQ(cells(fe.waits[15].page, 6, 1, 8), "  4│four");
}

TEST_F(Editor, LineOperationsDrawThePage) {
  // Twenty-one lines, one more than a page holds, so that a deletion visibly brings a line up from
  // the next page into the bottom row. After two deletions following one insertion, that row shows
  // L21.
  for (int n = 1; n <= 21; ++n) set(n, "L" + std::to_string(n));
  line = 3;
  EXPECT_EQ(run("<Ctrl+V><Ctrl+Y><Ctrl+Y><Ctrl+C><Ctrl+P><F10>"), -1);
  // Lines 3, 4 and 20 after each key.
  const char* rows[5][3] = {
      {"", "L3", "L19"}, {"L3", "L4", "L20"}, {"L4", "L5", "L21"}, {"L4", "L5", "L21"}, {"L4", "L4", "L20"}};
  // Index 0 is the screen before the first key, which is why the table's row i is compared with
  // photograph i + 1. Ctrl+C has a row of its own that equals the one before it, as it must not
  // alter the page.
  ASSERT_EQ(fe.waits.size(), 6u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(text_of(fe.waits[i + 1], 5), rows[i][0]) << i;
    EXPECT_EQ(text_of(fe.waits[i + 1], 6), rows[i][1]) << i;
    EXPECT_EQ(text_of(fe.waits[i + 1], 22), rows[i][2]) << i;
  }
}

TEST_F(Editor, MarkedLineIsInverseUntilEdited) {
  set(5, "mark");
  set(6, "plain");
  marked = 5;
  line = 5;
  column = 5;
  EXPECT_EQ(run("!<Up><Down><PgDn><PgUp><F10>"), -1);
  EXPECT_EQ(attr_of(fe.waits[0].page, 7, 5), 0x07);
  EXPECT_EQ(attr_of(fe.waits[0].page, 7, 9), 0x70);
  EXPECT_EQ(attr_of(fe.waits[0].page, 8, 5), 0x70);
  // Typing redraws the current line in the ordinary colour over its whole width, so the mark
  // vanishes from the screen. The marked number itself is kept, and a later draw of the page
  // brings the mark back.
  for (int c = 5; c <= 79; ++c) EXPECT_EQ(attr_of(fe.waits[1].page, 7, c), 0x70) << c;
  EXPECT_EQ(cells(fe.waits[1].page, 7, 5, 6), "mark! ");
  EXPECT_EQ(attr_of(fe.waits[3].page, 7, 5), 0x70);  // moving the cursor does not redraw
  EXPECT_EQ(attr_of(fe.waits[5].page, 7, 5), 0x07);  // the next page draw marks it again
  // The mark follows the text as it is now: the line grew from four characters to five, so column
  // 9 is inverse this time, while in the first photograph it was not.
  EXPECT_EQ(attr_of(fe.waits[5].page, 7, 9), 0x07);
  EXPECT_EQ(attr_of(fe.waits[5].page, 7, 10), 0x70);
  EXPECT_EQ(marked, 5);
}

TEST_F(Editor, LeavingWithF10AndCtrlF10) {
  set(37, "abc");
  line = 30;
  marked = 12;
  EXPECT_EQ(run("<Down><Down><Down><Down><Down><Down><Down><End><Ctrl+F10>"), -2);
  EXPECT_EQ(line, 37);
  EXPECT_EQ(column, 4);
  EXPECT_EQ(marked, 37);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(pc.text.cell(1, r, c).ch, ' ') << r << ":" << c;
      ASSERT_EQ(pc.text.cell(1, r, c).attr, 0x07) << r << ":" << c;
    }
  // The current colours are restored along with the cells. Otherwise text written after leaving
  // could still come out in the editor's colours.
  EXPECT_EQ(pc.text.foreground(), 7);
  EXPECT_EQ(pc.text.background(), 0);

  line = 37;
  column = 2;
  EXPECT_EQ(run("<Down><F10>"), -1);
  EXPECT_EQ(line, 38);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(marked, 37);  // F10 leaves the marked line alone
  EXPECT_EQ(pc.text.cell(1, 1, 1).attr, 0x07);
}

TEST_F(Editor, KeysWaitingAtTheStartAreDiscarded) {
  // Keys after <Now> are already pending when the editor opens, and they are thrown away so that
  // they do not end up in the program. The F10 without it is delivered at the editor's own wait
  // and still works.
  EXPECT_EQ(run("<Now>a<Now>b<F10>"), -1);
  EXPECT_EQ(prog(1), "");
}

TEST_F(Editor, SearchWithPrompt) {
  set(1, "abc here");
  set(30, "xx abc");
  set(31, "abc again");
  set(999, "-abc-");
  line = 1;
  // Ten keys make ten plain waits: 1 to 4 lie in the first prompt, 5 is the first hit, 6 the
  // second prompt and 7 the second hit. The last search fails, and its message uses a timed wait,
  // which is recorded in the other list.
  EXPECT_EQ(run("<F7>abc<Enter><F7><Enter><Alt+F7><Alt+F7><F10>"), -1);
  // The prompt row while the answer is typed.
  const Shot& prompt = fe.waits.at(1);
  EXPECT_EQ(row_of(prompt.page, 1), "Введите строку:");
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(attr_of(prompt.page, 1, c), 0x31) << c;
  EXPECT_EQ(prompt.cursor.row, 1);
  EXPECT_EQ(prompt.cursor.col, 17);
  EXPECT_EQ(cells(fe.waits.at(4).page, 1, 17, 3), "abc");
  EXPECT_EQ(attr_of(fe.waits.at(4).page, 1, 17), 0x31);
  // Found on line 30 at position 4: page 1, row 10, the page drawn, title back.
  const Shot& found = fe.waits.at(5);
  EXPECT_EQ(found.cursor.row, 12);
  EXPECT_EQ(found.cursor.col, 8);
  EXPECT_EQ(cells(found.page, 3, 1, 4), " 21│");
  EXPECT_EQ(row_of(found.page, 1), "Редактируется файл `ПРОБА.MRT`");
  EXPECT_EQ(attr_of(found.page, 1, 40), 0x5B);
  // An empty answer repeats the search: line 31; then Alt+F7 twice: 999, not found.
  EXPECT_EQ(fe.waits.at(7).cursor.row, 13);
  EXPECT_EQ(fe.waits.at(7).cursor.col, 5);
  EXPECT_EQ(line, 999);
  EXPECT_EQ(column, 2);
  ASSERT_EQ(fe.timed.size(), 1u);
  EXPECT_EQ(cells(fe.timed[0].page, 1, 1, 15), "  не найдена   ");
  for (int c = 1; c <= 15; ++c) EXPECT_EQ(attr_of(fe.timed[0].page, 1, c), 0x4E) << c;
  // The message covers just the first 15 cells of the title row. The cell behind it still has the
  // title's colour, so the row is overlaid and not cleared.
  EXPECT_EQ(attr_of(fe.timed[0].page, 1, 16), 0x5B);
  EXPECT_EQ(bells(), 1u);
  EXPECT_EQ(row_of(pc.text.page(1), 1), "");  // F10 cleared the screen
}

TEST_F(Editor, SearchSkipsTheCursorLineAndNeverWraps) {
  set(1, "target");
  set(5, "target");
  line = 5;
  column = 3;
  EXPECT_EQ(run("<F7>target<Enter><F10>"), -1);
  EXPECT_EQ(line, 5);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(bells(), 1u);
  ASSERT_EQ(fe.timed.size(), 1u);
  EXPECT_EQ(cells(fe.timed[0].page, 1, 1, 15), "  не найдена   ");
  EXPECT_EQ(row_of(last().page, 1), "Редактируется файл `ПРОБА.MRT`");
}

TEST_F(Editor, SearchIsExactAndCaseSensitive) {
  set(2, "ABC");
  set(3, "aBc abc");
  EXPECT_EQ(run("<F7>abc<Enter><F10>"), -1);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(column, 5);
}

TEST_F(Editor, SearchWithNothingToLookFor) {
  set(2, "x");
  // An empty answer normally repeats the last search, but none has been made. Both keys then do
  // nothing, without bell or message, and the title replaces the prompt again.
  EXPECT_EQ(run("<F7><Enter><Alt+F7><F10>"), -1);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(bells(), 0u);
  EXPECT_TRUE(fe.timed.empty());
  EXPECT_EQ(row_of(last().page, 1), "Редактируется файл `ПРОБА.MRT`");
}

TEST_F(Editor, ClockShowsTheTimeForASecond) {
  start_time = 13 * 3600 + 5 * 60 + 7.5;
  // A title across the full width makes the edges of the clock visible: the cells on both sides
  // must still hold a T, and afterwards the complete row must be back. The half second in the
  // start time shows that seconds are cut off, not rounded up.
  title = std::string(80, 'T');
  EXPECT_EQ(run("<F8><F10>"), -1);
  ASSERT_GE(fe.timed.size(), 1u);
  EXPECT_EQ(cells(fe.timed[0].page, 1, 69, 12), "T│13:05:07│T");
  for (int c = 70; c <= 79; ++c) EXPECT_EQ(attr_of(fe.timed[0].page, 1, c), 0x31) << c;
  EXPECT_EQ(attr_of(fe.timed[0].page, 1, 69), 0x5B);
  EXPECT_GE(fe.elapsed(), 1.0 - 1 / Machine::kTicksPerSecond);
  EXPECT_LE(fe.elapsed(), 1.0 + 1 / Machine::kTicksPerSecond);
  EXPECT_EQ(row_of(fe.waits.at(1).page, 1), title);
}

TEST_F(Editor, ClockAcrossMidnightStillWaitsOneSecond) {
  // Midnight comes 0.4 seconds into the wait, when the time of day drops from nearly 86400 to 0. A
  // wait measured by plain subtraction would then see a negative span, so the elapsed time is
  // checked on both sides.
  start_time = 86399.6;
  EXPECT_EQ(run("<F8><F10>"), -1);
  ASSERT_GE(fe.timed.size(), 1u);
  EXPECT_EQ(cells(fe.timed[0].page, 1, 70, 10), "│23:59:59│");
  EXPECT_GE(fe.elapsed(), 1.0 - 1 / Machine::kTicksPerSecond);
  EXPECT_LE(fe.elapsed(), 1.0 + 1 / Machine::kTicksPerSecond);
}

TEST_F(Editor, ClockAsTheLastKeyEndsTheSessionAtTheNextWait) {
  // Running out of keys during the clock's timed wait must not end the session. The full second
  // passes first, and the next plain wait is the one that throws.
  EXPECT_EQ(run("<F8>"), kNoKeysLeft);
  EXPECT_EQ(fe.waits.size(), 2u);  // the first key and the wait after the clock
  EXPECT_GE(fe.elapsed(), 1.0 - 1 / Machine::kTicksPerSecond);
}

TEST_F(Editor, AKeyDuringTheClockIsSwallowed) {
  EXPECT_EQ(run("<F8><Now>x<F10>"), -1);
  EXPECT_EQ(prog(1), "");
  // The pending key ends the display early, well before the full second, and is used up by doing
  // so. It reaches neither the program nor the wait that follows, where F10 is read.
  EXPECT_LT(fe.elapsed(), 0.5);
  EXPECT_EQ(row_of(pc.text.page(1), 1), "");
}

TEST_F(Editor, CalculatorOnTheTitleRow) {
  EXPECT_EQ(run("<F9>12+3<Enter><Esc><F10>"), -1);
  ASSERT_GE(fe.waits.size(), 7u);
  // F9, four characters and Enter are six keys, so index 6 is the screen with the result. The
  // calculator covers columns 64 to 79 of the title row, and Esc must bring the title's text and
  // colour back there.
  const Shot& calc = fe.waits.at(6);  // before Esc
  EXPECT_EQ(cells(calc.page, 1, 64, 1), "│");
  EXPECT_EQ(cells(calc.page, 1, 79, 1), "│");
  EXPECT_EQ(cells(calc.page, 1, 65, 3), " 15");
  EXPECT_EQ(attr_of(calc.page, 1, 64), 0x31);
  EXPECT_EQ(row_of(last().page, 1), "Редактируется файл `ПРОБА.MRT`");
  EXPECT_EQ(attr_of(last().page, 1, 70), 0x5B);
  EXPECT_EQ(prog(1), "");
}

TEST_F(Editor, HelpOnItsOwnPageThenTheEditorAgain) {
  set(1, "kept");
  EXPECT_EQ(run("<F1>x<F10>"), -1);  // no help file: a message and a key
  ASSERT_EQ(fe.waits.size(), 3u);
  EXPECT_EQ(fe.waits[1].shown, 2);
  EXPECT_NE(row_of(pc.text.page(2), 11).find("ФАЙЛ ПОМОЩИ НЕ НАЙДЕН"), std::string::npos);
  EXPECT_EQ(fe.waits[2].shown, 1);
  EXPECT_EQ(cells(fe.waits[2].page, 3, 1, 8), "  1│kept");
  EXPECT_EQ(prog(1), "kept");
}

TEST_F(Editor, FreeMemoryFallsAsTheProgramGrows) {
  EXPECT_EQ(run("abc<Tab><Ctrl+C><Ctrl+P><Ctrl+Y><F10>"), -1);
  std::vector<long> shown;
  for (const Shot& s : fe.waits) shown.push_back(shown_free(s));
  ASSERT_EQ(shown.size(), 8u);
  const long start = kTextPoolBytes - 2048;
  // Each character costs one byte: three letters and a five-blank Tab make 8. Ctrl+C costs nothing
  // here, as the remembered line is not taken from this memory. Ctrl+P stores the 8 characters a
  // second time, making 16, and Ctrl+Y gives 8 back.
  const std::vector<long> want = {start,     start - 1, start - 2,  start - 3,
                                  start - 8, start - 8, start - 16, start - 8};
  EXPECT_EQ(shown, want);
}

TEST_F(Editor, RunningOutOfTextMemoryWhileEditing) {
  set(1, std::string(75, 'm'));
  leave_text_memory(4096);
  // Each pasted line takes 75 bytes; the 28th leaves less than the reserve.
  std::string keys = "<Ctrl+C>";
  for (int i = 0; i < 40; ++i) keys += "<Ctrl+P>";
  EXPECT_EQ(run(keys), 0);
  // After 27 pastes 4096 - 27 * 75 = 2071 bytes are left, which is still enough; the 28th leaves
  // 1996, below 2048, and the editor stops with status 0. That is one wait for Ctrl+C, 27 for the
  // pastes that fit and one for the paste that does not. The other 12 keys are never read.
  EXPECT_EQ(fe.waits.size(), 1u + 27u + 1u);
  EXPECT_LT(text_memory(cx), 2048);
  EXPECT_EQ(line, 1);
}

// The program ends after a fatal editor status; what was typed before the
// memory ran out must be offered for saving at the exit.
TEST_F(Editor, RunningOutOfMemoryInTheShellsEditorKeepsTheEditsForSaving) {
  install_services(cx);
  struct Case {
    const char* what;
    long memory;   // text memory left at the start
    int modified;  // afterwards
  } cases[] = {{"edits made, then out of memory", 4096, -1},
               {"refused at the start, nothing changed", 4095, 0}};
  for (const Case& c : cases) {
    cx.sh.program.clear();
    cx.sh.program.set(1, std::string(75, 'm'));
    cx.sh.editor_line = 1;
    cx.sh.editor_column = 1;
    cx.sh.modified = 0;
    // Comes after the program has been reset, since the first case leaves it full of pasted lines
    // and the filler has to be sized for the fresh contents.
    leave_text_memory(c.memory);
    std::string keys = "<Ctrl+C>";
    for (int i = 0; i < 40; ++i) keys += "<Ctrl+P>";
    // run() is bypassed because the service takes its position from the shell's state and not from
    // this fixture's fields. The frontend still has to be replaced in place and attached, as run()
    // does.
    fe = ProbeFrontend(parse_key_script(keys));
    fe.attach(pc);
    EXPECT_EQ(cx.services.edit_program(cx), 0) << c.what;
    // The service has to record the change even though the editor returned 0. The status alone
    // cannot tell the cases apart: a refused start gives 0 as well, but there nothing was edited
    // and the flag must stay 0.
    EXPECT_EQ(cx.sh.modified, c.modified) << c.what;
  }
}

TEST_F(Editor, TheShellsEditorPosition) {
  install_services(cx);
  ASSERT_TRUE(cx.services.edit_program);
  cx.sh.editor_line = 12;
  cx.sh.editor_column = 3;
  // The shell's continue line plays the part of the marked line: it is shown inverse when the
  // editor opens, and leaving with Ctrl+F10 sets it to the cursor's line.
  cx.sh.continue_line = 12;
  cx.sh.title_line = ru("Имя файла отсутствует");
  cx.sh.program.set(12, "abcdef");
  cx.sh.program.set(14, "xy");
  fe = ProbeFrontend(parse_key_script("<Down><Down><End><Ctrl+F10>"));
  fe.attach(pc);
  EXPECT_EQ(cx.services.edit_program(cx), -2);
  EXPECT_EQ(cx.sh.editor_line, 14);
  EXPECT_EQ(cx.sh.editor_column, 3);
  EXPECT_EQ(cx.sh.continue_line, 14);
  EXPECT_EQ(row_of(fe.waits[0].page, 1), "Имя файла отсутствует");
  EXPECT_EQ(attr_of(fe.waits[0].page, 14, 5), 0x07);  // the continue line is marked
  EXPECT_EQ(fe.waits[0].cursor.row, 14);
  EXPECT_EQ(fe.waits[0].cursor.col, 7);

  fe = ProbeFrontend(parse_key_script("<Up><F10>"));
  fe.attach(pc);
  EXPECT_EQ(cx.services.edit_program(cx), -1);
  EXPECT_EQ(cx.sh.editor_line, 13);
  EXPECT_EQ(cx.sh.editor_column, 1);
  EXPECT_EQ(cx.sh.continue_line, 14);  // only Ctrl+F10 moves it
}

// Each kind of change is taken back by Ctrl+Z, with the cursor where the
// change was, and made again by Ctrl+Shift+Z.
TEST_F(Editor, UndoAndRedoEveryKindOfChange) {
  struct Case {
    const char* name;
    const char* keys;  // the change, typed at line 3 column 3
    int col_after_undo;
  } const cases[] = {
      {"typing", "xyz", 3},      {"backspace", "<Bksp>", 3},    {"del", "<Del>", 3},
      {"tab", "<Tab>", 3},       {"ctrl+y", "<Ctrl+Y>", 3},     {"ctrl+v", "<Ctrl+V>", 3},
      {"ctrl+p", "<Ctrl+P>", 3}, {"alt keyword", "<Alt+E>", 3},
  };
  for (const Case& c : cases) {
    auto fresh = [&] {
      for (int n = 1; n <= kProgramLines; ++n) set(n, n <= 25 || n == 1000 ? "line" + std::to_string(n) : "");
      line = 3;
      column = 3;
    };
    // Ctrl+C remembers line 5 first, for Ctrl+P; it changes nothing.
    const std::string prefix = "<Down><Down><Ctrl+C><Up><Up>";
    fresh();
    ProgramStore before = cx.sh.program;
    ASSERT_EQ(run(prefix + c.keys + "<F10>"), -1) << c.name;
    ProgramStore changed = cx.sh.program;
    // Guards the rest of the case: if the keys had changed nothing, the comparisons after undo and
    // redo would pass without proving anything.
    ASSERT_FALSE(changed == before) << c.name;

    fresh();
    ASSERT_EQ(run(prefix + c.keys + "<Ctrl+Z><F10>"), -1) << c.name;
    EXPECT_TRUE(cx.sh.program == before) << c.name;
    EXPECT_EQ(line, 3) << c.name;
    EXPECT_EQ(column, c.col_after_undo) << c.name;

    fresh();
    ASSERT_EQ(run(prefix + c.keys + "<Ctrl+Z><Ctrl+Shift+Z><F10>"), -1) << c.name;
    EXPECT_TRUE(cx.sh.program == changed) << c.name;
  }
  EXPECT_EQ(error_tones(), 0u);
}

TEST_F(Editor, UndoTakesBackARunOfTypingAtOnceAndRedoIsLostByANewChange) {
  set(1, "");
  // Going Home ends the run of typing, so the d is a step of its own. One Ctrl+Z removes just that
  // letter and puts the cursor back at column 1, and a single further one removes abc as a whole.
  EXPECT_EQ(run("abc<Home>d<Ctrl+Z><F10>"), -1);
  EXPECT_EQ(prog(1), "abc");
  EXPECT_EQ(column, 1);
  EXPECT_EQ(run("<Ctrl+Z><F10>"), -1);  // the history outlives leaving the editor
  EXPECT_EQ(prog(1), "");
  EXPECT_EQ(error_tones(), 0u);
  // Two undone steps could still be made again at this point. Typing q discards them, so the redo
  // key finds nothing, gives the tone and leaves the q alone.
  EXPECT_EQ(run("q<Ctrl+Shift+Z><F10>"), -1);  // nothing to redo after a new change
  EXPECT_EQ(prog(1), "q");
  EXPECT_EQ(error_tones(), 1u);
}

TEST_F(Editor, UndoGoesBackAtLeast200Steps) {
  for (int n = 1; n <= 300; ++n) set(n, "l" + std::to_string(n));
  ProgramStore before = cx.sh.program;
  std::string keys;
  for (int i = 0; i < 150; ++i) keys += "<Ctrl+V>x<Down>";  // 300 steps, none joining
  EXPECT_EQ(run(keys + "<F10>"), -1);
  EXPECT_EQ(prog(1), "x");
  std::string back;
  for (int i = 0; i < 300; ++i) back += "<Ctrl+Z>";
  // The 300 undo steps are taken in a second visit, so the history must survive leaving the editor
  // at this depth too. The silent tone count shows that each of them found something to take back.
  EXPECT_EQ(run(back + "<F10>"), -1);
  EXPECT_TRUE(cx.sh.program == before);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(error_tones(), 0u);
  EXPECT_EQ(run("<Ctrl+Z><F10>"), -1);  // nothing left: the tone, no change
  EXPECT_EQ(error_tones(), 1u);
}

TEST_F(Editor, AProgramChangedOutsideTheEditorStartsANewHistory) {
  EXPECT_EQ(run("abc<F10>"), -1);
  set(7, "loaded");  // as a load or a new program does
  // The history holds the typing of abc, but the program is no longer the one the editor left.
  // Undo must refuse with a tone instead of applying old steps to the changed text.
  EXPECT_EQ(run("<Ctrl+Z><F10>"), -1);
  EXPECT_EQ(prog(1), "abc");
  EXPECT_EQ(prog(7), "loaded");
  EXPECT_EQ(error_tones(), 1u);
}

// Ctrl+F1 opens the help at the line that explains the word under the cursor.
TEST_F(Editor, ContextHelpOpensAtTheWordsSection) {
  const std::string host_path = std::string(TORVA_SOURCE_DIR) + "/data/TORVA.HLP";
  help_file = dos_path_of_host(host_path);
  const std::string bytes = read_whole_file(help_file, 1 << 20);
  // Each line of the help file is counted by its carriage return. The count is passed to the
  // editor together with the file's path, so both must describe the same file.
  help_lines = int(std::count(bytes.begin(), bytes.end(), '\r'));  // as the start-up counts them
  struct Case {
    const char* text;
    int col;
    const char* shown;  // the start of the help's top line
  } const cases[] = {{"esli A == 1; @x", 2, "esli N1"}, {"  sort A", 5, "sort"}, {"X=&SQR(Y)", 4, "&SQR(x)"}};
  for (const Case& c : cases) {
    set(1, c.text);
    line = 1;
    column = c.col;
    // Clears the help position left by the previous case, so the line found at the top comes from
    // this word and not from an earlier visit.
    cx.help_top = 0;
    ASSERT_EQ(run("<Ctrl+F1><Esc><F10>"), -1) << c.text;
    const Shot& in_help = fe.waits.at(1);
    EXPECT_EQ(in_help.shown, 2) << c.text;
    std::string top = cells(in_help.page, 1, 6, 70);
    // Leading blanks go before the comparison, so the indentation of a help line does not matter.
    // A blank line would give npos here and become empty, which then fails the check.
    top.erase(0, top.find_first_not_of(' '));
    EXPECT_EQ(top.substr(0, std::string(c.shown).size()), c.shown) << c.text;
    EXPECT_EQ(last().shown, 1);  // the editor's page again
  }
}

TEST_F(Editor, PasteFromTheDesktop) {
  // Text without a line end goes in at the cursor; Russian letters arrive in CP866.
  set(1, "list ''");
  // Column 7 lies between the two quotes, after the six characters before it. Six pasted letters
  // move the cursor to 13, counted in CP866 characters and not in the twelve bytes of the UTF-8
  // text.
  column = 7;
  fe.set_clipboard_text("Привет");
  EXPECT_EQ(run("<Shift+Ins><F10>"), -1);
  EXPECT_EQ(cp866_to_utf8(prog(1)), "list 'Привет'");
  EXPECT_EQ(column, 13);
  // Several lines become program lines at the cursor's line; one undo step.
  for (int n = 1; n <= kProgramLines; ++n) set(n, n == 1000 ? "last" : "L" + std::to_string(n));
  line = 2;
  column = 3;
  fe.set_clipboard_text("A=1\r\n\tlist A\r\n");
  EXPECT_EQ(run("<Ctrl+Shift+V><F10>"), -1);
  EXPECT_EQ(prog(1), "L1");
  EXPECT_EQ(prog(2), "A=1");
  EXPECT_EQ(prog(3), "     list A");
  EXPECT_EQ(prog(4), "L2");
  EXPECT_EQ(prog(1000), "L998");  // pushed out as by Ctrl+V
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(run("<Ctrl+Z><F10>"), -1);
  EXPECT_EQ(prog(2), "L2");
  EXPECT_EQ(prog(1000), "last");
  EXPECT_EQ(column, 3);
  EXPECT_EQ(error_tones(), 0u);
}

TEST_F(Editor, APasteCountsWhatCp866LacksOnTheTitleRowUntilTheNextKey) {
  fe.set_clipboard_text("x=1 € y");
  EXPECT_EQ(run("<Shift+Ins><End><F10>"), -1);
  EXPECT_EQ(prog(1), "x=1 ? y");
  // Three keys make three waits: index 1 is the screen right after the paste, with the count of
  // replaced characters in place of the title. Index 2 comes after End, a key that draws nothing
  // on that row itself, so the title's return is due to the key press alone.
  ASSERT_EQ(fe.waits.size(), 3u);
  EXPECT_EQ(row_of(fe.waits[1].page, 1), " заменено на ?: 1");
  EXPECT_EQ(attr_of(fe.waits[1].page, 1, 1), 0x4E);
  EXPECT_EQ(row_of(fe.waits[2].page, 1), "Редактируется файл `ПРОБА.MRT`");
}

TEST_F(Editor, CtrlCAlsoPutsTheLineOnTheDesktop) {
  set(1, ru("печать 'Ёж'"));
  EXPECT_EQ(run("<Ctrl+C><F10>"), -1);
  // The line is held in CP866 in the program and arrives on the desktop in UTF-8, the reverse of
  // the conversion made when pasting.
  EXPECT_EQ(fe.clipboard_text(), "печать 'Ёж'");
  fe.set_clipboard_text("");
  EXPECT_EQ(run("<Shift+Ins><F10>"), -1);  // nothing to paste: the tone
  EXPECT_EQ(error_tones(), 1u);
}

}  // namespace
}  // namespace torva
