// Run-time faults of platform operations are reported like interpreter
// errors at the running line; memory faults end the program.
#include "shell/faults.h"

#include "commands/screen_preservation.h"
#include "core/context.h"
#include "lang/fault_text.h"
#include "pc/console.h"
#include "pc/fault.h"
#include "shell/error_display.h"
#include "shell/run_control.h"
#include "shell/run_record.h"
#include "shell/session_exit.h"

namespace torva {

namespace {

bool terminal(int code) {
  return code == fault::kOutOfMemory || code == fault::kOutOfStringSpace || code == fault::kStringTooLong ||
         code == fault::kInternal;
}

// A fault while a fault is being handled: nothing more can be trusted, so
// the session ends without a word.
[[noreturn]] void end_at_once(Context& cx) { cx.pc.end_session(1); }

void report_at_line(Context& cx, int code) {
  Shared& sh = cx.sh;
  // Noted before the tone, which takes time a time limit may end the run in.
  const bool in_run = note_run_error(cx, run_error_of_fault(cx, code));
  cx.pc.tone(111, 22);
  close_program_files(cx);
  // A graphics screen whose band files cannot be written (a folder without
  // write access) must not turn this report into a second fault, which
  // would end the session and lose the program: the report goes over it.
  try {
    int save = -1;
    preserve_output_screen(cx, save);
  } catch (const Fault&) {}
  // A fault where no line or column is known ends the program.
  if (!show_report_row(cx, sh.stop_message, sh.error_column, in_run, false)) exit_program(cx);
  sh.continue_line = sh.editor_line;
  edit_at_cursor(cx);
}

void handle(Context& cx, int code) {
  cx.sh.stop_message = fault_text(code);
  if (terminal(code)) {
    const bool in_run = note_run_error(cx, run_error_of_fault(cx, code));
    Console(cx.pc).print(cx.sh.stop_message);
    if (in_run) keep_last_screen(cx);
    cx.pc.bell();
    exit_program(cx);
  }
  // Command mode prints the message once the typed line has finished.
  if (cx.sh.command_mode) return;
  report_at_line(cx, code);
}

}  // namespace

void on_fault(Context& cx, int code) {
  if (cx.fault_active) end_at_once(cx);
  cx.fault_active = true;
  try {
    handle(cx, code);
  } catch (const Fault&) {
    end_at_once(cx);
  }
  cx.fault_active = false;
}

}  // namespace torva
