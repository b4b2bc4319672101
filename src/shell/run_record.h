// Keeps what a run did (core/run_record.h): its end, its error, the rows its
// text output left on the screen and its last screen.
#pragma once
#include <string>

#include "core/run_record.h"
#include "lang/errors.h"

namespace torva {
struct Context;

// A run from line 1 begins (a new transcript) or a stopped run continues.
void begin_run_record(Context& cx, bool from_line_1);

// The run ends as `end`: the transcript takes the rows still on the screen
// and the screen is kept. Nothing happens unless a run is going on.
void end_run_record(Context& cx, RunEnd end);

// The error of the run as the report names it: number, message, and line
// and column as the report row shows them (the column with the indent).
struct RunError {
  int number = 0;
  std::string message;  // CP866
  int line = 0, column = 0;
};
// Of a failing line's error, and of a run-time fault with its code; the
// line is the shell's executing line.
RunError run_error_of(const Context& cx, const LineError& e);
RunError run_error_of_fault(const Context& cx, int code);

// An error report of the run is about to be shown: the error is noted and
// the transcript closed before the report row covers a line. False when no
// run was going on.
bool note_run_error(Context& cx, const RunError& e);
// The report row is written: the screen the user sees is kept.
void keep_last_screen(Context& cx);

// The transcript as UTF-8 lines, each ended by "\n".
std::string transcript_text(const RunRecord& r);

}  // namespace torva
