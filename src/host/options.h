// The host command line: platform options first (they begin with "--"),
// then the DOS command tail.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/output_compare.h"

namespace torva {

enum class ScreenKind { window, terminal, headless };

struct PlatformOptions {
  std::optional<ScreenKind> screen;   // none given: chosen by choose_screen
  std::string keys_file;              // host path of the key script, "" = none
  std::string dump_file;              // host path of the dump, "" = none
  std::optional<double> time_limit;   // headless: seconds, virtual or real, whichever first
  std::string report_file;            // headless: the run-outcome report (JSON)
  std::string transcript_file;        // headless: the run's text output (UTF-8)
  std::string last_screen_file;       // headless: the program's last screen, in the dump's form
  std::string expect_file;            // headless: the expected transcript
  CompareOptions compare;             // how the transcript meets it
  bool confine_files = false;         // the program's files stay in the working folder
  bool refuse_host_commands = false;  // dosc refused
  bool help = false;
  bool version = false;
  std::string home;    // --home=: the program's home chosen on purpose, "" = none
  bool centre = true;  // terminal: centre the screen, else top-left
  int scale = 0;       // window: starting scale, 0 = what fits the display
  bool mute = false;   // no sound
  bool watch = false;  // the watch panel on from the start
  std::string tail;    // DOS command tail: CP866, upper case
};

// Parses the arguments after the program name. A lone "--" ends the
// options. Throws std::invalid_argument with a message for the user.
PlatformOptions parse_platform_options(const std::vector<std::string>& args);

// The words of the tail joined with blanks, in CP866 and upper case as DOS
// gave it, leading blanks removed.
std::string command_tail(const std::vector<std::string>& utf8_words);

// The frontend to build: the one asked for; headless when a key script or a
// dump was asked for or standard input is not a terminal; else the window
// when a display is there (DISPLAY or WAYLAND_DISPLAY), else terminal.
ScreenKind choose_screen(const PlatformOptions& options, bool stdin_is_terminal, bool display);

// Whether the environment names a display for a window.
bool display_present();

// Exit statuses besides 0 (the session ended) and those of the usage text.
constexpr int kInternalErrorStatus = 1, kUsageErrorStatus = 2, kKeysExhaustedStatus = 3,
              kOutputDiffersStatus = 5;

// Text of --help (UTF-8).
std::string usage_text();

}  // namespace torva
