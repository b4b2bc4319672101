// Running, continuing and tracing programs, and command mode, driven by key
// scripts as a user would.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "lang/errors.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "screen_rows.h"
#include "shell/error_display.h"
#include "shell/run_control.h"
#include "shell/session_exit.h"

namespace torva {
namespace {

using test::row_utf8;

struct Run : ::testing::Test {
  HeadlessFrontend fe;
  Machine pc{&fe};
  Context cx{pc};
  struct EditorCall {
    int line, column, continue_line;
  };
  std::vector<EditorCall> editor_calls;
  std::vector<int> editor_answers;  // status returned by each call; -1 when used up
  int editor_continue_line = 0;     // written back with status -2

  // Assigning over fe keeps its address, so the pointer given to pc stays valid; the replaced
  // frontend is then attached again. Call it before the run, as it drops whatever was left of the
  // earlier script.
  void keys(std::string_view script) {
    fe = HeadlessFrontend::from_text(script);
    fe.attach(pc);
  }
  void program(std::initializer_list<const char*> lines) {
    int n = 1;
    for (const char* l : lines) cx.sh.program.set(n++, ru(l));
  }
  Run() {
    fe.attach(pc);
    cx.services.show_error = show_error_report;
    // The call is recorded before the answer is looked up, so call n reads editor_answers[n-1] and
    // any call past the list gets -1. Only -2 writes a continue line, which is how a test plays a
    // user choosing where to go on.
    cx.services.edit_program = [this](Context& c) {
      editor_calls.push_back({c.sh.editor_line, c.sh.editor_column, c.sh.continue_line});
      int status = -1;
      if (editor_calls.size() <= editor_answers.size()) status = editor_answers[editor_calls.size() - 1];
      if (status == -2) c.sh.continue_line = editor_continue_line;
      return status;
    };
  }
  // Letters map to slots 1 to 26: 'A' is 65, so 65-64 gives 1, and 'Z' gives 26. Only capital
  // letters are valid here.
  float& var(char c) { return cx.mem.var[size_t(c - 64)]; }
  size_t tones_of(int freq) {
    size_t n = 0;
    for (const ToneRecord& t : pc.tones()) n += t.freq == freq;
    return n;
  }
};

TEST_F(Run, AnEmptyProgramVisitsEverySlotQuietly) {
  program({"", "   "});
  run_program(cx);
  EXPECT_EQ(cx.sh.current_line, 0);
  // Reaching 1000 shows that the run walks through every slot, not just the two that were set;
  // current_line 0 marks a run that has finished.
  EXPECT_EQ(cx.sh.executing_line, 1000);
  EXPECT_TRUE(pc.tones().empty());
  EXPECT_EQ(row_utf8(pc.text, 0, 1), "");
  EXPECT_EQ(cx.sh.program[2], "   ");  // blank lines stay as stored
}

TEST_F(Run, AnErrorInLineThreeIsReportedOnTheBottomRow) {
  keys("<Esc>");
  program({"B=1", "C=2", "A=1/0", "D=4"});
  run_program(cx);
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "деление на ноль в строке 3 , столбец 6");
  // The report text is 38 characters long, so this also checks the attribute of one cell past its
  // end.
  for (int c = 1; c <= 39; ++c) EXPECT_EQ(pc.text.cell(0, 25, c).attr, 0x4E) << c;
  EXPECT_EQ(cx.sh.current_line, 3);
  EXPECT_EQ(cx.sh.stop_message, ru("деление на ноль"));
  EXPECT_EQ(var('B'), 1);
  EXPECT_EQ(var('C'), 2);
  EXPECT_EQ(var('D'), 0);
  ASSERT_EQ(editor_calls.size(), 1u);
  EXPECT_EQ(editor_calls[0].line, 3);
  EXPECT_EQ(editor_calls[0].column, 6);
  EXPECT_EQ(editor_calls[0].continue_line, 3);
  EXPECT_EQ(cx.sh.modified, -1);
  EXPECT_EQ(fe.keys_left(), 0u);
}

// A=1/0 alone fails at column 6; the three leading blanks move that to 9, so the column can be
// used directly as a cursor position in the stored line.
TEST_F(Run, TheReportedColumnCountsTheIndentOfTheStoredLine) {
  keys("x");
  program({"   A=1/0   "});
  run_program(cx);
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "деление на ноль в строке 1 , столбец 9");
  EXPECT_EQ(cx.sh.program[1], ru("   A=1/0   "));
}

TEST_F(Run, AStoppedLineRunsAgainWhenContinued) {
  keys("xy");
  program({"A=A+1", "stop", "B=5"});
  pc.text.print("out");
  run_program(cx);
  EXPECT_EQ(cx.sh.current_line, 2);
  EXPECT_EQ(cx.sh.stop_message, ru("работа программы прервана"));
  EXPECT_EQ(row_utf8(pc.text, 0, 25), "работа программы прервана в строке 2 , столбец 1");
  pc.text.clear();  // the menu takes the screen meanwhile
  continue_run(cx);
  EXPECT_EQ(row_utf8(pc.text, 0, 1), "out");  // the output screen came back
  EXPECT_EQ(cx.sh.current_line, 2);
  EXPECT_EQ(var('A'), 1);
  EXPECT_EQ(var('B'), 0);
  EXPECT_EQ(editor_calls.size(), 2u);
  EXPECT_EQ(fe.keys_left(), 0u);
}

TEST_F(Run, TheEditorCanChooseWhereTheRunContinues) {
  keys("x");
  program({"A=A+1", "A=A+1", "A=A+1", "A=A+1", "A=A+1", "A=A+1", "B=1/0", "C=1", "D=1"});
  editor_answers = {-2};
  editor_continue_line = 9;
  run_program(cx);
  EXPECT_EQ(cx.sh.current_line, 7);
  EXPECT_EQ(cx.sh.editor_status, -2);
  continue_run(cx);
  EXPECT_EQ(cx.sh.editor_status, 0);
  EXPECT_EQ(cx.sh.current_line, 0);
  EXPECT_EQ(var('A'), 6);
  EXPECT_EQ(var('C'), 0);
  EXPECT_EQ(var('D'), 1);
}

TEST_F(Run, ContinuingAFinishedRunStartsOverFromLineOne) {
  program({"A=A+1"});
  var('Z') = 9;
  run_program(cx);
  EXPECT_EQ(var('A'), 1);
  // Z was set before the run and is zero after it: run_program clears the variables itself.
  EXPECT_EQ(var('Z'), 0);
  var('A') = 40;
  continue_run(cx);
  // Without the reset this would be 41.
  EXPECT_EQ(var('A'), 1);  // reset, then line 1 again
  EXPECT_EQ(cx.sh.current_line, 0);
}

TEST_F(Run, AJumpLoopRunsUntilTheInterruptKey) {
  // Each k answers one wait, so three rounds pass; the interrupt then ends the run before a fourth
  // addition, and x answers the report.
  keys("kkk<Now><Ctrl+Bksp>x");
  program({"@L", "A=A+1", "wait", "goto @L"});
  run_program(cx);
  EXPECT_EQ(var('A'), 3);
  EXPECT_EQ(cx.sh.current_line, 3);
  EXPECT_EQ(cx.sh.stop_message, ru("работа программы прервана"));
  // rfind with position 0 matches only at the start of the row, so this checks the message and the
  // line and leaves the column open.
  EXPECT_EQ(row_utf8(pc.text, 0, 25).rfind("работа программы прервана в строке 3 ,", 0), 0u);
}

TEST_F(Run, ATypedAheadInterruptStopsAtTheFirstLetterLine) {
  keys("<Now><Ctrl+Bksp>x");
  program({"! comment", "@label", "$1='s'", "A=A+1", "B=1"});
  run_program(cx);
  EXPECT_EQ(cx.sh.current_line, 4);
  EXPECT_EQ(var('A'), 1);
  EXPECT_EQ(var('B'), 0);
  EXPECT_EQ(cx.mem.str[1], "s");
}

// ---- trace ----

TEST_F(Run, ATracedEmptyProgramBeepsAndWaitsAtEverySlot) {
  std::string script;
  // One F8 for each of the 1000 slots; a slot that didn't wait would leave keys over, which the
  // last check would show.
  for (int i = 0; i < 1000; ++i) script += "<F8>";
  keys(script);
  cx.sh.trace = true;
  run_program(cx);
  EXPECT_EQ(cx.sh.current_line, 0);
  EXPECT_EQ(tones_of(1111), 1000u);
  // The same total as the count at 1111, so no other tone sounded during the run.
  EXPECT_EQ(pc.tones().size(), 1000u);
  EXPECT_EQ(fe.keys_left(), 0u);
}

// The trace stops before comments, labels and blank slots too, and each
// slot it reaches becomes the executing line.
TEST_F(Run, TraceStopsBeforeEverySlotOfAnyKind) {
  keys("<F8><F8><F8><F10>");
  program({"! note", "@L", "   ", "A=A+1"});
  cx.sh.trace = true;
  run_program(cx);
  EXPECT_EQ(tones_of(1111), 4u);
  EXPECT_EQ(var('A'), 0);
  EXPECT_EQ(cx.sh.executing_line, 3);
  EXPECT_EQ(cx.sh.current_line, 0);
  EXPECT_EQ(fe.keys_left(), 0u);
}

TEST_F(Run, TraceKeys) {
  struct Case {
    const char* name;
    const char* keys;
    float a, b, c;
    size_t trace_tones;
    bool trace_after;
  } cases[] = {
      {"F8 executes, other keys wait, Alt+F7 leaves the trace", "<F8>q<F1><Enter><F8><Alt+F7>", 1, 1, 1, 3,
       false},
      {"F10 ends the run", "<F8><F10>", 1, 0, 0, 2, true},
      {"F7 starts again from line 1", "<F8><F8><F7><F8><F10>", 1, 0, 0, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessFrontend f = HeadlessFrontend::from_text(c.keys);
    Machine m(&f);
    f.attach(m);
    Context k(m);
    k.sh.program.set(1, "A=A+1");
    k.sh.program.set(2, "B=B+1");
    k.sh.program.set(3, "C=C+1");
    k.sh.trace = true;
    run_program(k);
    EXPECT_EQ(k.sh.current_line, 0);
    EXPECT_EQ(k.mem.var[1], c.a);
    EXPECT_EQ(k.mem.var[2], c.b);
    EXPECT_EQ(k.mem.var[3], c.c);
    size_t n = 0;
    for (const ToneRecord& t : m.tones()) n += t.freq == 1111 && t.ticks == 1;
    EXPECT_EQ(n, c.trace_tones);
    EXPECT_EQ(k.sh.trace, c.trace_after);
    EXPECT_EQ(f.keys_left(), 0u);
  }
}

// Ctrl+C and Ctrl+Backspace at the trace's wait stop the run before the line,
// as at any other wait of a run: the report names the line, which stays
// the one a continue starts from.
TEST_F(Run, TheStopKeysAtTheTraceWaitStopTheRun) {
  for (const char* stop : {"<Ctrl+Bksp>", "<Ctrl+C>"}) {
    SCOPED_TRACE(stop);
    HeadlessFrontend f = HeadlessFrontend::from_text(std::string("<F8>") + stop + "x");
    Machine m(&f);
    f.attach(m);
    Context k(m);
    k.services.show_error = show_error_report;
    k.services.edit_program = [](Context&) { return -1; };
    k.sh.program.set(1, "A=A+1");
    k.sh.program.set(2, "B=B+1");
    k.sh.trace = true;
    run_program(k);
    EXPECT_EQ(k.mem.var[1], 1);
    EXPECT_EQ(k.mem.var[2], 0);
    EXPECT_EQ(k.sh.current_line, 2);
    EXPECT_EQ(k.sh.stop_message, ru("работа программы прервана"));
    EXPECT_EQ(row_utf8(m.text, 0, 25).rfind("работа программы прервана в строке 2 ,", 0), 0u);
    EXPECT_EQ(f.keys_left(), 0u);
  }
}

TEST_F(Run, TraceKeysPendingBeforeTheToneAreDiscarded) {
  keys("<F8><Now><F10><F8><F10>");
  program({"$1='no poll here'", "B=1", "C=1"});
  cx.sh.trace = true;
  run_program(cx);
  // The F10 typed ahead during line 1 is flushed; the next F8 runs line 2.
  EXPECT_EQ(var('B'), 1);
  EXPECT_EQ(var('C'), 0);
}

TEST_F(Run, F5InTraceOpensTheEditorAtTheLineAndKeepsTheOutput) {
  keys("<F8><F5><F8><F10>");
  program({"A=A+1", "B=B+1", "C=C+1"});
  // This editor overwrites the screen, so the later checks of row 1 and of the cursor at 5,10
  // prove that the trace saved the output and put it back.
  cx.services.edit_program = [this](Context& c) {
    editor_calls.push_back({c.sh.editor_line, c.sh.editor_column, c.sh.continue_line});
    c.pc.text.clear();
    c.pc.text.print("editor");
    return -1;
  };
  pc.text.print("program output");
  pc.text.locate(5, 10);
  cx.sh.trace = true;
  run_program(cx);
  ASSERT_EQ(editor_calls.size(), 1u);
  EXPECT_EQ(editor_calls[0].line, 2);
  EXPECT_EQ(editor_calls[0].column, 1);
  EXPECT_EQ(editor_calls[0].continue_line, 2);
  EXPECT_EQ(row_utf8(pc.text, 0, 1), "program output");
  EXPECT_EQ(pc.text.row(), 5);
  EXPECT_EQ(pc.text.col(), 10);
  EXPECT_EQ(var('B'), 1);
  EXPECT_EQ(var('C'), 0);
  EXPECT_EQ(cx.sh.modified, -1);
}

TEST_F(Run, F8AfterTheEditorChoseALineExecutesThatLine) {
  keys("<F8><F5><F8><F10>");
  program({"A=A+1", "B=B+1", "C=C+1"});
  editor_answers = {-2};
  editor_continue_line = 3;
  cx.sh.trace = true;
  run_program(cx);
  EXPECT_EQ(var('A'), 1);
  EXPECT_EQ(var('B'), 0);
  EXPECT_EQ(var('C'), 1);
  EXPECT_EQ(cx.sh.editor_status, 0);
}

TEST_F(Run, F9InTraceOpensCommandModeAndComesBack) {
  keys("<F8><F9>B=7<Enter><Enter><F8><F10>");
  program({"A=A+1", "B=B+1"});
  pc.text.print("program output");
  cx.sh.trace = true;
  run_program(cx);
  EXPECT_EQ(var('B'), 8);
  EXPECT_EQ(pc.text.shown_page(), 0);
  EXPECT_EQ(pc.text.active_page(), 0);
  EXPECT_EQ(row_utf8(pc.text, 0, 1), "program output");
  EXPECT_EQ(row_utf8(pc.text, 2, 1), ":B=7");
  EXPECT_FALSE(cx.sh.command_mode);
}

TEST_F(Run, F10InTraceLeavesTheNextContinueToStartOver) {
  keys("<F8><F10><F8><F8><F10>");
  program({"A=A+1", "B=B+1"});
  cx.sh.trace = true;
  run_program(cx);
  EXPECT_EQ(cx.sh.current_line, 0);
  // Set between the runs to tell a restart from a resume: A ends at 1, not 51, so the values were
  // reset. B reaches 1 through the second F8.
  var('A') = 50;
  continue_run(cx);  // from line 1 again, still traced
  EXPECT_EQ(var('A'), 1);
  EXPECT_EQ(var('B'), 1);
}

// ---- command mode ----

TEST_F(Run, CommandModeKeepsValuesUntilTheNextRun) {
  keys("A=5<Enter><Enter>");
  command_mode(cx);
  EXPECT_EQ(var('A'), 5);
  EXPECT_FALSE(cx.sh.command_mode);
  EXPECT_EQ(pc.text.shown_page(), 0);
  EXPECT_EQ(pc.text.active_page(), 0);
  EXPECT_EQ(row_utf8(pc.text, 2, 1), ":A=5");
  EXPECT_EQ(row_utf8(pc.text, 2, 2), ":");
  run_program(cx);
  // Even with no program lines, starting a run clears what command mode left in A.
  EXPECT_EQ(var('A'), 0);
}

TEST_F(Run, CommandModePrintsErrorsWithoutAReport) {
  keys("A=1/0<Enter>B=2<Enter><Enter>");
  // An arbitrary mark: typed commands, failing ones included, must not disturb which program line
  // counts as executing.
  cx.sh.executing_line = 17;
  command_mode(cx);
  EXPECT_EQ(row_utf8(pc.text, 2, 1), ":A=1/0");
  EXPECT_EQ(row_utf8(pc.text, 2, 2), "деление на ноль");
  EXPECT_EQ(row_utf8(pc.text, 2, 3), ":B=2");
  EXPECT_TRUE(pc.tones().empty());
  EXPECT_TRUE(editor_calls.empty());
  EXPECT_EQ(var('B'), 2);
  EXPECT_EQ(cx.sh.executing_line, 17);
}

TEST_F(Run, AFaultInCommandModeEndsTheCommandAtTheFailingStep) {
  // The ? stands for the element's number, so element 1 gets 1E38*1*1, while element 2 would need
  // 1E38*2*2 = 4E38, above the float limit of about 3.4E38.
  keys("A:1E38<Enter>X[]=A*?*?<Enter>C=7<Enter><Enter>");
  cx.mem.a1.length = 3;
  cx.mem.a1.members = 1;
  // X is the 24th letter, so slot 24 points it at the array's only member. The array is built by
  // hand with -1 in each element, so that an element the command never wrote can be recognised.
  cx.mem.a1.slot[24] = 1;
  cx.mem.a1.block.assign(3, -1.0f);
  command_mode(cx);
  EXPECT_EQ(row_utf8(pc.text, 2, 2), ":X[]=A*?*?");
  EXPECT_EQ(row_utf8(pc.text, 2, 3), "переполнение");
  EXPECT_EQ(row_utf8(pc.text, 2, 4), ":C=7");
  EXPECT_FLOAT_EQ(cx.mem.a1.block[0], 1e38f);  // the element before the fault stays
  EXPECT_EQ(cx.mem.a1.block[1], -1.0f);
  EXPECT_EQ(var('C'), 7);
  // A fault left active would outlive its command; here the prompt returns and C=7 runs normally.
  EXPECT_FALSE(cx.fault_active);
  EXPECT_TRUE(pc.tones().empty());
}

TEST_F(Run, CommandModeStartsOnAFreshRow) {
  keys("<Enter>");
  pc.text.set_active_page(2);
  pc.text.locate(4, 30);
  command_mode(cx);
  EXPECT_EQ(row_utf8(pc.text, 2, 5), ":");
}

// The prompt moves to column 1 of the next row only from inside a row that
// is not the last; on row 25 it stays where the cursor is.
TEST(CommandModePrompt, PlacedFromTheCursorOfPageTwo) {
  // The expected rows are read after the empty line's Enter. From 24,80 the prompt goes to row 25
  // and that Enter scrolls the page, so the x's end in row 23 and the prompt in row 24.
  struct Case {
    int row, col;  // cursor of page 2 before command mode
    int r1;
    std::string text1;
    int r2;
    std::string text2;
  } cases[] = {
      {4, 30, 4, std::string(29, 'x'), 5, ":"},
      {4, 1, 4, ":", 5, ""},
      {1, 2, 1, "x", 2, ":"},
      {24, 80, 23, std::string(79, 'x'), 24, ":"},       // to row 25, then Enter scrolls
      {25, 30, 24, std::string(29, 'x') + ":", 25, ""},  // stays on the last row
      {25, 1, 24, ":", 25, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    HeadlessFrontend f = HeadlessFrontend::from_text("<Enter>");
    Machine m(&f);
    f.attach(m);
    Context k(m);
    m.text.set_active_page(2);
    m.text.locate(c.row, 1);
    // Printing col-1 characters brings the cursor to the wanted column and leaves text that shows
    // how far the page scrolled.
    m.text.print(std::string(size_t(c.col - 1), 'x'));
    ASSERT_EQ(m.text.row(), c.row);
    ASSERT_EQ(m.text.col(), c.col);
    command_mode(k);
    EXPECT_EQ(row_utf8(m.text, 2, c.r1), c.text1);
    EXPECT_EQ(row_utf8(m.text, 2, c.r2), c.text2);
    EXPECT_EQ(f.keys_left(), 0u);
  }
}

TEST_F(Run, CommandModeCanMoveTheRun) {
  keys("goto 3<Enter><Enter>");
  command_mode(cx);
  // A goto typed in command mode changes the run's own position, and leaves it one below the line
  // named.
  EXPECT_EQ(cx.sh.current_line, 2);
}

// ---- the run state ----

TEST_F(Run, ResetRunStateClearsTheRunValuesOnly) {
  // Every field gets a value different from the one expected after the reset, since a field
  // already at its default would pass even if the reset missed it.
  Shared& sh = cx.sh;
  Graphics& g = cx.gfx;
  g.message_row = 30;
  g.background_colour = 5;
  g.drawing_colour = 2;
  g.origin = 0;
  g.cur_x = 3;
  g.cur_y = 4;
  g.text_flag = false;
  g.graphics_flag = true;
  g.palette[3] = 77;
  sh.angle_mode = 1;
  sh.continue_line = 8;
  sh.editor_line = 5;
  sh.editor_column = 6;
  sh.division_mode = 0;
  sh.stop_message = "x";
  sh.last_key = 13;
  sh.trace = true;
  sh.current_line = 44;
  sh.modified = -1;
  sh.memory_budget = 1234;
  sh.program.set(1, "A=1");
  // Slot 0 is filled along with 1 to 9 because the reset must clear only the nine and leave slot 0
  // alone.
  for (int i = 0; i <= 9; ++i) cx.mem.str[size_t(i)] = "s";
  cx.mem.var.fill(3);
  cx.mem.text_capacity = cx.mem.text_count = 2;
  cx.mem.text_table.assign(2, std::string(75, ' '));
  cx.mem.a1.length = 2;
  cx.mem.a1.members = 1;
  cx.mem.a1.slot[1] = 1;
  cx.mem.a1.block.assign(2, 0);
  // The counts, slots and blocks are set to agree with each other: a 2 by 2 array with one member
  // needs 4 elements.
  cx.mem.a2.rows = cx.mem.a2.cols = 2;
  cx.mem.a2.members = 1;
  cx.mem.a2.slot[2] = 1;
  cx.mem.a2.block.assign(4, 0);

  reset_run_state(cx);

  EXPECT_EQ(g.message_row, 25);
  EXPECT_EQ(g.background_colour, 0);
  EXPECT_EQ(g.drawing_colour, 7);
  EXPECT_EQ(g.origin, 479);
  EXPECT_EQ(g.cur_x, 0);
  EXPECT_EQ(g.cur_y, 0);
  EXPECT_EQ(sh.angle_mode, 0);
  EXPECT_EQ(sh.continue_line, 0);
  EXPECT_EQ(sh.editor_line, 1);
  EXPECT_EQ(sh.editor_column, 1);
  EXPECT_EQ(sh.division_mode, -1);
  EXPECT_EQ(sh.stop_message, "");
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(cx.mem.str[size_t(i)], "") << i;
  for (int i = 1; i <= 26; ++i) EXPECT_EQ(cx.mem.var[size_t(i)], 0) << i;
  EXPECT_EQ(cx.mem.text_capacity, 0);
  EXPECT_EQ(cx.mem.text_count, 0);
  EXPECT_EQ(cx.mem.a1.length, 0);
  EXPECT_EQ(cx.mem.a1.slot[1], 0);
  EXPECT_EQ(cx.mem.a2.rows, 0);
  EXPECT_EQ(cx.mem.a2.slot[2], 0);
  // Left alone:
  EXPECT_EQ(cx.mem.str[0], "s");
  EXPECT_EQ(sh.program[1], "A=1");
  EXPECT_TRUE(g.graphics_flag);
  EXPECT_FALSE(g.text_flag);
  EXPECT_EQ(g.palette[3], 77u);
  EXPECT_EQ(sh.last_key, 13);
  EXPECT_TRUE(sh.trace);
  EXPECT_EQ(sh.current_line, 44);
  EXPECT_EQ(sh.modified, -1);
  EXPECT_EQ(sh.memory_budget, 1234);
}

TEST_F(Run, EditAtCursorKeepsTheEditorStatusAndMarksTheProgramChanged) {
  editor_answers = {-2};
  edit_at_cursor(cx);
  EXPECT_EQ(cx.sh.editor_status, -2);
  EXPECT_EQ(cx.sh.modified, -1);
  // With no editor service the call must still return, giving status -1, and the program is marked
  // changed all the same.
  cx.services.edit_program = nullptr;
  cx.sh.modified = 0;
  edit_at_cursor(cx);
  EXPECT_EQ(cx.sh.editor_status, -1);
  EXPECT_EQ(cx.sh.modified, -1);
}

}  // namespace
}  // namespace torva

namespace torva {
namespace {

// A failing line reaches the run control as one LineError value, whichever
// way the line ran, and its effects stop at the error: a service other
// than the shell's report (a grader's) sees the same number, column and
// message that the report would show, and nothing runs after it.
TEST_F(Run, AFailingLineHandsItsErrorAsOneValue) {
  // Columns count from 1 in the stored line, and where they point depends on the error: B=A/0
  // reports 6, just past its end; the jump to 7000 reports 17, its last digit; the missing label
  // reports 6, the last letter of goto after two blanks.
  struct Case {
    std::vector<const char*> lines;
    int number, column;
    int line;  // the executing line at the error
  } cases[] = {
      {{"A=1", "B=A/0", "C=5"}, err::division_by_zero, 6, 2},
      {{"esli A << 1; 7000", "C=5"}, err::bad_line_number, 17, 1},
      {{"  goto @X", "C=5"}, err::no_such_label, 6, 1},
      {{"A=1", "stop", "C=5"}, err::interrupted, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    // A new context for each case, so no variable, program line or stop message carries over; the
    // machine is shared.
    Context k(pc);
    for (size_t i = 0; i < c.lines.size(); ++i) k.sh.program.set(int(i) + 1, c.lines[i]);
    std::vector<LineError> seen;
    // Takes the place of the report, so no key is needed to go on. The executing line is checked
    // inside the call, while the error is being handed over.
    k.services.show_error = [&](Context& kx, const LineError& e) {
      seen.push_back(e);
      EXPECT_EQ(kx.sh.executing_line, c.line);
    };
    run_program(k);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].number, c.number);
    EXPECT_EQ(seen[0].column, c.column);
    EXPECT_EQ(seen[0].message, error_text(c.number));
    // The shell keeps the same text the service was given, so the two can't disagree about why the
    // run stopped.
    EXPECT_EQ(k.sh.stop_message, seen[0].message);
    EXPECT_EQ(k.mem.var[3], 0.0f);  // C: the run stopped at the failing line
  }
}

}  // namespace
}  // namespace torva
