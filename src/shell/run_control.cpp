// The run loop walks the program store slot by slot; a non-empty stop
// message stops it, and jumps steer it by storing target - 1 in the current
// line number, which the advance step then moves on by one.
#include "shell/run_control.h"

#include "commands/file_channel.h"
#include "commands/screen_preservation.h"
#include "core/context.h"
#include "core/label_index.h"
#include "lang/error_report.h"
#include "lang/errors.h"
#include "lang/line_executor.h"
#include "lang/storage.h"
#include "lang/stored_line.h"
#include "lang/watch.h"
#include "pc/fault.h"
#include "shell/faults.h"
#include "shell/run_record.h"
#include "shell/session_exit.h"
#include "ui/input_line.h"

namespace torva {

namespace {

enum class TraceAction { Execute, End, Restart, Interrupt };

void save_screen(Context& cx) {
  int direction = -1;
  preserve_output_screen(cx, direction);
}

void restore_screen(Context& cx) {
  int direction = 1;
  preserve_output_screen(cx, direction);
}

// Status -2 means the editor handed back a line to go on from. Clearing the status makes that jump
// happen once; left set, later steps would be thrown back to the same line.
void take_continue_line(Shared& sh) {
  if (sh.editor_status != -2) return;
  sh.current_line = sh.continue_line;
  sh.editor_status = 0;
}

// Before every slot of a traced run: a short tone, then keys decide.
TraceAction trace_step(Context& cx) {
  Shared& sh = cx.sh;
  cx.pc.tone(1111, 1);
  cx.pc.flush_keys();
  for (;;) {
    Key k = cx.pc.wait_key();
    // The keys that stop a run stop it at this wait as at any other.
    if (stops_run(k)) return TraceAction::Interrupt;
    if (!k.extended()) continue;
    switch (k.scan) {
      case scan::kF8: take_continue_line(sh); return TraceAction::Execute;
      case scan::kAltF7:
        sh.trace = false;
        take_continue_line(sh);
        return TraceAction::Execute;
      case scan::kF7: return TraceAction::Restart;
      case scan::kF5:
        sh.editor_line = sh.current_line;
        sh.editor_column = 1;
        sh.continue_line = sh.editor_line;
        save_screen(cx);
        edit_at_cursor(cx);
        restore_screen(cx);
        break;
      case scan::kF9:
        save_screen(cx);
        command_mode(cx);
        restore_screen(cx);
        break;
      case scan::kF10: sh.current_line = 0; return TraceAction::End;
      default: break;
    }
  }
}

// A line that failed: its error shown by the shell's service (none in a
// test without one); the run stops. A fault while the report keeps the
// screen (band files that cannot be written) is reported in its place.
void take_line_error(Context& cx, const LineError& e) {
  try {
    if (cx.services.show_error) cx.services.show_error(cx, e);
  } catch (const Fault& f) {
    on_fault(cx, f.code);
  }
}

// `advance` enters at the advance step (continuing), otherwise at the end test.
void run_loop(Context& cx, bool advance) {
  Shared& sh = cx.sh;
  VariableWatch watch;  // for traced lines; the language layer watches the others
  for (;;) {
    if (!sh.trace) {
      // Untraced, the language layer steps from line to line itself.
      LineRun r;
      try {
        r = run_untraced_lines(cx, advance);
      } catch (const LineError& e) {
        take_line_error(cx, e);
        return;
      } catch (const Fault& f) {
        on_fault(cx, f.code);
        if (!sh.stop_message.empty()) return;
        advance = true;
        continue;
      }
      if (r == LineRun::kEnded) {
        sh.current_line = 0;
        return;
      }
      if (r == LineRun::kStopped) return;
      advance = false;  // traced from this line on
    }
    if (advance) ++sh.current_line;
    advance = true;
    if (sh.current_line < 1) sh.current_line = 1;  // nothing lies before line 1
    if (sh.current_line > kProgramLines) {
      sh.current_line = 0;
      return;
    }
    if (sh.trace) {
      TraceAction a = trace_step(cx);
      if (a == TraceAction::End) return;
      if (a == TraceAction::Interrupt) {
        sh.executing_line = sh.current_line;
        try {
          raise_error(cx, err::interrupted, 1);
        } catch (const LineError& e) {
          take_line_error(cx, e);
        }
        return;
      }
      if (a == TraceAction::Restart) {
        reset_run_state(cx);
        sh.current_line = 1;
        advance = false;
        continue;
      }
    }
    const int n = sh.current_line;  // a key may have moved it
    if (n < 1 || n > kProgramLines) continue;
    sh.executing_line = n;
    ++sh.lines_executed;
    if (cx.pc.watch.on) watch.before_line(cx, n);
    try {
      const bool ran = execute_stored_line(cx, n);
      if (cx.pc.watch.on) watch.after_line(cx);
      if (!ran) continue;
    } catch (const LineError& e) {
      take_line_error(cx, e);
      return;
    } catch (const Fault& f) {
      on_fault(cx, f.code);
    }
    if (!sh.stop_message.empty()) return;
  }
}

}  // namespace

void close_program_files(Context&) { close_file_channel(); }

void execute_guarded(Context& cx) {
  try {
    execute_line(cx);
  } catch (const Fault& f) {
    on_fault(cx, f.code);
  }
}

void reset_run_state(Context& cx) {
  Shared& sh = cx.sh;
  Graphics& g = cx.gfx;
  g.message_row = 25;
  g.background_colour = 0;
  g.drawing_colour = 7;
  sh.angle_mode = 0;
  sh.continue_line = 0;
  g.origin = 479;
  sh.editor_line = 1;
  sh.editor_column = 1;
  g.cur_x = 0;
  g.cur_y = 0;
  sh.division_mode = -1;
  // Starts at 1, so string 0 survives a new run; start_up clears it separately.
  for (size_t i = 1; i < cx.mem.str.size(); ++i) cx.mem.str[i].clear();
  cx.mem.var.fill(0);
  // A message left from an earlier run would end the new one at its first stop test.
  sh.stop_message.clear();
  close_program_files(cx);
  reset_text_table(cx);
  reset_1d_group(cx);
  reset_2d_group(cx);
}

void run_program(Context& cx) {
  reset_run_state(cx);
  cx.sh.current_line = 1;
  begin_run_record(cx, true);
  run_loop(cx, false);
  end_run_record(cx, cx.sh.stop_message.empty() ? RunEnd::ended : RunEnd::error);
}

void continue_run(Context& cx) {
  Shared& sh = cx.sh;
  if (sh.current_line <= 0) {
    run_program(cx);
    return;
  }
  take_continue_line(sh);
  restore_screen(cx);
  --sh.current_line;
  begin_run_record(cx, false);
  run_loop(cx, true);
  end_run_record(cx, sh.stop_message.empty() ? RunEnd::ended : RunEnd::error);
}

void command_mode(Context& cx) {
  Shared& sh = cx.sh;
  TextScreen& t = cx.pc.text;
  cx.pc.show_text(80);
  for (;;) {
    // Chosen anew each round, as a command may have switched pages.
    t.set_active_page(2);
    t.set_shown_page(2);
    // Output left in mid-row pushes the prompt to the next row, except on the last row, which has
    // none below it.
    if (t.row() < TextScreen::kRows && t.col() != 1) t.locate(t.row() + 1, 1);
    t.print(":");
    sh.line.clear();
    input_line(cx, sh.line);
    t.newline();
    if (sh.line.empty()) break;
    sh.command_mode = true;
    execute_guarded(cx);
    if (!sh.stop_message.empty()) {
      t.print(sh.stop_message);
      t.newline();
    }
  }
  t.set_active_page(0);
  t.set_shown_page(0);
  sh.command_mode = false;
}

}  // namespace torva
