// The 40-column main menu: nine function-key actions, each returning here
// except exit.
#include "core/context.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "shell/faults.h"
#include "shell/run_control.h"
#include "shell/session_exit.h"
#include "shell/startup.h"

namespace torva {

namespace {

struct MenuItem {
  int row, col;
  std::string_view text;  // UTF-8
};

constexpr MenuItem kItems[] = {
    {9, 13, "<F1> - помощь"},       {10, 13, "<F2> - запись"},  {11, 13, "<F3> - чтение"},
    {12, 13, "<F5> - редактор"},    {13, 13, "<F7> - запуск"},  {14, 7, "<Alt>+<F7> - продолжение"},
    {15, 13, "<F8> - трассировка"}, {16, 13, "<F9> - команды"}, {17, 12, "<F10> - выход"},
};

void draw_menu(Context& cx) {
  TextScreen& t = cx.pc.text;
  t.set_active_page(0);
  t.set_shown_page(0);
  cx.pc.show_text(40);
  t.set_colour(7, 0);
  t.clear();
  t.set_cursor_visible(false);
  cx.sh.stop_message.clear();
  for (const MenuItem& item : kItems) {
    t.locate(item.row, item.col);
    t.print(ru(item.text));
  }
}

// Runs the action of a menu key; false when the key has none.
bool act(Context& cx, uint8_t scan_code) {
  switch (scan_code) {
    case scan::kF1:
      cx.pc.show_text(80);
      if (cx.services.show_help) cx.services.show_help(cx, 2);
      return true;
    case scan::kF2:
      clear_screen_80(cx);
      if (cx.services.file_dialog) cx.services.file_dialog(cx, -1);
      return true;
    case scan::kF3:
      clear_screen_80(cx);
      // The load replaces the program: a changed one is offered for saving
      // first, as at the exit.
      offer_save(cx);
      clear_screen_80(cx);
      if (cx.services.file_dialog && cx.services.file_dialog(cx, 1) != 0) {
        cx.sh.current_line = 0;
        cx.sh.trace = false;
        reset_run_state(cx);
      }
      return true;
    case scan::kF5:
      clear_screen_80(cx);
      edit_at_cursor(cx);
      // Leaving the editor with "continue from here" resumes one line early
      // through continue_run, which adds the line back.
      if (cx.sh.current_line > 0 && cx.sh.editor_status == -2) {
        cx.sh.current_line = cx.sh.continue_line - 1;
        cx.sh.editor_status = 0;
      }
      return true;
    case scan::kF7:
      clear_screen_80(cx);
      cx.mem.str[0].clear();  // command-line parameters reach only the first run
      cx.sh.trace = false;
      run_program(cx);
      return true;
    case scan::kF8:
      clear_screen_80(cx);
      cx.sh.trace = true;
      continue_run(cx);
      return true;
    case scan::kAltF7:
      clear_screen_80(cx);
      continue_run(cx);
      return true;
    case scan::kF9:
      clear_screen_80(cx);
      command_mode(cx);
      return true;
    case scan::kF10: clear_screen_80(cx); exit_program(cx);
    default: return false;
  }
}

}  // namespace

void main_menu(Context& cx) {
  for (;;) {
    try {
      draw_menu(cx);
    } catch (Fault& f) {
      on_fault(cx, f.code);
    }
    for (;;) {
      Key k = cx.pc.wait_key();
      if (!k.extended()) continue;
      bool acted = false;
      try {
        acted = act(cx, k.scan);
      } catch (Fault& f) {
        on_fault(cx, f.code);
        acted = true;
      }
      if (acted) break;
    }
  }
}

}  // namespace torva
