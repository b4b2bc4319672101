// The DOS command tail: empty, "/?", "/E name", "/R name params" or
// "name params".
#include <string>

#include "core/context.h"
#include "pc/cp866.h"
#include "shell/startup.h"

namespace torva {

namespace {

// A message on a line of its own, then the session ends.
[[noreturn]] void refuse(Context& cx, std::string_view utf8) {
  TextScreen& t = cx.pc.text;
  if (t.col() != 1) t.newline();
  t.print(ru(utf8));
  t.newline();
  cx.pc.end_session(0);
}

// "NAME PARAMS": the name before the first blank; the rest becomes $0.
std::string split_parameters(Context& cx, const std::string& text) {
  size_t blank = text.find(' ');
  if (blank == std::string::npos) return text;
  cx.mem.str[0] = text.substr(blank + 1);
  return text.substr(0, blank);
}

}  // namespace

CommandLine parse_command_line(Context& cx, const std::string& tail) {
  // The keyword table of the command lookup is a constant (kKeywords), so
  // there is nothing to build before the first line runs.
  CommandLine cl;
  if (tail.empty() || tail == "/") return cl;
  if (tail[0] == '/') {
    char option = ascii_upper(tail[1]);
    if (option == '?') {
      show_about(cx, 0);
      cx.pc.end_session(0);
    }
    if (option != 'E' && option != 'R') refuse(cx, "неверные параметры");
    // The third character (normally a blank) is skipped unexamined.
    std::string name = tail.size() > 3 ? tail.substr(3) : std::string();
    if (name.empty()) refuse(cx, "нет имени файла");
    cl.file_name = option == 'R' ? split_parameters(cx, name) : name;
    cl.start_mode = float(option);
    return cl;
  }
  cl.file_name = split_parameters(cx, tail);
  cl.start_mode = 'R';
  return cl;
}

}  // namespace torva
