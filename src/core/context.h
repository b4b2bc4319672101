// All state of the running system in one place: the program store and the
// shared values, the language storage, the graphics state and the virtual
// PC. Every part receives the context and reads and writes it directly.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "core/edit_history.h"
#include "core/label_index.h"
#include "core/language_storage.h"
#include "core/program_store.h"
#include "core/run_record.h"
#include "pc/machine.h"

namespace torva {

struct Context;
struct LineError;          // a failing line's error (lang/errors.h)
struct PrescannedProgram;  // the pre-scanned lines, kept by the language layer

// How the program file in use was written, so that a save gives its bytes
// back: CP866 with CR LF unless it was read as UTF-8 (with its byte-order
// mark and its bare LF line ends, if it had them).
struct ProgramFileForm {
  bool utf8 = false;
  bool bom = false;
  bool bare_lf = false;
  bool operator==(const ProgramFileForm&) const = default;
};

// Whether two floats are the same to the last bit: -0 is not 0 here, and a
// NaN is itself.
// (memcmp, not std::bit_cast: the web build's C++ library lacks that.)
inline bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The shared values that a program line can change, as one value: the proof
// mode takes it before a line and compares it whole afterwards, so a value
// added here is compared too.
struct RunState {
  size_t operand_cursor = 0;  // 1-based column where a command's next operand starts
  int current_line = 0;
  int executing_line = 0;
  bool trace = false;
  std::string stop_message;
  int error_number = 0;  // err::none
  int error_column = 0;
  int indent_count = 0;
  int division_mode = -1;
  float angle_mode = 0;
  float last_key = 0;
  float fill_index = 0, fill_row = 0, fill_col = 0;
  int editor_line = 1, editor_column = 1;
  int editor_status = 0;
  int continue_line = 0;
  int modified = 0;
  bool temp_screen_files = false;
  bool operator==(const RunState&) const = default;
  // == and the floats above by their bits; a float added above goes here too.
  bool same_as(const RunState& o) const {
    return *this == o && same_bits(angle_mode, o.angle_mode) && same_bits(last_key, o.last_key) &&
           same_bits(fill_index, o.fill_index) && same_bits(fill_row, o.fill_row) &&
           same_bits(fill_col, o.fill_col);
  }
};

// Shared values through which the shell, interpreter, editor and dialogs talk.
struct Shared : RunState {
  ProgramStore program;
  std::string line;  // the line buffer
  bool command_mode = false;
  bool editing = false;     // the editor is open: its changes are in the store already
  long lines_executed = 0;  // lines run since the run from line 1 began
  float start_mode = 0;
  float memory_budget = 0;

  std::string current_file;
  ProgramFileForm file_form;
  std::string title_line;
  std::string help_file;
  int help_lines = 0;
  std::string program_dir;
  std::string work_stem;
  std::string exe_path;  // DOS form, e.g. C:\WORK\BUILD\TORVA.EXE
  // DOS path of the install's help file when the home has none of its own
  // (a per-user home); "" = the one beside the program's path.
  std::string installed_help;
};

// Graphics state shared by the screen commands, the error report and the
// screen preservation.
struct Graphics {
  bool text_flag = false;      // set by `text`
  bool graphics_flag = false;  // set by `graf`
  int message_row = 25;
  float origin = 479;
  float cur_x = 0, cur_y = 0;
  float drawing_colour = 7;
  float background_colour = 0;
  std::array<uint32_t, 16> palette{};
  bool operator==(const Graphics&) const = default;
  // == and the floats above by their bits; a float added above goes here too.
  bool same_as(const Graphics& o) const {
    return *this == o && same_bits(origin, o.origin) && same_bits(cur_x, o.cur_x) &&
           same_bits(cur_y, o.cur_y) && same_bits(drawing_colour, o.drawing_colour) &&
           same_bits(background_colour, o.background_colour);
  }
};

// Output screen snapshot of the text screen (rows 1..25, cols 1..80).
struct ScreenSnapshot {
  std::array<std::array<uint32_t, 81>, 26> cell{};
  int row = 1, col = 1;
};

// The editor, the file dialog and the help viewer reach the shell through
// these, so that tests can put doubles in their place; install_services
// connects the real ones. An empty function is skipped by its callers.
struct Services {
  // Editor on the program store; returns the editor status.
  std::function<int(Context&)> edit_program;
  // Load (1) or save (-1) dialog; returns 0 when it failed or loaded nothing.
  std::function<int(Context&, int action)> file_dialog;
  // Help viewer on the given text page.
  std::function<void(Context&, int page)> show_help;
  // The user's side of an interpreter error during a run: the output screen
  // kept, the report row, the key wait and the editor at the column.
  std::function<void(Context&, const LineError&)> show_error;
  // The program's `exit`: the changed program offered for saving, the
  // session ended.
  std::function<void(Context&)> exit_program;
};

// True when the environment has TORVA_BOTH_WAYS=1 (read once): every
// context then starts in the proof mode below, so that the test suite of an
// ordinary build runs both ways without a build of its own.
bool both_ways_from_environment();

// The proof mode: every line that has a pre-scanned form also runs from its
// text, and the two outcomes are compared (variables, strings, arrays, text
// table, error number and column, stop message, current line, screen). A
// difference goes to `on_difference`; without one it ends the process.
// On for every context by TORVA_BOTH_WAYS=1; tests switch it on for one.
struct BothWays {
  bool on = both_ways_from_environment();
  std::function<void(const std::string&)> on_difference;
  long compared = 0;  // lines run both ways
};

struct Context {
  explicit Context(Machine& machine) : pc(machine) {}
  Machine& pc;
  Shared sh;
  Storage mem;
  Graphics gfx;
  ScreenSnapshot snapshot;
  RunRecord run;
  std::mt19937 rng{12345};
  bool fault_active = false;  // on_fault is working
  int last_pick = 0;          // list picker's remembered item
  int help_top = 0;           // help viewer's scroll position
  EditHistory edit_history;   // the editor's undo and redo
  float calc_value = 0;       // calculator's display value
  float calc_memory = 0;      // calculator's memory cell
  Services services;
  LabelIndex labels;
  std::shared_ptr<PrescannedProgram> prescanned;
  BothWays both_ways;
};

}  // namespace torva
