// Odd program lines, and many mutations of ordinary ones, run through the
// line executor in command mode and as a one-line program. Every line must
// end in a result, an error or a fault report: never a crash, an endless
// run or a read outside the line (run this under the sanitizers).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "lang/error_report.h"
#include "lang/fault_text.h"
#include "lang/line_executor.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "sample_arrays.h"
#include "shell/faults.h"
#include "shell/run_control.h"

namespace torva {
namespace {

// Starting points for the mutation test, which derives 40 variants from each of the 70. Several
// fail as they stand, such as A=1/0, so that edits begin near error paths as well as near working
// lines.
const char* const kSeeds[] = {
    "A=1",
    "A=B*2+C/3-D^2",
    "a=b",
    "A=(1+(2*(3)))",
    "A=&SIN(1)+&RAN#",
    "A=1/0",
    "A=0/0",
    "A[1]=2",
    "A[I]=A[I-1]+1",
    "A[]=?*?",
    "C[,]=?1*10+?2",
    "C[1,2]=C[2,1]",
    "A[,]=1",
    "A[]=B[]",
    "A:12.5",
    "A:-1.5E3",
    "A:$1[2]",
    "A:$A[75]",
    "A[2]:$2[1]",
    "X#$3",
    "X[1]#$3",
    "$1='AB' 'CD'",
    "$1='A'+X",
    "$1=$2 $A",
    "$1=%DATE",
    "$1=%TIME",
    "$1=%CHR(3,65)",
    "$1=%MID($2,2,3)",
    "$1=%MID($A,70,10)",
    "$A='text'",
    "$1[2]=66",
    "$A[3]=65+1",
    "$1[I]=I*20",
    "!nul",
    "!one",
    "!err",
    "@label",
    "! comment",
    "goto 1",
    "goto @label",
    "goto -1\\",
    "esli A << 5; @label",
    "esli A == {1,5} 3",
    "esli $1==$2 @label",
    "esli $1<<'M' 2",
    "stop",
    "slep 1",
    "stro 5",
    "stlb 10",
    "clsc",
    "list A;'x';$1;B[2]",
    "keys K",
    "incr A",
    "decr B",
    "memc",
    "curr A",
    "size 5",
    "sort A",
    "mina A;I",
    "suma A;S",
    "radi",
    "grds",
    "text",
    "ordn",
    "orup",
    "exit",
    "wait",
    "wait K",
    "vvod A",
    "menu 1;1;3;1;",
};

// Commands that change the host (files, programs) stay out of the corpus.
bool touches_the_host(const std::string& line) {
  // These are the numbers lookup_command returns, so they must follow the order of the command
  // table. If a command moves to another slot there, this set has to move with it, or the corpus
  // would run lines that change files on the host.
  static const std::set<int> slots = {19, 20, 21, 22, 33, 35, 42, 48, 59, 60, 61, 62,
                                      63, 64, 65, 66, 67, 68, 69, 70, 71, 81, 83, 85};
  // Blanks in front are skipped before the lookup, so an indented command is filtered too. An
  // empty or blank line holds no command and may run.
  size_t b = line.find_first_not_of(' ');
  return b != std::string::npos && slots.count(lookup_command(std::string_view(line).substr(b))) > 0;
}

void prepare(Context& cx) {
  for (int i = 1; i <= 26; ++i) cx.mem.var[size_t(i)] = float(i % 5);
  cx.mem.str[1] = "ABC";
  cx.mem.str[2] = "hello";
  cx.mem.str[3] = "a*2+i";
  give_sample_arrays(cx.mem, 5, 1.0f);
  cx.mem.text_capacity = 4;
  cx.mem.text_count = 3;
  cx.mem.text_table.assign(4, std::string(75, '.'));
}

// A message counts as known if it is the text of an error from -1 to 29 or of one of the listed
// faults. Numbers without a text are skipped, so an empty message cannot match through them.
bool known_message(const std::string& m) {
  for (int n = -1; n <= 29; ++n)
    if (!error_text(n).empty() && m == error_text(n)) return true;
  for (int code : {5, 6, 7, 11, 14, 15, 51, 53, 55, 57, 61, 64, 67, 70, 71, 75, 76, 9})
    if (m == fault_text(code)) return true;
  return false;
}

// The storage keeps its shape whatever the line did.
void expect_storage_intact(const Context& cx, const std::string& line) {
  // A failed ASSERT leaves this helper alone and not the test that called it; the mutation loop
  // therefore asks HasFatalFailure after its two runs.
  for (const std::string& l : cx.mem.text_table) ASSERT_EQ(l.size(), 75u) << line;
  for (const std::string& s : cx.mem.str) ASSERT_LE(s.size(), 32767u) << line;
  ASSERT_EQ(cx.mem.a1.block.size(), size_t(cx.mem.a1.members * cx.mem.a1.length)) << line;
  ASSERT_FALSE(cx.fault_active) << line;
}

// A line that passes its checks adds to one of the three tallies. The tests put lower bounds on
// them, so a corpus that had stopped reaching the executor would be noticed.
struct Outcomes {
  int results = 0, errors = 0, ended = 0;
};

// In command mode: the line runs once; errors and faults give a message.
void run_typed(const std::string& line, Outcomes& o) {
  // Four keys are enough for a line that waits briefly; one that goes on waiting runs out of them
  // and ends the session, which is counted and not taken for a failure. Machine and context are
  // new for each line, so no state passes to the next.
  HeadlessFrontend fe = HeadlessFrontend::from_text("xxxx");
  Machine pc(&fe);
  fe.attach(pc);
  Context cx(pc);
  prepare(cx);
  cx.sh.command_mode = true;
  cx.sh.line = line;
  try {
    // The guarded form turns a fault into a stop message, while a SessionEnd still comes through
    // to the handler below.
    execute_guarded(cx);
  } catch (const SessionEnd& e) {
    // exit, a memory fault, or a key wait with no keys left
    ASSERT_TRUE(e.status == 0 || e.status == 3) << line;
    ++o.ended;
    return;
  }
  if (cx.sh.stop_message.empty()) {
    ++o.results;
  } else {
    ASSERT_TRUE(known_message(cx.sh.stop_message)) << line;
    ++o.errors;
  }
  expect_storage_intact(cx, line);
}

// As line 1 of a program: a report waits for a key and opens the (absent)
// editor; the interrupt key typed ahead stops a line that jumps to itself.
void run_stored(const std::string& line, Outcomes& o) {
  HeadlessFrontend fe = HeadlessFrontend::from_text("<Now><Ctrl+Bksp>xxxxxxxx");
  Machine pc(&fe);
  fe.attach(pc);
  Context cx(pc);
  cx.sh.program.set(1, line);
  // Gives the jumps to @label a target to land on.
  cx.sh.program.set(2, "@label");
  try {
    // The reset comes before prepare, so that the sample data is put in last and the run starts
    // with it.
    reset_run_state(cx);
    prepare(cx);
    cx.sh.current_line = 1;  // continue at line 1 keeps the prepared storage
    continue_run(cx);
  } catch (const SessionEnd& e) {
    ASSERT_TRUE(e.status == 0 || e.status == 3) << line;
    ++o.ended;
    return;
  }
  // Jumps may carry far numbers, such as goto 99999 or goto -99999, yet the line counter must end
  // within 0 to 1000.
  ASSERT_TRUE(cx.sh.current_line >= 0 && cx.sh.current_line <= 1000) << line;
  if (cx.sh.stop_message.empty()) {
    ++o.results;
  } else {
    ASSERT_TRUE(known_message(cx.sh.stop_message)) << line;
    ++o.errors;
  }
  expect_storage_intact(cx, line);
}

// Written by hand to stop a form at successive points, as the %MID lines do from the open bracket
// to the missing closing one. Others give indices far out of range, bytes above 127, tabs, or more
// text than a usual line.
const char* const kOdd[] = {
    "",
    " ",
    "$",
    "$$",
    "$$$$",
    "$1",
    "$1=",
    "$1=$",
    "$1='",
    "$1=''",
    "$1=%",
    "$1=%%%%%",
    "$1=%CHR(",
    "$1=%CHR(,)",
    "$1=%CHR(1,)",
    "$1=%CHR(,65)",
    "$1=%MID(",
    "$1=%MID($",
    "$1=%MID($1",
    "$1=%MID($1,",
    "$1=%MID($1,1",
    "$1=%MID($1,1,",
    "$1=%MID($1,1,1",
    "$1=%MID($1,,)",
    "$1=%MID($A,1,99999)",
    "$1=%MID($1,99999,1)",
    "$1=%CHR(1024,255)",
    "$1[",
    "$1[]",
    "$1[]=",
    "$1[]=1",
    "$1[1]",
    "$1[1]=",
    "$1[99999]=1",
    "$1[1]=99999",
    "$A[",
    "$Z[1]=1",
    "$1=$Z",
    "A[",
    "A[]",
    "A[,",
    "A[,]",
    "A[,]=",
    "A[]=",
    "A[]==",
    "A[1",
    "A[1,",
    "A[1,2",
    "A[1,2,3]=1",
    "A[[1]]=1",
    "A[]]=1",
    "A[1]]=1",
    "A[99999]=1",
    "A[-1]=1",
    "A=",
    "A==",
    "A=)",
    "A=(((((",
    "A=[",
    "A=A[",
    "A=A[]",
    "A=A[,]",
    "A=?1",
    "A=?",
    "A:",
    "A:$",
    "A:$1",
    "A:$1[",
    "A:$1[]",
    "A:$1[,]",
    "A:$1[99999]",
    "A:$Z[1]",
    "A:$$[1]",
    "A#",
    "A#$",
    "A#$$",
    "A#$9",
    "A=&",
    "A=&&&&&",
    "A=&SIN",
    "A=1.2.3.4",
    "A=9999999999*999999",
    "A=2^200",
    "A=0^-1",
    "A=-2^0.5",
    "@",
    "!",
    "\x80\x81",
    "\xff\xff\xff",
    "\t A=1",
    "A\t=1",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "$1=$1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1 $1",
    "esli",
    "esli ",
    "esli A",
    "esli A <<",
    "esli $",
    "esli $1",
    "esli $1==",
    "esli $1=='",
    "goto",
    "goto\\",
    "goto @",
    "goto 99999",
    "goto -99999",
    "stro",
    "stro 99",
    "stlb 0",
    "list",
    "list $",
    "list '",
    "list A[",
    "list A[1",
    "size",
    "size 0",
    "size 99999999",
};

TEST(LineCorpus, OddLinesEndInAResultAnErrorOrAFault) {
  Outcomes typed, stored;
  for (const char* raw : kOdd) {
    std::string line = raw;
    if (touches_the_host(line)) continue;
    run_typed(line, typed);
    run_stored(line, stored);
  }
  // The floors are well below what the list should give; they guard against the filter, or an
  // early return, quietly emptying the test.
  EXPECT_GT(typed.errors, 80);
  EXPECT_GT(typed.results, 3);
  EXPECT_GT(stored.errors, 80);
}

TEST(LineCorpus, MutatedLinesEndInAResultAnErrorOrAFault) {
  static const char kAlphabet[] = "$[]=,:#%'()?@!&^*/+-. 0129AIXZaiz\\;{}<>|\x80\xe0\xff";
  // The seed is fixed and the sequence of mt19937 is set by the standard, so a failing line turns
  // up again in the next run.
  std::mt19937 rng(20240611);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  Outcomes typed, stored;
  int tried = 0;
  for (const char* seed : kSeeds) {
    for (int k = 0; k < 40; ++k) {
      std::string line = seed;
      int edits = 1 + int(pick(3));
      for (int e = 0; e < edits; ++e) {
        // One is taken off the size because the literal ends in a null character, which is not
        // part of the alphabet.
        char c = kAlphabet[pick(sizeof kAlphabet - 1)];
        // The position may equal the length, which suits the insertions; replacing and erasing
        // test for it and then leave the line as it is.
        size_t at = line.empty() ? 0 : pick(line.size() + 1);
        switch (pick(5)) {
          case 0:
            if (at < line.size()) line[at] = c;
            break;
          case 1: line.insert(at, 1, c); break;
          case 2:
            if (at < line.size()) line.erase(at, 1);
            break;
          // The position is never past the end, so this can shorten the line but not extend it.
          case 3: line.resize(at); break;
          // Repeats up to four characters taken from half the position. For A=B*2 and position 4
          // the piece is B*2 and the line becomes A=B*B*22.
          case 4: line.insert(at, line.substr(at / 2, 4)); break;
        }
      }
      if (touches_the_host(line)) continue;
      // Counted after the filter: 70 seeds with 40 variants make 2800 at most, so fewer than 800
      // may be filtered out before the check on this count fails.
      ++tried;
      run_typed(line, typed);
      run_stored(line, stored);
      // Stops at the first bad line, because later ones would bury its message.
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(tried, 2000);
  EXPECT_GT(typed.errors, 500);
  EXPECT_GT(typed.results, 200);
}

}  // namespace
}  // namespace torva
