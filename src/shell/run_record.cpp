/*
 * Collects in cx.run what a run printed, how it ended and its last screen. begin_run_record opens
 * the record and hooks the text screen, whose departing rows then join the transcript. Whichever
 * of note_run_error and end_run_record comes first adds the rows still on the active page and sets
 * the end state; the other then changes nothing.
 */
#include "shell/run_record.h"

#include "core/context.h"
#include "pc/cp866.h"

namespace torva {
namespace {

std::string row_of(const TextScreen& t, int page, int row) {
  std::string s;
  for (int c = 1; c <= t.width(); ++c) s += char(t.cell(page, row, c).ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Rows 1..n of a page; trailing blank rows are no output.
void take_rows(RunRecord& r, const TextScreen& t, int page, int rows) {
  // Blank rows between printed ones stay: text in rows 1 and 3 only gives three entries, the
  // second empty.
  int last = 0;
  for (int k = 1; k <= rows; ++k)
    if (!row_of(t, page, k).empty()) last = k;
  if (rows == 1) last = 1;  // a blank line scrolling off was printed
  for (int k = 1; k <= last; ++k) r.transcript.push_back(row_of(t, page, k));
}

void on_rows_leaving(void* ctx, const TextScreen& t, int page, int rows) {
  RunRecord& r = static_cast<Context*>(ctx)->run;
  // The handler is not removed when a run ends, so rows leaving later are turned away here.
  if (r.end == RunEnd::running) take_rows(r, t, page, rows);
}

void close_transcript(Context& cx) {
  const TextScreen& t = cx.pc.text;
  take_rows(cx.run, t, t.active_page(), TextScreen::kRows);
}

}  // namespace

void begin_run_record(Context& cx, bool from_line_1) {
  RunRecord& r = cx.run;
  // A continued run keeps its transcript and line count and adds to them.
  if (from_line_1) {
    r = RunRecord{};
    cx.sh.lines_executed = 0;
  }
  r.end = RunEnd::running;
  r.awaiting = Awaiting::key;
  cx.pc.text.set_rows_leaving_handler(on_rows_leaving, &cx);
}

void keep_last_screen(Context& cx) {
  cx.run.last_screen = std::make_unique<Machine>(cx.pc);
  cx.run.last_screen->set_frontend(nullptr);
  cx.run.palette = cx.gfx.palette;
}

void end_run_record(Context& cx, RunEnd end) {
  RunRecord& r = cx.run;
  // run_program and continue_run call this even after a noted error, whose end state and
  // transcript must stay as they are.
  if (r.end != RunEnd::running) return;
  close_transcript(cx);
  r.end = end;
  keep_last_screen(cx);
}

RunError run_error_of(const Context& cx, const LineError& e) {
  const Shared& sh = cx.sh;
  return RunError{e.number, e.message, sh.executing_line, e.column + sh.indent_count};
}

RunError run_error_of_fault(const Context& cx, int code) {
  const Shared& sh = cx.sh;
  // The message comes from the shared state, so the caller sets stop_message first.
  return RunError{code, sh.stop_message, sh.executing_line, sh.error_column + sh.indent_count};
}

bool note_run_error(Context& cx, const RunError& e) {
  RunRecord& r = cx.run;
  if (r.end != RunEnd::running) return false;
  close_transcript(cx);
  r.end = e.number == err::interrupted ? RunEnd::interrupted : RunEnd::error;
  r.error_number = e.number;
  r.error_message = e.message;
  r.error_line = e.line;
  r.error_column = e.column;
  keep_last_screen(cx);  // kept again once the report row is written
  return true;
}

std::string transcript_text(const RunRecord& r) {
  std::string out;
  for (const std::string& row : r.transcript) out += cp866_to_utf8(row) + "\n";
  return out;
}

}  // namespace torva
