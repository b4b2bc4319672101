#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "command_fixture.h"
#include "pc/fault.h"
#include "shell/run_control.h"
#include "shell/session_exit.h"

namespace torva {
namespace {

using test::CommandBench;

constexpr int kAt = 10;           // the line that runs the command
constexpr int kNoJump = kAt + 1;  // without a jump the run goes on with the next line
constexpr double kTick = 1.0 / Machine::kTicksPerSecond;

// A program with labels; the command runs as line 10.
void load_labels(CommandBench& b) {
  auto& p = b.cx.sh.program;
  p.set(5, "@L");
  p.set(7, "  @loop");
  p.set(20, "@A");
  p.set(30, "  @a");
  p.set(40, "@B ");  // a trailing blank: never matches
  b.cx.sh.current_line = kAt;
}

// Runs the line; returns the next line the run loop would execute.
int next_line(CommandBench& b, const std::string& line) {
  b.cx.sh.current_line = kAt;
  b.run(line);
  return b.cx.sh.current_line + 1;
}

struct JumpCase {
  const char* line;
  int next;  // the next line run
  int error, column;
};

void check_jumps(std::initializer_list<JumpCase> cases, void (*setup)(CommandBench&)) {
  for (const JumpCase& c : cases) {
    CommandBench b;
    load_labels(b);
    setup(b);
    int next = next_line(b, c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    if (c.error != 0) {
      EXPECT_TRUE(b.failed()) << c.line;
      EXPECT_EQ(b.column(), c.column) << c.line;
      EXPECT_EQ(b.cx.sh.current_line, kAt) << c.line << ": a failed jump moves nothing";
    } else {
      EXPECT_FALSE(b.failed()) << c.line;
      EXPECT_EQ(next, c.next) << c.line;
    }
  }
}

TEST(GotoCommand, LineNumbersLabelsAndOffsets) {
  check_jumps(
      {
          {"goto", 0, 11, 5},
          {"goto\\", 0, 11, 5},
          {"goto ", 0, 11, 5},
          {"goto 0", 0, 12, 6},
          {"goto 1", 1, 0, 0},
          {"goto 1000", 1000, 0, 0},
          {"goto 1001", 0, 12, 9},
          {"goto 999.5", 1000, 0, 0},
          {"goto 2.5", 2, 0, 0},  // halves go to the even neighbour
          {"goto 3.5", 4, 0, 0},
          {"goto 20", 20, 0, 0},
          {"goto 2*5+A", 13, 0, 0},
          {"goto 1\\", 11, 0, 0},
          {"goto -2\\", 8, 0, 0},
          {"goto -9\\", 1, 0, 0},
          {"goto -10\\", 0, 12, 8},
          {"goto 990\\", 1000, 0, 0},
          {"goto 991\\", 0, 12, 8},
          {"goto 2+a", 0, 3, 8},
          {"goto @L", 6, 0, 0},
          {"goto @l", 6, 0, 0},
          {"goto @LOOP", 8, 0, 0},
          {"goto @loop\\", 8, 0, 0},  // the offset does not apply to labels
          {"goto @A", 0, 27, 6},      // "@A" and "  @a"
          {"goto @C", 0, 24, 6},
          {"goto @B", 0, 24, 6},
          {"goto @", 0, 24, 6},
          {"goto \\", 0, 11, 5},  // five characters once the backslash is gone
          // Far outside the program: still error 12, whatever the offset.
          {"goto -1000000000000000000000000000000", 0, 12, 37},
          {"goto 1000000000000000000000000000000\\", 0, 12, 36},
          {"goto 0-1000000000000000000000000000000\\", 0, 12, 38},
      },
      [](CommandBench& b) { b.cx.mem.var[1] = 3; });
}

// The program store changes in the editor (also in the middle of a run,
// from a trace step or an error report); label jumps must see the change.
TEST(GotoCommand, LabelSearchSeesProgramChanges) {
  CommandBench b;
  load_labels(b);
  EXPECT_EQ(next_line(b, "goto @L"), 6);
  auto edit = [&](std::function<void(Shared&)> change) {
    b.cx.services.edit_program = [change](Context& cx) {
      change(cx.sh);
      return -1;
    };
    edit_at_cursor(b.cx);
  };
  edit([](Shared& sh) {
    sh.program.set(5, "");
    sh.program.set(300, "@l");
  });
  EXPECT_EQ(next_line(b, "goto @L"), 301);
  edit([](Shared& sh) { sh.program.set(301, "@L"); });
  next_line(b, "goto @L");
  EXPECT_EQ(b.error(), 27);
}

// A run sees the store as it is when the run starts or continues.
TEST(GotoCommand, EveryRunAndContinueSeesTheStoreAsItIs) {
  CommandBench b("xy");
  b.cx.sh.command_mode = false;
  b.cx.sh.program.set(1, "goto @E");
  b.cx.sh.program.set(2, "@E");
  b.cx.sh.program.set(3, "stop");
  run_program(b.cx);
  EXPECT_EQ(b.cx.sh.current_line, 3);  // stopped after the jump
  b.cx.sh.program.set(2, "");
  b.cx.sh.program.set(10, "@E");
  b.cx.sh.program.set(11, "stop");
  b.cx.sh.current_line = 1;
  continue_run(b.cx);
  EXPECT_EQ(b.cx.sh.current_line, 11);  // the label moved: so did the jump
}

TEST(GotoCommand, OnlyAsciiLettersOfLabelsIgnoreCase) {
  struct Case {
    const char* line;  // UTF-8
    int next;          // 0: no such label
  } cases[] = {
      {"goto @метка", 51},   {"goto @МЕТКА", 0},    {"goto @Метка", 0},
      {"goto @метка1b", 61}, {"goto @метка1B", 61},
  };
  for (const Case& c : cases) {
    CommandBench b;
    load_labels(b);
    b.cx.sh.program.set(50, ru("@метка"));
    b.cx.sh.program.set(60, ru("   @метка1B"));
    int next = next_line(b, ru(c.line));
    if (c.next == 0) {
      EXPECT_EQ(b.error(), 24) << c.line;
      EXPECT_EQ(b.column(), 6) << c.line;
    } else {
      EXPECT_FALSE(b.failed()) << c.line;
      EXPECT_EQ(next, c.next) << c.line;
    }
  }
}

TEST(EsliCommand, NumericAndIntervalConditions) {
  auto setup = [](CommandBench& b) { b.cx.mem.var['N' - 64] = 10; };
  struct Row {
    const char* line;
    float a;
    int next;
  } rows[] = {
      {"esli A == {1,5} @L", 1, 6},
      {"esli A == {1,5} @L", 3, 6},
      {"esli A == {1,5} @L", 5, 6},
      {"esli A == {1,5} @L", 0, kNoJump},
      {"esli A == {1,5} @L", 5.5f, kNoJump},
      {"esli A == }1,5{ @L", 3, 6},
      {"esli A == }1,5{ @L", 1, kNoJump},
      {"esli A == }1,5{ @L", 5, kNoJump},
      {"esli A |= }1,5{ @L", 1, 6},
      {"esli A |= }1,5{ @L", 3, kNoJump},
      {"esli A |= {1,5} @L", 0, 6},
      {"esli A |= {1,5} @L", 5, kNoJump},
      {"esli A << 5; @L", 4, 6},
      {"esli A << 5; @L", 5, kNoJump},
      {"esli A <= 5; @L", 5, 6},
      {"esli A <= 5; @L", 6, kNoJump},
      {"esli A >> 5; @L", 6, 6},
      {"esli A >> 5; @L", 5, kNoJump},
      {"esli A >= 5; @L", 5, 6},
      {"esli A >= 5; @L", 4, kNoJump},
      {"esli A == 5; @L", 5, 6},
      {"esli A == 5; @L", 4, kNoJump},
      {"esli A |= 5; @L", 4, 6},
      {"esli A |= 5; @L", 5, kNoJump},
      {"esli A+1 << N; @L", 8, 6},
      {"esli A+1 << N; @L", 9, kNoJump},
      {"esli A == 5; 20", 5, 20},
      {"esli A == 5; 3\\", 5, 13},
      {"esli A == {1,5} 3\\", 2, 13},
      {"esli A == {1,5} @L\\", 2, 6},
      {"esli A == {-1,A*2} @L", 2, 6},
      {"esli A <<x5; @L", 4, 6},    // the column after the operator is not examined
      {"esli  == 0; @L", 4, 6},     // an empty operand is left to the evaluator: 0
      {"esli A == {,5} @L", 0, 6},  // so is an empty bound
      {"esli A == {1,5} 30", 5, 30},
      {"esli A == }1,5{ 30", 5, kNoJump},
      {"esli A == 5; 1000", 5, 1000},
  };
  for (const Row& r : rows) {
    CommandBench b;
    load_labels(b);
    setup(b);
    b.cx.mem.var[1] = r.a;
    int next = next_line(b, r.line);
    EXPECT_FALSE(b.failed()) << r.line << " A=" << r.a << " error " << b.error();
    EXPECT_EQ(next, r.next) << r.line << " A=" << r.a;
  }
}

TEST(EsliCommand, StringConditions) {
  struct Row {
    const char* line;
    bool jumps;
  } rows[] = {
      {"esli $1==$1 @L", true},      {"esli $1<<$2 @L", true},   {"esli $2<<$1 @L", false},
      {"esli $1<<'ABCD' @L", true},  {"esli $1>>'AB' @L", true}, {"esli $1=='abc' @L", false},
      {"esli $3=='' @L", true},      {"esli $1|='' @L", true},   {"esli $1==$0 @L", false},
      {"esli $6==$0 @L", true},      {"esli $4>>$5 @L", true},   {"esli $1<='ABC' @L", true},
      {"esli $1>='ABD' @L", false},  {"esli $1|=$2 @L", true},   {"esli $1==$2 @L", false},
      {"esli $1=='AB C' @L", false},
  };
  for (const Row& r : rows) {
    CommandBench b;
    load_labels(b);
    b.cx.mem.str[0] = "X";
    b.cx.mem.str[1] = "ABC";
    b.cx.mem.str[2] = "ABD";
    b.cx.mem.str[4] = ru("Я");  // CP866 159: above every ASCII letter
    b.cx.mem.str[5] = "a";
    b.cx.mem.str[6] = "X";
    int next = next_line(b, r.line);
    EXPECT_FALSE(b.failed()) << r.line;
    EXPECT_EQ(next, r.jumps ? 6 : kNoJump) << r.line;
  }
}

TEST(EsliCommand, Faults) {
  check_jumps(
      {
          {"esli AB", 0, 11, 5},
          {"esli A<5;@L", 0, 11, 12},        // no blank after the first operand
          {"esli A == {1,5}@L", 0, 11, 18},  // no blank after the bracket
          {"esli A == {1,5 @L", 0, 11, 18},
          {"esli A == {1;5} @L", 0, 11, 19},  // no comma
          {"esli A == }1,5} @L", 0, 11, 19},  // an open interval closes with "{"
          {"esli A <= {1,5} @L", 0, 11, 8},
          {"esli A << {1,5} @L", 0, 11, 8},
          {"esli A << 5 @L", 0, 11, 15},
          {"esli A<<5; @L", 0, 11, 14},
          {"esli A =< 5; @L", 0, 11, 8},
          {"esli A => 5; @L", 0, 11, 8},
          {"esli A <> 5; @L", 0, 11, 8},
          {"esli A === 5; @L", kNoJump, 0, 0},  // b+3 is not examined: "=" "=" then "= 5"
          {"esli A << 5; ", 0, 11, 14},
          {"esli A == {1,5} ", 0, 11, 17},
          {"esli A << 5; @M", 0, 24, 14},  // also when the condition is false
          {"esli A << 5; @A", 0, 27, 14},
          {"esli A << 5; 0", 0, 12, 14},
          {"esli A << 5; 1001", 0, 12, 17},
          {"esli A == 2+a; @L", 0, 3, 13},
          {"esli A == {1,b} @L", 0, 3, 14},
          {"esli 1/0 == 1; @M", 0, 24, 16},  // the target is checked before evaluation
          {"esli 1/0 == 1; 0", 0, 12, 16},
          {"esli 1/0 <> 1; @L", 0, 11, 10},  // the operator is checked before evaluation
          {"esli 1/0 == 1; @L", 0, 9, 9},
          {"esli $x==$1 @L", 0, 3, 7},
          {"esli $1==$y @L", 0, 3, 11},
          {"esli $1==X1 @L", 0, 3, 10},
          {"esli $1=='abc @L", 0, 11, 17},
          {"esli $1=<$2 @L", 0, 11, 8},
          {"esli $1==$2", 0, 11, 13},
          {"esli $1==$2 @Q", 0, 24, 13},
          // The backslash is removed before the length is checked and the operands are found.
          {"esli A<<5;\\", 0, 11, 5},
          {"esli A == 5\\", 0, 11, 12},
          {"esli A == {1,5} 0", 0, 12, 17},
          {"esli A == {1,5} 996\\", 0, 12, 19},
          {"esli A == {1,5} 1001", 0, 12, 20},
          {"esli $1=='x' 0", 0, 12, 14},
          {"esli $1==$2 1001\\", 0, 12, 16},
      },
      [](CommandBench& b) { b.cx.mem.var[1] = 9; });
}

TEST(EsliCommand, StringTargetsAndOffsets) {
  CommandBench b;
  load_labels(b);
  b.cx.mem.str[1] = "x";
  EXPECT_EQ(next_line(b, "esli $1|=$2 5\\"), 15);
  EXPECT_EQ(next_line(b, "esli $1=='x' 5\\"), 15);
  EXPECT_EQ(next_line(b, "esli $1=='x' @loop\\"), 8);
  EXPECT_EQ(next_line(b, "esli $1=='x' 7"), 7);
}

TEST(JumpsInARun, LoopRunsUntilTheConditionFails) {
  CommandBench b;
  b.cx.sh.command_mode = false;
  auto& p = b.cx.sh.program;
  p.set(1, "A=0");
  p.set(2, "@loop");
  p.set(3, "  incr A");
  p.set(4, "esli A << 5; @LOOP");
  p.set(5, "goto 2\\");  // over line 6
  p.set(6, "list 'skipped'");
  p.set(7, "B=A*10");
  run_program(b.cx);
  EXPECT_TRUE(b.cx.sh.stop_message.empty());
  EXPECT_EQ(b.cx.mem.var[1], 5.0f);
  EXPECT_EQ(b.cx.mem.var[2], 50.0f);
  EXPECT_EQ(b.row_text(1), "");
  EXPECT_EQ(b.cx.sh.current_line, 0) << "the run went on to its end";
}

TEST(StopCommand, IsErrorMinusOneAtColumnOne) {
  for (const char* line : {"stop", "stop now", "STOP"}) {
    CommandBench b;
    b.run(line);
    EXPECT_EQ(b.error(), -1);
    EXPECT_EQ(b.column(), 1);
    EXPECT_EQ(b.cx.sh.stop_message, ru("работа программы прервана"));
  }
}

TEST(ExitCommand, EndsTheSession) {
  CommandBench b;
  try {
    b.run("exit and more");
    FAIL() << "exit returned";
  } catch (const SessionEnd& e) {
    EXPECT_EQ(e.status, 0);
  }
}

TEST(SlepCommand, RangeFaults) {
  struct Case {
    const char* line;
    int error, column;
  } cases[] = {
      {"slep 0", 13, 6},
      {"slep 0.5", 13, 8},
      {"slep -5", 13, 7},
      {"slep 60001", 13, 10},
      {"slep", 19, 5},
      {"slep 1+a", 3, 8},
      {"slep 60000.5", 13, 12},
      // The range error stands at the expression's end, not the line's.
      {"slep 0;", 13, 6},
      {"slep 70000;9", 13, 10},
      {"slep 2-2;;", 13, 8},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.fe.set_start_time(1000);
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(b.fe.elapsed(), 0.0) << c.line;
  }
}

TEST(SlepCommand, PausesByTheSteppedClock) {
  struct Case {
    double start;  // time of day when the pause begins
    const char* line;
    double at_least, at_most;
  } cases[] = {
      {1000.0, "slep 1000", 1.0, 1.0 + kTick},
      {1000.0, "slep 1", 1e-4, kTick},  // up to the next step of the clock
      {1000.0, "slep 60000", 60.0, 60.0 + kTick},
      {1000.0, "slep 250;", 0.25 - kTick, 0.25 + kTick},
      {86399.9, "slep 2000", 2.0 - kTick, 2.0 + kTick},  // across midnight
      {86399.99, "slep 60000", 60.0 - kTick, 60.0 + kTick},
  };
  for (const Case& c : cases) {
    CommandBench b("k");
    b.fe.set_start_time(c.start);
    b.run(c.line);
    EXPECT_FALSE(b.failed()) << c.line;
    EXPECT_GE(b.fe.elapsed(), c.at_least) << c.line << " from " << c.start;
    EXPECT_LE(b.fe.elapsed(), c.at_most) << c.line << " from " << c.start;
    EXPECT_EQ(b.fe.keys_left(), 1u) << "no key is taken during a pause";
  }
}

TEST(WaitCommand, StoresTheKeyCode) {
  struct Case {
    const char* keys;
    const char* line;
    float code;  // stored in K; -1 when K must stay unchanged
  } cases[] = {
      {"x", "wait", -1},
      {"<Enter>", "wait K", 13},
      {"<Up>", "wait K", 72 * 256},
      {"<F1>", "wait K#", 59 * 256},
      {"a", "wait K", 97},
      {"a", "wait K#", 65},
      {"A", "wait K#", 65},
      {"z", "wait K #", 90},
      {"а", "wait K#", 160},  // Cyrillic letters are not upper-cased
      {"<Esc>", "wait K#", 27},
      {"a", "wait K# ", 97},  // the last character is what counts
  };
  for (const Case& c : cases) {
    CommandBench b(c.keys);
    b.cx.mem.var['K' - 64] = -1;
    b.run(c.line);
    EXPECT_FALSE(b.failed()) << c.line;
    EXPECT_EQ(b.cx.mem.var['K' - 64], c.code) << c.line << " " << c.keys;
    EXPECT_EQ(b.fe.keys_left(), 0u);
  }
}

TEST(WaitCommand, DiscardsKeysAlreadyWaiting) {
  CommandBench b("q");
  b.pc.push_key(Key::ch('p'));
  b.run("wait K");
  EXPECT_EQ(b.cx.mem.var['K' - 64], float('q'));
}

TEST(WaitCommand, LetterMustBeUpperCase) {
  for (const char* line : {"wait k", "wait 1", "wait $1"}) {
    CommandBench b("x");
    b.run(line);
    EXPECT_EQ(b.error(), 11) << line;
    EXPECT_EQ(b.column(), 6) << line;
    EXPECT_EQ(b.fe.keys_left(), 1u) << "nothing waited";
  }
}

}  // namespace
}  // namespace torva
