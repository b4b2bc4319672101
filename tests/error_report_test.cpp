// The interpreter's error messages and the one-line report of a run.
#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "file_test_dir.h"
#include "frontends/headless_frontend.h"
#include "lang/error_report.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "screen_rows.h"
#include "shell/error_display.h"

namespace torva {
namespace {

TEST(ErrorText, EveryNumberHasItsMessage) {
  const char* expected[] = {
      "работа программы прервана",
      "неверная длина строки",
      "неопознанная функция",
      "неопознанный символ",
      "недопустимый индекс",
      "много скобок",
      "несоответствие числа скобок",
      "неверный аргумент для логарифма",
      "неверный аргумент для корня",
      "деление на ноль",
      "неверный аргумент для тригонометрии",
      "синтаксическая ошибка",
      "недопустимый номер строки",
      "недопустимое значение переменной",
      "недопустимые размеры массивов",
      "указанный массив не существует",
      "команда невозможна в текстовом режиме экрана",
      "система не имеет решения",
      "размер массива меньше требуемого",
      "неверные параметры",
      "аппроксимация невозможна",
      "мало памяти для выполнения операции",
      "неверный размер файла или ошибка данных",
      "невозможно преобразование типов",
      "указанная метка не существует",
      "ошибка в значении даты",
      "команда невозможна в графическом режиме экрана",
      "таких меток несколько",
      "недопустимые аргументы для степени",
      "неопознанный оператор",
  };
  // The list holds the messages for -1, 1, 2 and so on up to 29. The step at the end of the loop
  // jumps from -1 straight to 1, so 0 is not looked up here. A string added or dropped in the
  // middle shifts the number of each one after it.
  int n = -1;
  for (const char* text : expected) {
    SCOPED_TRACE(n);
    EXPECT_EQ(error_text(n), ru(text));
    n = n == -1 ? 1 : n + 1;
  }
  // 0 is the gap between -1 and 1, and 30 is the first number past the list. An unknown number
  // must give an empty text.
  for (int unknown : {0, -2, 30, 31, 1000, -32768}) EXPECT_EQ(error_text(unknown), "") << unknown;
}

using test::row_utf8;

// An error raised during a run, taken as the run control takes it.
void raise_and_show(Context& cx, int number, int column) {
  try {
    // raise_error leaves by throwing a LineError, so the hook runs inside the handler. An
    // exception that the hook itself throws, such as SessionEnd, passes on to the test.
    raise_error(cx, number, column);
  } catch (const LineError& e) {
    if (cx.services.show_error) cx.services.show_error(cx, e);
  }
}

struct Report : ::testing::Test {
  // One key is waiting, so a report that stops for a key can go on, and keys_left() tells
  // afterwards whether it did stop. The members are built in this order: the machine takes the
  // frontend's address and the context takes the machine.
  HeadlessFrontend fe = HeadlessFrontend::from_text("x");
  Machine pc{&fe};
  Context cx{pc};
  int editor_calls = 0;
  int line_seen_by_editor = 0;
  Report() {
    fe.attach(pc);
    cx.services.show_error = show_error_report;
    cx.services.edit_program = [this](Context& c) {
      ++editor_calls;
      line_seen_by_editor = c.sh.editor_line;
      return -1;
    };
    cx.sh.executing_line = 12;
  }
  void raise(int number, int column) { raise_and_show(cx, number, column); }
};

// In command mode the message goes to stop_message alone: no tone, no key read, no editor and an
// untouched screen.
TEST_F(Report, CommandModeOnlyFillsTheStopMessage) {
  cx.sh.command_mode = true;
  pc.text.print("keep");
  raise(9, 5);
  EXPECT_EQ(cx.sh.stop_message, ru("деление на ноль"));
  EXPECT_TRUE(pc.tones().empty());
  EXPECT_EQ(editor_calls, 0);
  EXPECT_EQ(cx.sh.editor_line, 1);
  EXPECT_EQ(fe.keys_left(), 1u);
  EXPECT_EQ(row_utf8(pc.text, 0, 1), "keep");
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "");
}

// 30 has no text in error_text, so the report gives up before it draws, sounds or waits.
TEST_F(Report, NumbersWithoutAMessageDoNotStop) {
  raise(30, 5);
  EXPECT_EQ(cx.sh.stop_message, "");
  EXPECT_TRUE(pc.tones().empty());
  EXPECT_EQ(editor_calls, 0);
  EXPECT_EQ(fe.keys_left(), 1u);
}

TEST_F(Report, DuringARunTheReportRowWaitsAndOpensTheEditor) {
  pc.text.locate(24, 1);
  pc.text.print("program output");
  raise(9, 7);
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "деление на ноль в строке 12 , столбец 7");
  EXPECT_EQ(row_utf8(pc.text, 0, 24), "program output");  // nothing scrolled
  // The text ends with a space that is printed in the report's colours too. ru() gives one byte
  // per character, so size() counts columns: here 40, which makes columns 1 to 40 coloured and
  // column 41 still 0x07.
  std::string printed = ru("деление на ноль в строке 12 , столбец 7 ");
  for (int c = 1; c <= int(printed.size()); ++c) EXPECT_EQ(pc.text.cell(0, 25, c).attr, 0x4E) << c;
  EXPECT_EQ(pc.text.cell(0, 25, int(printed.size()) + 1).attr, 0x07);
  ASSERT_EQ(pc.tones().size(), 1u);
  EXPECT_EQ(pc.tones()[0].freq, 111);
  EXPECT_EQ(pc.tones()[0].ticks, 22);
  EXPECT_EQ(fe.keys_left(), 0u);
  EXPECT_EQ(cx.sh.editor_line, 12);
  EXPECT_EQ(cx.sh.editor_column, 7);
  EXPECT_EQ(cx.sh.continue_line, 12);
  EXPECT_EQ(editor_calls, 1);
  EXPECT_EQ(line_seen_by_editor, 12);
  EXPECT_EQ(cx.sh.modified, -1);
  EXPECT_EQ(cx.sh.stop_message, ru("деление на ноль"));
}

TEST_F(Report, TheRowNeverScrollsAndLeavesTheCursorAfterIt) {
  const std::string full = "команда невозможна в графическом режиме экрана в строке 1000 , столбец 76 ";
  // The report is 74 characters long. At width 80 it fits and the cursor stops after it, in column
  // 75. At width 40 it is cut after 40 characters and the cursor stays in column 40, because
  // moving on from the last row would scroll the screen.
  struct Case {
    int width;
    size_t shown;  // characters of the report that fit the row
    int cursor_col;
  } cases[] = {{80, 74, 75}, {40, 40, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    HeadlessFrontend f = HeadlessFrontend::from_text("x");
    Machine m(&f);
    f.attach(m);
    Context k(m);
    k.services.show_error = show_error_report;
    m.text.set_width(c.width);
    m.text.locate(1, 1);
    m.text.print("top");
    m.text.locate(24, 1);
    m.text.print("above");
    k.sh.executing_line = 1000;
    // The removed indent is added to the column: 70 + 6 gives the 76 in the text.
    k.sh.indent_count = 6;
    raise_and_show(k, 26, 70);
    std::string fits = ru(full.c_str()).substr(0, c.shown);
    // The row comes back without its trailing blanks, so the expected text must lose them too. At
    // width 40 the cut falls right after the space that follows "режиме".
    fits.erase(fits.find_last_not_of(' ') + 1);
    EXPECT_EQ(row_utf8(m.text, 0, 25), cp866_to_utf8(fits));
    EXPECT_EQ(row_utf8(m.text, 0, 24), "above");
    EXPECT_EQ(row_utf8(m.text, 0, 1), "top");
    EXPECT_EQ(m.text.row(), 25);
    EXPECT_EQ(m.text.col(), c.cursor_col);
    EXPECT_EQ(m.text.foreground(), 14);
    EXPECT_EQ(m.text.background(), 4);
  }
}

TEST_F(Report, TheOutputScreenIsSavedBeforeTheReportCoversIt) {
  pc.text.locate(25, 1);
  pc.text.print("Z");
  pc.text.locate(3, 9);
  raise(11, 1);
  // The Z stands in the row the report is about to overwrite. A snapshot taken later would hold
  // the report's first letter here, and the cursor would no longer be at 3, 9. A saved cell is the
  // character plus 256 times its attribute.
  EXPECT_EQ(cx.snapshot.cell[25][1], uint32_t('Z') + 256u * 0x07);
  EXPECT_EQ(cx.snapshot.row, 3);
  EXPECT_EQ(cx.snapshot.col, 9);
}

TEST_F(Report, TheColumnCountsTheRemovedIndent) {
  cx.sh.indent_count = 4;
  raise(11, 3);
  EXPECT_EQ(cx.sh.editor_column, 7);
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "синтаксическая ошибка в строке 12 , столбец 7");
}

TEST_F(Report, ColoursFollowTheScreen) {
  struct Case {
    bool text, graphics;
    uint8_t attr;
  } cases[] = {
      {false, false, 0x4E},  // no mode chosen: the system's text screen
      {true, false, 0x4E},
      {false, true, 0x1E},  // graphics: yellow on the background already set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    HeadlessFrontend f = HeadlessFrontend::from_text("x");
    Machine m(&f);
    f.attach(m);
    Context k(m);
    k.services.show_error = show_error_report;
    k.gfx.text_flag = c.text;
    k.gfx.graphics_flag = c.graphics;
    test::ScratchDir dir;  // a graphics save writes its band files beside the stem
    k.sh.work_stem = dir.root + "/TORVA";
    k.sh.executing_line = 1;
    // Background 1 is set beforehand to tell the cases apart: the text screens replace it with 4
    // (0x4E), while graphics keeps it (0x1E).
    m.text.set_colour(7, 1);
    raise_and_show(k, 3, 2);
    EXPECT_EQ(m.text.cell(0, 25, 1).attr, c.attr);
  }
}

TEST_F(Report, TheMessageRowPlacesTheReport) {
  cx.gfx.message_row = 10;
  raise(3, 2);
  EXPECT_EQ(row_utf8(pc.text, 0, 10), "неопознанный символ в строке 12 , столбец 2");
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "");
}

TEST_F(Report, WithoutAnEditorTheReportStillCompletes) {
  // With no editor to call, the steps around the call must still happen: the status, the modified
  // mark and the line to continue from are all set.
  cx.services.edit_program = nullptr;
  raise(-1, 1);
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "работа программы прервана в строке 12 , столбец 1");
  EXPECT_EQ(cx.sh.editor_status, -1);
  EXPECT_EQ(cx.sh.modified, -1);
  EXPECT_EQ(cx.sh.continue_line, 12);
}

TEST_F(Report, TheReportWaitsForAKey) {
  HeadlessFrontend f;  // no keys at all
  Machine m(&f);
  f.attach(m);
  Context k(m);
  k.services.show_error = show_error_report;
  try {
    raise_and_show(k, 9, 1);
    FAIL() << "the report did not wait";
  } catch (const SessionEnd& e) {
    // With no key to read, the wait ends the session by throwing SessionEnd, which goes through
    // raise_and_show uncaught. Reaching FAIL means the report returned without waiting.
    EXPECT_EQ(e.status, 3);
  }
}

}  // namespace
}  // namespace torva
