// Entry point: platform options, the frontend, the virtual PC, and the
// session from start-up to its end.
#include <unistd.h>

#include <chrono>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "build_info.h"
#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "frontends/key_script_file.h"
#include "frontends/sdl_module.h"
#include "frontends/terminal_frontend.h"
#include "host/bmp_writer.h"
#include "host/confinement.h"
#include "host/home_folder.h"
#include "host/host_files.h"
#include "host/options.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "run_outputs.h"
#include "shell/close_request.h"
#include "shell/recovery.h"
#include "shell/run_record.h"
#include "shell/services.h"
#include "shell/startup.h"
#ifdef __EMSCRIPTEN__
#include "host/web_home.h"
#include "shell/web_page_services.h"
#endif

// For the sanitizer build's leak check: libdbus keeps what SDL's input
// method asked of it for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using namespace torva;

constexpr int kUsageError = kUsageErrorStatus, kInternalError = kInternalErrorStatus;

bool stdin_is_terminal() {
#ifdef __EMSCRIPTEN__
  return web_stdin_is_terminal();
#else
  return isatty(STDIN_FILENO);
#endif
}

int complain(const std::string& message, int status) {
  std::cerr << "torva: " << message << "\n";
  return status;
}

// The key script: the --keys file, else standard input when it is no terminal.
bool read_script(const PlatformOptions& o, std::string& text, std::string& error) {
  if (!o.keys_file.empty()) return read_key_script_file(o.keys_file, text, error);
  if (!stdin_is_terminal()) return read_key_script(STDIN_FILENO, "на стандартном вводе", text, error);
  return true;
}

// The dump goes where it was asked for even if the session changed directory.
std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) + "/" + path : path;
}

}  // namespace

int main(int argc, char** argv) {
  PlatformOptions o;
  try {
    o = parse_platform_options(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    return complain(e.what(), kUsageError);
  }
  if (o.help) {
    std::cout << usage_text();
    return 0;
  }
  if (o.version) {
    std::cout << "torva " << build::kVersion << "\n";
    return 0;
  }
  const Home home = settle_home(home_request(o.home));
  if (!home.error.empty()) return complain(home.error, kUsageError);
  if (!home.warning.empty()) complain(home.warning, 0);
  remember_host_folder(home.folder);
  remember_host_folder(home.data);

  // Before any frontend sets up handlers of its own.
  install_recovery(recovery_folders(home.folder));
  std::unique_ptr<Frontend> frontend;
  HeadlessFrontend* headless = nullptr;
  ScreenKind kind = choose_screen(o, stdin_is_terminal(), display_present());
  auto sound = [&] {
    std::string why_not;  // the window sounds only when a device opened
    return o.mute ? nullptr : open_tone_player(why_not);
  };
  if (kind == ScreenKind::window) {
    std::string why_not;
    frontend = open_window_frontend(WindowOptions{o.scale, &builtin_font()}, sound(), why_not);
    if (!frontend) {
      // One line, then the terminal as without a display.
      std::cerr << "torva: окно (--screen=window) не открылось: " << why_not << "; работаем в терминале\n";
      kind = ScreenKind::terminal;
    }
  }
  switch (kind) {
    case ScreenKind::window: break;
    case ScreenKind::terminal:
      frontend = make_terminal_frontend(TerminalOptions{o.centre, o.mute},
                                        o.mute ? TonePlayerOpener() : TonePlayerOpener(open_tone_player));
      if (!frontend)
        return complain(
            "экрану terminal нужен терминал на стандартном вводе и выводе; "
            "без терминала используйте --screen=headless",
            kUsageError);
      break;
    case ScreenKind::headless: {
      std::string text, error;
      if (!read_script(o, text, error)) return complain(error, kUsageError);
      try {
        auto h = std::make_unique<HeadlessFrontend>(parse_key_script(text));
        headless = h.get();
        frontend = std::move(h);
      } catch (const std::invalid_argument& e) {
        return complain(e.what(), kUsageError);
      }
      break;
    }
  }
  const std::string dump_file = absolute(o.dump_file);
  for (std::string* f : {&o.report_file, &o.transcript_file, &o.last_screen_file, &o.expect_file})
    *f = absolute(*f);
  if (o.confine_files) confine_files_to(".");
  if (o.refuse_host_commands) refuse_host_commands();
  const auto wall_start = std::chrono::steady_clock::now();

  Machine pc(frontend.get());
  pc.watch.on = o.watch;
  // (Keys typed ahead from the start are queued by the start-up, after its
  // flush, not here.)
  if (headless && o.time_limit) headless->set_time_limit(*o.time_limit);
  auto cx = std::make_unique<Context>(pc);
  cx->sh.exe_path = home_exe_dos_path(home);
  cx->sh.installed_help = outside_help_dos_path(home);
  install_services(*cx);
  watch_for_recovery(cx.get());
  install_close_handler(*cx);
#ifdef __EMSCRIPTEN__
  install_web_page_services(*cx);
#endif

  int status = 0;
  std::string internal;  // what went wrong, when something escaped the shell
  try {
    start_up(*cx, o.tail);
  } catch (const SessionEnd& e) {
    status = e.status;
    // A run cut short by the session's end: the program's own end of the
    // session (0), a key script with no key left for it (3), the time limit.
    end_run_record(*cx, status == kTimeLimitStatus       ? RunEnd::time_limit
                        : status == kKeysExhaustedStatus ? RunEnd::input_exhausted
                                                         : RunEnd::ended);
  } catch (const Fault& f) {
    internal = "внутренняя ошибка: необработанный сбой " + std::to_string(f.code);
  } catch (const std::exception& e) {
    internal = std::string("внутренняя ошибка: ") + e.what();
  } catch (...) {
    internal = "внутренняя ошибка";
  }
  // An abnormal end saves a changed program before anything else is tried.
  const bool at_risk = !internal.empty() && program_at_risk();
  const char* recovered = at_risk ? write_recovery() : nullptr;
  watch_for_recovery(nullptr);
  if (!internal.empty()) status = kInternalError;
  frontend->finish(pc, status);  // the terminal is the user's again before we write to it

  if (headless) {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    status = write_run_outputs(*cx, o, status, SessionTimes{headless->elapsed(), wall}, internal);
    if (!dump_file.empty()) {
      std::ofstream out(dump_file, std::ios::binary | std::ios::trunc);
      out << format_dump(pc);
      out.close();
      if (!out) {
        if (internal.empty()) internal = "не удаётся записать снимок экранов в " + dump_file;
        status = kInternalError;
      }
      // The graphics screen as the program's own picture export would write it.
      if (pc.graphics_used()) {
        try {
          write_bmp_file(dump_file + ".bmp", pc.graphics, cx->gfx.palette);
        } catch (const Fault&) {
          if (internal.empty())
            internal = "не удаётся записать снимок графического экрана в " + dump_file + ".bmp";
          status = kInternalError;
        }
      }
    } else if (o.expect_file.empty()) {  // with --expect, standard output is the diff's
      std::cout << format_shown_rows(pc) << std::flush;
    }
  }
  if (!internal.empty()) {
    complain(internal, status);
    if (at_risk) tell_recovery(recovered);
  }
  return status;
}
