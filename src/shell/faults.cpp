// Run-time faults of platform operations are reported like interpreter
// errors at the running line; memory faults end the program. exit_program is
// the one way out.
#include "shell/faults.h"

#include "commands/screen_preservation.h"
#include "lang/error_report.h"
#include "platform/cp866.h"
#include "platform/fault.h"
#include "platform/host_files.h"
#include "shell/context.h"
#include "shell/run_control.h"

namespace torva {

namespace {

bool terminal(int code) { return code == 7 || code == 14 || code == 15 || code == 51; }

// A fault while a fault is being handled: nothing more can be trusted, so
// the session ends without a word.
[[noreturn]] void end_at_once(Context& cx) { cx.pc.end_session(1); }

void report_at_line(Context& cx) {
  Shared& sh = cx.sh;
  TextScreen& t = cx.pc.text;
  cx.pc.tone(111, 22);
  close_program_files(cx);
  int save = -1;
  preserve_output_screen(cx, save);
  if (on_text_screen(cx)) t.set_colour(14, 4);
  else t.set_foreground(14);
  const int row = report_row(cx);
  t.locate(row, 1);
  sh.editor_line = sh.executing_line;
  sh.editor_column = sh.error_column + sh.indent_count;
  if (sh.editor_line == 0 || sh.editor_column == 0) {
    write_report_row(t, row, sh.stop_message);
    cx.pc.wait_key();
    exit_program(cx);
  }
  write_report_row(t, row, report_text(sh.stop_message, sh.editor_line, sh.editor_column));
  cx.pc.wait_key();
  sh.continue_line = sh.editor_line;
  edit_at_cursor(cx);
}

void handle(Context& cx, int code) {
  cx.sh.stop_message = fault_text(code);
  if (terminal(code)) {
    cx.pc.text.print(cx.sh.stop_message);
    cx.pc.bell();
    exit_program(cx);
  }
  // Command mode prints the message once the typed line has finished.
  if (cx.sh.command_mode) return;
  report_at_line(cx);
}

}  // namespace

std::string fault_text(int code) {
  const char* m;
  switch (code) {
    case 5: m = "запрещенное действие"; break;
    case 6: m = "переполнение"; break;
    case 7: case 14: case 15: m = "мало памяти или ошибка памяти"; break;
    case 11: m = "деление на ноль"; break;
    case 24: case 25: case 57: case 68: case 72: m = "сбой на устройстве в/в"; break;
    case 51: m = "внутренняя ошибка"; break;
    case 53: m = "файл не найден"; break;
    case 55: m = "файл уже открыт"; break;
    case 61: m = "нет места на диске"; break;
    case 64: m = "плохое имя файла"; break;
    case 67: m = "слишком много файлов"; break;
    case 70: m = "диск защищен от записи или несовместимый доступ"; break;
    case 71: m = "дисковод не готов"; break;
    case 75: m = "ошибка доступа к пути/файлу"; break;
    case 76: m = "путь не найден"; break;
    default: m = "неопознанная ошибка"; break;
  }
  return ru(m);
}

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

void exit_program(Context& cx) {
  // A save that failed or was refused is offered again: a changed program is
  // given up only when the user answers the prompt with an empty name.
  if (cx.services.file_dialog)
    while (cx.sh.modified < 0 && cx.services.file_dialog(cx, -1) == 0) {
    }
  if (cx.sh.temp_screen_files) delete_matching(cx.sh.work_stem + "*.tmp");
  TextScreen& t = cx.pc.text;
  t.set_active_page(0);
  t.set_shown_page(0);
  t.set_colour(7, 0);
  t.newline();
  cx.pc.end_session(0);
}

void editor_fatal(Context& cx, int status) {
  if (status == -1 || status == -2) return;
  TextScreen& t = cx.pc.text;
  t.locate(25, 1);
  t.set_colour(14, 4);
  write_report_row(t, 25, ru("фатальная ошибка редактора, нажмите любую клавишу для выхода"));
  cx.pc.bell();
  cx.pc.wait_key();
  exit_program(cx);
}

}  // namespace torva
