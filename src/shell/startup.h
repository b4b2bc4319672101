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

void clear_screen_80(Context& cx);
void wait_key(Context& cx);
void flush_keyboard(Context& cx);
}  // namespace torva
