// Start-up, command line, about screen and the main menu.
#pragma once
#include <string>

namespace torva {
struct Context;

struct CommandLine {
  std::string file_name;
  float start_mode = 0;  // 0, 69 edit, 82 run
};
// May end the session ("/?", a bad option, a missing name).
CommandLine parse_command_line(Context& cx, const std::string& tail);
void show_about(Context& cx, int mode);
[[noreturn]] void main_menu(Context& cx);
// Everything from the seeding of the random generator to the main menu.
[[noreturn]] void start_up(Context& cx, const std::string& tail);

// Names derived from the program's own DOS path C:\DIR\TORVA.EXE: the
// help file C:\DIR\TORVA.hlp, the work file stem C:\DIR\TORVA and the
// program directory C:\DIR\ (upper case). False when the path has no
// directory to split.
struct HomeNames {
  std::string help_file, work_stem, program_dir;
};
bool derive_home_names(const std::string& exe_path, HomeNames& out);

// Number of CR bytes in the file at the DOS path; 0 when it is missing,
// empty, unreadable, no ordinary file or above the help file bound.
long count_help_lines(const std::string& dos_path);

void clear_screen_80(Context& cx);
void wait_key(Context& cx);
void flush_keyboard(Context& cx);
}  // namespace torva
