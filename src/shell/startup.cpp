// Start-up: from the seeding of the random generator to the main menu, and
// the small screen and keyboard helpers of the shell.
#include "shell/startup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/context.h"
#include "files/title_line.h"
#include "host/confinement.h"
#include "host/host_files.h"
#include "host/input_bounds.h"
#include "lang/memory.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "shell/faults.h"
#include "shell/palette.h"
#include "shell/run_control.h"
#include "shell/session_exit.h"

namespace torva {

void clear_screen_80(Context& cx) {
  TextScreen& t = cx.pc.text;
  cx.pc.show_text(80);
  t.set_colour(7, 0);
  t.clear();
}

void wait_key(Context& cx) { cx.pc.wait_key(); }

void flush_keyboard(Context& cx) { cx.pc.flush_keys(); }

// A plain split of the own path, enough for a path the platform built
// itself; the 8.3 name checks of the general path splitter would refuse a
// home folder with a long or unusual name, which is no reason not to start.
bool derive_home_names(const std::string& exe_path, HomeNames& out) {
  size_t slash = exe_path.rfind('\\');
  if (exe_path.size() < 4 || slash == std::string::npos || slash + 1 >= exe_path.size()) return false;
  out.help_file = exe_path.substr(0, exe_path.size() - 3) + "hlp";
  out.work_stem = exe_path.substr(0, exe_path.size() - 4);
  out.program_dir = exe_path.substr(0, slash + 1);
  for (char& c : out.program_dir) c = ascii_upper(c);
  return true;
}

long count_help_lines(const std::string& dos_path) {
  // A file that cannot be read, is no ordinary file (a pipe, a device) or is
  // far larger than any help file leaves help unavailable like a missing
  // one, without a wait at the start.
  std::string bytes;
  try {
    bytes = read_whole_file(dos_path, bounds::kHelpFileBytes);
  } catch (const Fault&) {
    return 0;
  }
  return long(std::count(bytes.begin(), bytes.end(), '\r'));
}

namespace {

// Runs one step of the shell; a fault it raises goes to on_fault, which
// reports it and returns here (or ends the program).
template <class Step>
void guarded(Context& cx, Step step) {
  try {
    step();
  } catch (Fault& f) {
    on_fault(cx, f.code);
  }
}

void find_home(Context& cx) {
  HomeNames home;
  if (!derive_home_names(cx.sh.exe_path, home)) raise_fault(fault::kOutOfMemory);
  cx.sh.help_file = cx.sh.installed_help.empty() ? home.help_file : cx.sh.installed_help;
  cx.sh.work_stem = home.work_stem;
  // A confined run keeps its screen files in its own folder: the home is
  // not its to write, and runs side by side must not share them.
  if (!confinement_folder().empty()) cx.sh.work_stem = dos_path_of_host(confinement_folder() + "/TORVA");
  cx.sh.program_dir = home.program_dir;
  cx.sh.memory_budget = initial_memory_budget(cx);
  if (cx.sh.memory_budget < 0) raise_fault(fault::kOutOfMemory);
}

void check_help_file(Context& cx) {
  // A confined run reaches no file outside its folder, the help file neither.
  cx.sh.help_lines = confinement_folder().empty() ? int(count_help_lines(cx.sh.help_file)) : 0;
  if (cx.sh.help_lines == 0) cx.sh.help_file.clear();
}

void take_file_name(Context& cx, const std::string& tail) {
  CommandLine cl = parse_command_line(cx, tail);
  std::string name = cl.file_name;
  if (name.find('.') == std::string::npos) name += ".MRT";
  cx.sh.start_mode = cl.start_mode;
  cx.sh.current_file = cl.file_name.empty() ? std::string() : name;
  if (!cl.file_name.empty()) cx.sh.title_line = title_for(name);
}

}  // namespace

void start_up(Context& cx, const std::string& raw_tail) {
  // Seconds since midnight, to the millisecond, so two starts in one
  // second still differ.
  cx.rng.seed(uint32_t(std::llround(cx.pc.time_of_day() * 1000)));
  // Faults are caught around each step below and handed to on_fault. The
  // storage and the program store exist with the context, all empty.
  std::string tail = raw_tail.substr(std::min(raw_tail.find_first_not_of(' '), raw_tail.size()));
  cx.sh.title_line = ru("Имя файла отсутствует");
  guarded(cx, [&] {
    TextScreen& t = cx.pc.text;
    t.set_active_page(0);
    t.set_shown_page(0);
    t.set_colour(7, 0);
    t.set_width(80);
    t.newline();
  });
  cx.gfx.message_row = 25;
  cx.sh.division_mode = -1;
  cx.mem.str[0].clear();
  cx.sh.current_file.clear();
  guarded(cx, [&] { find_home(cx); });
  guarded(cx, [&] { check_help_file(cx); });
  guarded(cx, [&] { take_file_name(cx, tail); });
  cx.sh.modified = 0;
  cx.sh.current_line = 0;
  guarded(cx, [&] {
    init_palette(cx);
    clear_screen_80(cx);
    reset_run_state(cx);
    flush_keyboard(cx);
    if (Frontend* fe = cx.pc.frontend()) fe->start_up_flushed(cx.pc);
  });
  if (cx.sh.start_mode != 0) {
    int loaded = 0;
    guarded(cx, [&] {
      // A positive modified flag makes the dialog load the current file
      // name without asking; it means nothing once the load is done.
      cx.sh.modified = 1;
      loaded = cx.services.file_dialog ? cx.services.file_dialog(cx, 1) : 0;
      cx.sh.modified = 0;
    });
    if (loaded == 0) exit_program(cx);
    if (cx.sh.start_mode == 69) {
      guarded(cx, [&] { edit_at_cursor(cx); });
    } else {
      guarded(cx, [&] {
        clear_screen_80(cx);
        cx.sh.trace = false;
        run_program(cx);
      });
    }
  } else {
    guarded(cx, [&] { show_about(cx, 1); });
  }
  main_menu(cx);
}

}  // namespace torva
