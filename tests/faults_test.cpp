// Run-time faults: their messages, the report at the running line, command
// mode, the faults that end the program, and the way out itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/context.h"
#include "file_test_dir.h"
#include "frontends/headless_frontend.h"
#include "host/host_files.h"
#include "lang/fault_text.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "screen_rows.h"
#include "shell/faults.h"
#include "shell/run_control.h"
#include "shell/session_exit.h"

namespace torva {
namespace {

// Drives on_fault, exit_program and editor_fatal on a scripted machine and checks the screen, the
// tones and the shared shell state they leave. The fixture replaces the editor and the file dialog
// with callbacks that count their calls, so a test can tell whether control went back to the
// editor or the session ended. An ending arrives as a SessionEnd exception, which ends() turns
// into a status: 0 for an orderly way out, 1 for a fault raised while another is being handled.
// Some loops over cases that end the session build a machine and context for each case, so that no
// screen or tone carries over.
TEST(FaultText, EveryCodeHasItsMessage) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {5, "запрещенное действие"},
      {6, "переполнение"},
      {7, "мало памяти или ошибка памяти"},
      {14, "мало памяти или ошибка памяти"},
      {15, "мало памяти или ошибка памяти"},
      {11, "деление на ноль"},
      {24, "сбой на устройстве в/в"},
      {25, "сбой на устройстве в/в"},
      {57, "сбой на устройстве в/в"},
      {68, "сбой на устройстве в/в"},
      {72, "сбой на устройстве в/в"},
      {51, "внутренняя ошибка"},
      {53, "файл не найден"},
      {55, "файл уже открыт"},
      {61, "нет места на диске"},
      {64, "плохое имя файла"},
      {67, "слишком много файлов"},
      {70, "диск защищен от записи или несовместимый доступ"},
      {71, "дисковод не готов"},
      {75, "ошибка доступа к пути/файлу"},
      {76, "путь не найден"},
      {9, "неопознанная ошибка"},
      {0, "неопознанная ошибка"},
      {-1, "неопознанная ошибка"},
      {52, "неопознанная ошибка"},
      {1000, "неопознанная ошибка"},
  };
  for (const Case& c : cases) EXPECT_EQ(fault_text(c.code), ru(c.text)) << c.code;
}

using test::row_utf8;

// The member order matters: pc is built on the address of fe, and cx on pc, so each must be
// declared after the one it uses.
struct Faults : ::testing::Test {
  HeadlessFrontend fe;
  Machine pc{&fe};
  Context cx{pc};
  int editor_calls = 0;
  int dialog_calls = 0;
  int dialog_action = 0;
  Faults() {
    fe.attach(pc);
    cx.services.edit_program = [this](Context&) {
      ++editor_calls;
      // The status -1 is one that editor_fatal accepts. A 0 here would count as a refusal and end
      // the session.
      return -1;
    };
    // It answers -1 without clearing the modified flag, like a user who gives an empty name.
    // exit_program takes that as final, while a 0 would make it offer the save again.
    cx.services.file_dialog = [this](Context&, int action) {
      ++dialog_calls;
      dialog_action = action;
      return -1;
    };
  }
  // The script is assigned into the same fe object, so the pointer held by pc stays valid. The new
  // contents must be attached again. Call it before the code that reads keys.
  void keys(std::string_view script) {
    fe = HeadlessFrontend::from_text(script);
    fe.attach(pc);
  }
  // Status of the session's end, or -100 when it did not end.
  template <class F>
  int ends(F f) {
    // Only SessionEnd is caught. A Fault that escapes the code under test passes through and fails
    // the test instead of looking like an ending.
    try {
      f();
    } catch (const SessionEnd& e) {
      return e.status;
    }
    return -100;
  }
};

TEST_F(Faults, AFaultInARunIsReportedAtItsLineAndStopsTheRun) {
  keys("x");
  cx.sh.program.set(1, "A:3E38");
  cx.sh.program.set(2, "  B=A*A");
  cx.sh.program.set(3, "C=1");
  run_program(cx);
  EXPECT_EQ(cx.sh.current_line, 2);
  EXPECT_EQ(cx.sh.stop_message, ru("переполнение"));
  std::string row = row_utf8(pc.text, 0, 25);
  EXPECT_EQ(row.rfind("переполнение в строке 2 , столбец ", 0), 0u) << row;
  // 0x4E is background 4 and foreground 14, yellow on red: 4 * 16 + 14 = 78.
  EXPECT_EQ(pc.text.cell(0, 25, 1).attr, 0x4E);
  ASSERT_EQ(pc.tones().size(), 1u);
  EXPECT_EQ(pc.tones()[0].freq, 111);
  EXPECT_EQ(pc.tones()[0].ticks, 22);
  EXPECT_EQ(editor_calls, 1);
  EXPECT_EQ(cx.sh.editor_line, 2);
  EXPECT_EQ(cx.sh.editor_column, cx.sh.error_column + 2);
  EXPECT_EQ(cx.sh.continue_line, 2);
  EXPECT_EQ(cx.mem.var[3], 0);
  EXPECT_FALSE(cx.fault_active);
  EXPECT_EQ(cx.sh.modified, -1);
}

TEST_F(Faults, AFaultInTheFirstLineOpensTheEditorThere) {
  keys("x");
  cx.sh.program.set(1, "A:1E39");
  run_program(cx);
  EXPECT_EQ(cx.sh.stop_message, ru("переполнение"));
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "переполнение в строке 1 , столбец 1");
  EXPECT_EQ(editor_calls, 1);
}

TEST_F(Faults, TheReportUsesTheFaultPosition) {
  keys("x");
  cx.sh.executing_line = 12;
  cx.sh.error_column = 7;
  pc.text.locate(25, 1);
  pc.text.print("program");
  on_fault(cx, 11);
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "деление на ноль в строке 12 , столбец 7");
  // A snapshot cell holds the character in the low byte and the attribute above it: 'p' is 0x70,
  // so with attribute 0x07 the cell is 0x0770. Had the save come later, the report's first letter
  // would be here.
  EXPECT_EQ(cx.snapshot.cell[25][1], uint32_t('p') + 256u * 0x07);  // saved before the report
  EXPECT_EQ(cx.sh.stop_message, ru("деление на ноль"));
}

// The first 40 characters of the report fill row 25 exactly, up to the end of "несовместимый"; the
// rest of the message and the position are dropped. Printing on would scroll the screen, and
// "menu" would leave row 24.
TEST_F(Faults, OnANarrowScreenTheReportIsCutInsteadOfScrolling) {
  keys("x");
  pc.text.set_width(40);  // the main menu's screen
  pc.text.locate(24, 1);
  pc.text.print("menu");
  cx.sh.executing_line = 12;
  cx.sh.error_column = 7;
  on_fault(cx, 70);
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "диск защищен от записи или несовместимый");
  EXPECT_EQ(row_utf8(pc.text, 0, 24), "menu");
  EXPECT_EQ(pc.text.row(), 25);
  EXPECT_EQ(pc.text.col(), 40);
  EXPECT_EQ(editor_calls, 1);
}

TEST_F(Faults, TheHandlerStaysActiveUntilTheEditorIsLeft) {
  keys("x");
  bool active_in_editor = false;
  uint32_t saved_corner = 0;
  // The flag has to be read from inside the editor, because on_fault clears it before it returns.
  cx.services.edit_program = [&](Context& c) {
    active_in_editor = c.fault_active;
    saved_corner = c.snapshot.cell[25][1];
    return -1;
  };
  pc.text.locate(25, 1);
  pc.text.print("q");
  cx.sh.executing_line = 3;
  cx.sh.error_column = 1;
  on_fault(cx, 6);
  EXPECT_TRUE(active_in_editor);
  EXPECT_FALSE(cx.fault_active);
  EXPECT_EQ(saved_corner, uint32_t('q') + 256u * 0x07);  // the save came before the report
  EXPECT_EQ(cx.sh.continue_line, 3);
}

TEST_F(Faults, OnTheGraphicsScreenOnlyTheForegroundChanges) {
  keys("x");
  test::ScratchDir dir;  // the graphics save writes its band files beside the stem
  cx.sh.work_stem = dir.root + "/TORVA";
  cx.gfx.graphics_flag = true;
  cx.sh.executing_line = 1;
  cx.sh.error_column = 1;
  // The attribute before the report is 0x27. The report keeps background 2 and takes foreground
  // 14, which gives 0x2E.
  pc.text.set_colour(7, 2);
  on_fault(cx, 53);
  EXPECT_EQ(pc.text.cell(0, 25, 1).attr, 0x2E);
}

TEST_F(Faults, AGraphicsScreenThatCannotBeSavedStillGetsItsReport) {
  keys("x");
  cx.sh.work_stem = "/nonexistent-torva-folder/TORVA";
  cx.gfx.graphics_flag = true;
  cx.gfx.message_row = 30;
  pc.set_mode(ScreenMode::graphics);
  cx.sh.executing_line = 3;
  cx.sh.error_column = 2;
  // A fault inside the handling normally ends the session with 1. The failed screen save is the
  // exception: -100 shows that the handling went on to the report and the editor.
  EXPECT_EQ(ends([&] { on_fault(cx, 76); }), -100);
  EXPECT_EQ(cx.sh.stop_message, ru("путь не найден"));
  // The letter's CP866 code is above 127, so without the cast a signed char would be negative and
  // never equal the cell.
  EXPECT_EQ(pc.graphics.cell(30, 1).ch, uint8_t(ru("п")[0]));
  EXPECT_EQ(editor_calls, 1);
  EXPECT_FALSE(cx.fault_active);
  EXPECT_FALSE(cx.sh.temp_screen_files);
}

TEST_F(Faults, InCommandModeOnlyTheStopMessageIsSet) {
  cx.sh.command_mode = true;
  cx.sh.executing_line = 4;
  cx.sh.error_column = 2;
  on_fault(cx, 53);
  EXPECT_EQ(cx.sh.stop_message, ru("файл не найден"));
  EXPECT_FALSE(cx.fault_active);
  EXPECT_TRUE(pc.tones().empty());
  EXPECT_EQ(editor_calls, 0);
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "");
}

TEST_F(Faults, WithoutALinePositionTheMessageIsShownAndTheProgramEnds) {
  // A zero in either the line or the column is enough to count as no position.
  struct Case {
    int line, column;
  } cases[] = {{0, 5}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessFrontend f = HeadlessFrontend::from_text("x");
    Machine m(&f);
    f.attach(m);
    Context k(m);
    int edits = 0;
    k.services.edit_program = [&](Context&) { return ++edits, -1; };
    k.sh.executing_line = c.line;
    k.sh.error_column = c.column;
    int status = ends([&] { on_fault(k, 53); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(row_utf8(m.text, 0, 25), "");  // exit printed a line break: the report scrolled up
    EXPECT_EQ(row_utf8(m.text, 0, 24), "файл не найден");
    EXPECT_EQ(f.keys_left(), 0u);
    EXPECT_EQ(edits, 0);
  }
}

TEST_F(Faults, MemoryFaultsEndTheProgram) {
  for (int code : {7, 14, 15, 51}) {
    SCOPED_TRACE(code);
    HeadlessFrontend f;
    Machine m(&f);
    f.attach(m);
    Context k(m);
    int dialogs = 0;
    k.services.file_dialog = [&](Context&, int action) {
      EXPECT_EQ(action, -1);
      return ++dialogs, -1;
    };
    k.sh.modified = -1;
    k.sh.command_mode = true;  // even in command mode
    // Memory faults print at the cursor and not on row 25, hence the four blanks before the
    // message in the check below.
    m.text.locate(3, 5);
    m.text.set_colour(2, 1);
    int status = ends([&] { on_fault(k, code); });
    EXPECT_EQ(status, 0);
    std::string msg = ru(code == 51 ? "внутренняя ошибка" : "мало памяти или ошибка памяти");
    EXPECT_EQ(row_utf8(m.text, 0, 3), "    " + cp866_to_utf8(msg));
    EXPECT_EQ(m.text.cell(0, 3, 5).attr, 0x12);  // in the colours of the moment
    ASSERT_FALSE(m.tones().empty());
    EXPECT_EQ(m.tones()[0].freq, 0);  // the bell
    EXPECT_EQ(dialogs, 1);
    // The flag stays set on this way out, so a fault in the exit dialog counts as a second one and
    // ends with 1.
    EXPECT_TRUE(k.fault_active);
  }
}

TEST_F(Faults, AStringTooLongInARunEndsTheSession) {
  cx.sh.program.set(1, "$1=%CHR(1024,65)");
  for (int i = 2; i <= 7; ++i) cx.sh.program.set(i, "$1=$1 $1");
  EXPECT_EQ(ends([&] { run_program(cx); }), 0);
  EXPECT_EQ(cx.sh.executing_line, 6);  // 2048, 4096, 8192, 16384, then too long
  EXPECT_EQ(cx.mem.str[1].size(), 16384u);
}

TEST_F(Faults, AFaultWhileAFaultIsHandledEndsAtOnce) {
  cx.fault_active = true;
  EXPECT_EQ(ends([&] { on_fault(cx, 53); }), 1);
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "");
  EXPECT_TRUE(pc.tones().empty());
}

TEST_F(Faults, AFaultInsideTheHandlingEndsAtOnce) {
  keys("x");
  cx.sh.executing_line = 2;
  cx.sh.error_column = 2;
  // The return type is spelled out because the body has no return statement; it would be deduced
  // as void, which does not fit a callback returning int.
  cx.services.edit_program = [](Context&) -> int { raise_fault(57); };
  EXPECT_EQ(ends([&] { on_fault(cx, 6); }), 1);
}

TEST_F(Faults, AFaultInTheExitDialogAfterAMemoryFaultEndsAtOnce) {
  cx.sh.modified = -1;
  cx.services.file_dialog = [](Context&, int) -> int { raise_fault(61); };
  EXPECT_EQ(ends([&] { on_fault(cx, 7); }), 1);
}

TEST_F(Faults, TheSameLineFaultsAgainWhenContinued) {
  // One key for each of the two reports.
  keys("xy");
  cx.sh.program.set(1, "A:3E38");
  cx.sh.program.set(2, "B=A*A");
  run_program(cx);
  // The run resumes at the faulting line itself, with A still 3E38, so the same overflow comes
  // back and the editor opens a second time.
  continue_run(cx);
  EXPECT_EQ(cx.sh.current_line, 2);
  EXPECT_EQ(editor_calls, 2);
}

// ---- exit_program and editor_fatal ----

TEST_F(Faults, ExitOffersToSaveOnlyAChangedProgram) {
  // Only -1 means changed by the user. A positive flag is not an unsaved change, so it brings no
  // offer.
  struct Case {
    int modified, dialogs;
  } cases[] = {{-1, 1}, {0, 0}, {1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modified);
    dialog_calls = 0;
    cx.sh.modified = c.modified;
    EXPECT_EQ(ends([&] { exit_program(cx); }), 0);
    EXPECT_EQ(dialog_calls, c.dialogs);
    if (c.dialogs) {
      EXPECT_EQ(dialog_action, -1);
    }
  }
  // With no dialog installed the offer has to be skipped, since calling an empty std::function
  // throws.
  cx.services.file_dialog = nullptr;
  cx.sh.modified = -1;
  EXPECT_EQ(ends([&] { exit_program(cx); }), 0);
}

// A changed program is not given up because its save failed: the offer
// comes again until a save succeeds or the user answers with an empty name.
TEST_F(Faults, ExitOffersTheSaveAgainAfterAFailure) {
  struct Case {
    const char* name;
    std::vector<int> answers;  // what each offer returns
    bool saved;                // the last offer saved (modified flag 0)
  } cases[] = {
      {"saved at once", {-1}, true},
      {"failed twice, then saved", {0, 0, -1}, true},
      {"failed, then an empty answer", {0, -1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t calls = 0;
    cx.services.file_dialog = [&](Context& k, int action) {
      EXPECT_EQ(action, -1);
      // at() throws if the save is offered more often than the case allows, so an endless repeat
      // fails the test instead of hanging it.
      int answer = c.answers.at(calls++);
      // calls has already been advanced, so it equals the size exactly on the last offer. In the
      // third case the flag stays -1, and the exit must still go through.
      if (answer == -1 && c.saved && calls == c.answers.size()) k.sh.modified = 0;
      return answer;
    };
    cx.sh.modified = -1;
    EXPECT_EQ(ends([&] { exit_program(cx); }), 0);
    EXPECT_EQ(calls, c.answers.size());
  }
}

TEST_F(Faults, ExitLeavesTheTextScreenOnPageZero) {
  pc.text.set_active_page(2);
  pc.text.set_shown_page(1);
  pc.text.set_colour(14, 4);
  // Page 0 gets its own cursor position before page 2 is made active again. The exit must return
  // to page 0 and print its line break there, which moves the cursor from row 5, column 7 to row
  // 6, column 1.
  pc.text.set_active_page(0);
  pc.text.locate(5, 7);
  pc.text.set_active_page(2);
  EXPECT_EQ(ends([&] { exit_program(cx); }), 0);
  EXPECT_EQ(pc.text.active_page(), 0);
  EXPECT_EQ(pc.text.shown_page(), 0);
  EXPECT_EQ(pc.text.foreground(), 7);
  EXPECT_EQ(pc.text.background(), 0);
  EXPECT_EQ(pc.text.row(), 6);
  EXPECT_EQ(pc.text.col(), 1);
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/torva_faults_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  void touch(const char* name) const { std::ofstream(path / name) << "x"; }
  bool has(const char* name) const { return std::filesystem::exists(path / name); }
};

TEST_F(Faults, ExitRemovesTheTemporaryScreenFiles) {
  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag);
    TempDir dir;
    for (const char* n : {"TORVA1.tmp", "TORVA2.tmp", "TORVA3.tmp", "OTHER1.tmp", "TORVA.EXE"}) dir.touch(n);
    cx.sh.work_stem = dos_path_of_host((dir.path / "TORVA").string());
    cx.sh.temp_screen_files = flag;
    EXPECT_EQ(ends([&] { exit_program(cx); }), 0);
    // The files go only when the flag says that they were made. The two other names guard against
    // a removal that matches too much: one has another stem, the other another ending.
    for (const char* n : {"TORVA1.tmp", "TORVA2.tmp", "TORVA3.tmp"}) EXPECT_EQ(dir.has(n), !flag) << n;
    EXPECT_TRUE(dir.has("OTHER1.tmp"));
    EXPECT_TRUE(dir.has("TORVA.EXE"));
  }
}

TEST_F(Faults, EditorFatalReportsARefusalAndEnds) {
  for (int status : {0, 3}) {
    SCOPED_TRACE(status);
    HeadlessFrontend f = HeadlessFrontend::from_text("x");
    Machine m(&f);
    f.attach(m);
    Context k(m);
    EXPECT_EQ(ends([&] { editor_fatal(k, status); }), 0);
    // The message is on row 24 because the exit's line break scrolls it up from row 25.
    EXPECT_EQ(row_utf8(m.text, 0, 24), "фатальная ошибка редактора, нажмите любую клавишу для выхода");
    EXPECT_EQ(m.text.cell(0, 24, 1).attr, 0x4E);
    ASSERT_EQ(m.tones().size(), 1u);
    EXPECT_EQ(m.tones()[0].freq, 0);
    EXPECT_EQ(f.keys_left(), 0u);
  }
}

TEST_F(Faults, EditorFatalAcceptsTheNormalStatuses) {
  // No ends() here: both calls must simply return, and a SessionEnd would escape and fail the
  // test.
  editor_fatal(cx, -1);
  editor_fatal(cx, -2);
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "");
  EXPECT_TRUE(pc.tones().empty());
}

TEST_F(Faults, AnEditorThatRefusesEndsTheProgramThroughEditAtCursor) {
  keys("x");
  cx.services.edit_program = [](Context&) { return 0; };
  EXPECT_EQ(ends([&] { edit_at_cursor(cx); }), 0);
  EXPECT_EQ(cx.sh.editor_status, 0);
}

}  // namespace
}  // namespace torva
