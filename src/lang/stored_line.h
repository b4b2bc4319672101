// The run loop's step for one line of the program store: from the line's
// pre-scanned form when it has one that can carry it out, else from its
// text through execute_line. The pre-scanned forms are kept while the
// store's change counter stands still.
#pragma once

#include <cstdint>
#include <vector>

#include "core/program_store.h"
#include "lang/prescan.h"

namespace torva {
struct Context;

// Executes line n (1..1000) of the store; the executing line number is
// already set. A line of blanks is no line at all: it does nothing and
// gives false, so the caller does not look at the stop message, which
// still holds what an earlier line left there.
bool execute_stored_line(Context& cx, int n);

// The run loop's steps while the run is not traced, line after line from
// the advance step (from the end test without `advance`): kEnded when the
// run went past line 1000 (the current line number is then above 1000),
// kStopped when a line stopped it, kTraced when the trace flag is set
// before the current line number's line (the trace step comes first). A
// fault propagates with the current line number at its line.
enum class LineRun { kEnded, kStopped, kTraced };
LineRun run_untraced_lines(Context& cx, bool advance);

// The plans of the lines, for the store as it stood at `changes`; one more
// after the last line, whose form ends the run.
struct PrescannedProgram {
  uint64_t changes = 0;
  std::vector<LinePlan> plans = std::vector<LinePlan>(size_t(kProgramLines) + 2);
};

// The less travelled ways of execute_stored_line: the plans dropped for a
// changed store, a plan built, a line run from its text, the proof mode.
PrescannedProgram& current_plans(Context& cx);
void build_plan(Context& cx, int n, LinePlan& plan);
void run_text_line(Context& cx, int n);
void run_both_ways(Context& cx, int n, const LinePlan& plan);

}  // namespace torva
