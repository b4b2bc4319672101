/*
 * Reads the platform options at the front of the command line, refuses wrong ones with an
 * exception carrying a Russian message, and picks the kind of screen. The parser stops at the
 * first argument that does not begin with "--" or just after a bare "--"; what remains becomes the
 * DOS command line in `command_tail`. The conflict between a chosen screen and the headless
 * options is tested after the loop, so the order of options does not matter for it.
 * `choose_screen` expects options that have passed this test and uses the same `asks_headless`.
 */
#include "host/options.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "pc/cp866.h"

namespace torva {
namespace {

// Value of "--name=value", or nothing when `arg` is another option.
std::optional<std::string> value_of(std::string_view arg, std::string_view name) {
  // The length is tested first, so that the character after the name can be read. "--home=" gives
  // an empty string, not nothing, which lets the caller complain about the missing value; a bare
  // "--home" gives nothing.
  if (arg.size() <= name.size() || arg.substr(0, name.size()) != name || arg[name.size()] != '=')
    return std::nullopt;
  return std::string(arg.substr(name.size() + 1));
}

[[noreturn]] void bad(const std::string& message) {
  throw std::invalid_argument(message + " (torva --help перечисляет параметры)");
}

// A positive number of seconds, such as 2 or 0.5.
double seconds_of(const std::string& v) {
  size_t used = 0;
  double s = 0;
  try {
    // stod stops at the first character that is no part of a number and leaves the count in
    // `used`: "2s" gives 1 of 2 characters and is refused below. It also accepts "inf" and "nan",
    // hence the isfinite test.
    s = std::stod(v, &used);
  } catch (const std::exception&) {
    // Text that is no number, or one out of range, ends in the same message as other bad values.
    used = 0;
  }
  if (used == 0 || used != v.size() || !std::isfinite(s) || s <= 0)
    bad("--time-limit= требует положительного числа секунд, а не \"" + v + "\"");
  return s;
}

// A file name after "--name=".
std::string file_of(const std::string& v, const char* name) {
  if (v.empty()) bad(std::string(name) + "= требует имени файла");
  return v;
}

// Options that only the headless screen has.
bool asks_headless(const PlatformOptions& o) {
  // The time limit counts by being present. Both forms of --confine set `confine_files`, so the
  // ban on host commands needs no test of its own. An option added here is at once refused with
  // other screens and leads to headless when no screen is named.
  return !o.keys_file.empty() || !o.dump_file.empty() || o.time_limit || !o.report_file.empty() ||
         !o.transcript_file.empty() || !o.last_screen_file.empty() || !o.expect_file.empty() ||
         o.confine_files;
}

}  // namespace

PlatformOptions parse_platform_options(const std::vector<std::string>& args) {
  PlatformOptions o;
  // Declared outside the loop, because afterwards it marks the first word of the DOS command line.
  size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view a = args[i];
    // Anything else, such as "/E" or a file name, ends the options; a "--mute" after it belongs to
    // the DOS command line.
    if (a.substr(0, 2) != "--") break;
    if (a == "--") {
      // The "--" itself is skipped, so in "-- --x" the DOS command line starts with "--x".
      ++i;
      break;
    }
    if (a == "--help") {
      // Parsing goes on, so a wrong option after --help is still refused.
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (auto v = value_of(a, "--home")) {
      if (v->empty()) bad("--home= требует имени папки");
      // A repeated option overwrites the earlier value: the last --home counts.
      o.home = *v;
    } else if (auto v = value_of(a, "--screen")) {
      if (*v == "window") o.screen = ScreenKind::window;
      else if (*v == "terminal") o.screen = ScreenKind::terminal;
      else if (*v == "headless") o.screen = ScreenKind::headless;
      else bad("неизвестный экран \"" + *v + "\": нужен window, terminal или headless");
    } else if (auto v = value_of(a, "--keys")) {
      if (v->empty()) bad("--keys= требует имени файла");
      o.keys_file = *v;
    } else if (auto v = value_of(a, "--dump")) {
      if (v->empty()) bad("--dump= требует имени файла");
      o.dump_file = *v;
    } else if (auto v = value_of(a, "--time-limit")) {
      o.time_limit = seconds_of(*v);
    } else if (auto v = value_of(a, "--report")) {
      o.report_file = file_of(*v, "--report");
    } else if (auto v = value_of(a, "--transcript")) {
      o.transcript_file = file_of(*v, "--transcript");
    } else if (auto v = value_of(a, "--last-screen")) {
      o.last_screen_file = file_of(*v, "--last-screen");
    } else if (auto v = value_of(a, "--expect")) {
      o.expect_file = file_of(*v, "--expect");
    } else if (auto v = value_of(a, "--compare")) {
      std::optional<CompareMode> m = compare_mode_named(*v);
      if (!m) bad("неизвестное сравнение \"" + *v + "\": нужен exact, trim или numbers");
      o.compare.mode = *m;
    } else if (auto v = value_of(a, "--tolerance")) {
      size_t used = 0;
      double t = -1;
      try {
        t = std::stod(*v, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      // Zero is allowed here, unlike for the time limit.
      if (used == 0 || used != v->size() || !std::isfinite(t) || t < 0)
        bad("--tolerance= требует неотрицательного числа, а не \"" + *v + "\"");
      o.compare.tolerance = t;
    } else if (a == "--confine") {
      o.confine_files = o.refuse_host_commands = true;
    } else if (auto v = value_of(a, "--confine")) {
      if (*v != "files") bad("--confine= знает только files (без него: и файлы, и команды ОС)");
      // Sets only the file switch and clears nothing, so a plain --confine given as well keeps its
      // ban on host commands in either order.
      o.confine_files = true;
    } else if (auto v = value_of(a, "--align")) {
      if (*v == "centre" || *v == "center") o.centre = true;
      else if (*v == "topleft") o.centre = false;
      else bad("неизвестное выравнивание \"" + *v + "\": нужен centre или topleft");
    } else if (auto v = value_of(a, "--scale")) {
      int n = 0;
      // A character that is no digit sets 1000, and from there every further step gives 1000
      // again, so "1x6" ends outside the range. "12" goes 1, 12. A digit is added only while n is
      // below 100, so n never passes 1000 and a long row of digits cannot overflow. An empty value
      // leaves 0 and is refused with the rest.
      for (char c : *v) n = (c >= '0' && c <= '9' && n < 100) ? n * 10 + (c - '0') : 1000;
      if (v->empty() || n < 1 || n > 16) bad("--scale= требует целого числа от 1 до 16");
      o.scale = n;
    } else if (a == "--mute") {
      o.mute = true;
    } else if (a == "--watch") {
      o.watch = true;
    } else {
      bad("неизвестный параметр " + std::string(a));
    }
  }
  // Only a screen named explicitly can conflict; without --screen these options make
  // `choose_screen` take headless.
  if (o.screen && *o.screen != ScreenKind::headless && asks_headless(o))
    bad("--keys, --dump, --time-limit, --report, --transcript, --last-screen, --expect и --confine "
        "действуют только с --screen=headless");
  // `i` is at most the number of arguments, so with no words left the range is empty and so is the
  // tail.
  o.tail = command_tail(std::vector<std::string>(args.begin() + long(i), args.end()));
  return o;
}

std::string command_tail(const std::vector<std::string>& words) {
  std::string joined;
  for (size_t i = 0; i < words.size(); ++i) {
    // One blank between words, however many the shell had removed; blanks inside a quoted word
    // stay.
    if (i) joined += ' ';
    joined += words[i];
  }
  // Converted before the capitals are made, since cp866_upper works on CP866 text. The words "/e"
  // and "prog.mrt" become "/E PROG.MRT".
  std::string tail = cp866_upper(utf8_to_cp866(joined));
  size_t first = tail.find_first_not_of(' ');
  // Only leading blanks are cut. A tail of blanks alone is tested for first, as substr with npos
  // would throw.
  return first == std::string::npos ? std::string() : tail.substr(first);
}

ScreenKind choose_screen(const PlatformOptions& o, bool stdin_is_terminal, bool display) {
  // An explicit choice wins over everything, also over input that is not a terminal.
  if (o.screen) return *o.screen;
  // Tested before the display, so a run with piped input opens no window even on a desktop.
  if (asks_headless(o) || !stdin_is_terminal) return ScreenKind::headless;
  return display ? ScreenKind::window : ScreenKind::terminal;
}

bool display_present() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as no display.
    if (v && *v) return true;
  }
  return false;
}

// Adjacent literals join into one string, so each line carries its own line end. Nothing ties this
// text to the parser: a new option, a changed range such as 1..16 for --scale, or another entry in
// `asks_headless` has to be written here by hand too.
std::string usage_text() {
  return "torva - текстовый миниредактор и интерпретатор языка Mirtel\n"
         "\n"
         "Вызов: torva [параметры платформы] [командная строка DOS]\n"
         "\n"
         "Параметры платформы (идут первыми):\n"
         "  --screen=window|terminal|headless  вид экрана; без него: headless, когда\n"
         "                                     стандартный ввод не терминал, иначе window,\n"
         "                                     когда есть дисплей (DISPLAY, WAYLAND_DISPLAY),\n"
         "                                     иначе terminal\n"
         "  --scale=N                          window: наибольший масштаб окна (1..16)\n"
         "  --watch                            панель наблюдения (строка и переменные) сразу;\n"
         "                                     <F12> включает и выключает её\n"
         "  --mute                             без звука\n"
         "  --align=centre|topleft             terminal: экран по центру или в левом верхнем углу\n"
         "  --keys=ФАЙЛ                        headless: сценарий нажимаемых клавиш\n"
         "                                     (без него: стандартный ввод, если это не терминал)\n"
         "  --dump=ФАЙЛ                        headless: снимок экранов в ФАЙЛ по окончании\n"
         "                                     (без него: строки показанной страницы на вывод)\n"
         "  --time-limit=СЕКУНДЫ               headless: конец сеанса, когда пройдёт столько\n"
         "                                     секунд (виртуального или реального времени,\n"
         "                                     что раньше); снимок экранов пишется\n"
         "  --report=ФАЙЛ                      headless: отчёт о выполнении программы (JSON):\n"
         "                                     как она кончилась, ошибка, строка и столбец,\n"
         "                                     время, последний экран (графика: ФАЙЛ.png)\n"
         "  --transcript=ФАЙЛ                  headless: весь текстовый вывод программы по\n"
         "                                     порядку (UTF-8), с ответами на vvod\n"
         "  --last-screen=ФАЙЛ                 headless: последний экран программы, как в\n"
         "                                     снимке --dump (графика: ФАЙЛ.bmp)\n"
         "  --expect=ФАЙЛ                      headless: сравнить вывод с ожидаемым;\n"
         "                                     различие - на вывод (unified diff)\n"
         "  --compare=exact|trim|numbers       как сравнивать: точно; без пробелов в концах\n"
         "                                     строк и пустых строк в конце (trim, так без\n"
         "                                     него); числа с допуском --tolerance\n"
         "  --tolerance=ЧИСЛО                  относительный допуск чисел (1e-6)\n"
         "  --confine[=files]                  headless: файлы программы - только в текущей\n"
         "                                     папке, команды ОС (dosc) запрещены (files:\n"
         "                                     только файлы)\n"
         "  --home=ПАПКА                       дом программы: файл помощи, папка USER,\n"
         "                                     временные файлы (переносная копия); без него:\n"
         "                                     TORVA_HOME, иначе папка программы, если в неё\n"
         "                                     можно писать, иначе $XDG_DATA_HOME/torva\n"
         "                                     (~/.local/share/torva)\n"
         "  --version                          версия torva\n"
         "  --help                             эта справка\n"
         "  --                                 конец параметров платформы\n"
         "\n"
         "Командная строка DOS:\n"
         "  torva                         заставка, затем главное меню\n"
         "  torva /?                      краткая справка программы\n"
         "  torva /E filename.ext         редактирование файла\n"
         "  torva [/R] filename.ext параметры\n"
         "                                выполнение файла (параметры попадают в $0)\n"
         "  Имя без точки получает расширение .MRT.\n"
         "\n"
         "Коды завершения: 0 - программа завершена; 2 - неверные параметры платформы;\n"
         "3 - в сценарии headless кончились клавиши; 4 - истекло время --time-limit;\n"
         "5 - программа завершилась, но вывод отличается от --expect (при совпадении 0);\n"
         "1 - внутренняя ошибка.\n";
}

}  // namespace torva
