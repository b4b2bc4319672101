// Keeps what a run did (core/run_record.h): its end, its error, the rows its
// text output left on the screen and its last screen.
#pragma once
#include <string>

#include "core/run_record.h"

namespace torva {
struct Context;

// A run from line 1 begins (a new transcript) or a stopped run continues.
void begin_run_record(Context& cx, bool from_line_1);

// The run ends as `end`: the transcript takes the rows still on the screen
// and the screen is kept. Nothing happens unless a run is going on.
void end_run_record(Context& cx, RunEnd end);

// An error report of the run (an interpreter error or a fault with this
// number) is about to be written: the error is noted and the transcript
// closed before the report row covers a line. False when no run was going on.
bool note_run_error(Context& cx, int number);
// The report row is written: the screen the user sees is kept.
void keep_last_screen(Context& cx);

// The error of the run as the shell holds it at its end: number, message,
// line and column as the report row names them.
struct RunError {
  int number = 0;
  std::string message;  // CP866
  int line = 0, column = 0;
};
RunError run_error_of(const Context& cx);

// The transcript as UTF-8 lines, each ended by "\n".
std::string transcript_text(const RunRecord& r);

}  // namespace torva
