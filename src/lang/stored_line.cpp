#include "lang/stored_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/context.h"
#include "lang/errors.h"
#include "lang/line_executor.h"
#include "lang/prescan.h"
#include "lang/prescanned_run.h"
#include "pc/fault.h"

namespace torva {

namespace {

// The line buffer receives the stored line without its trailing blanks.
// Returns false for a line of blanks, which is no form at all.
bool load_line(Context& cx, int n) {
  const std::string& stored = cx.sh.program[n];
  size_t last = stored.find_last_not_of(' ');
  if (last == std::string::npos) return false;
  cx.sh.line.assign(stored, 0, last + 1);
  return true;
}

// ---- the proof mode ----

// What a line may change, as far as the comparison looks.
struct Observed {
  Storage mem;
  Graphics gfx;
  int current_line, executing_line, error_number, error_column, indent_count, division_mode;
  int editor_line, editor_column, editor_status, continue_line, modified;
  size_t operand_cursor;
  float angle_mode, last_key, fill_index, fill_row, fill_col;
  std::string stop_message;
  uint64_t screen, graphics, program;
  int row, col, active, shown;
  bool poll = false;

  explicit Observed(Context& cx)
      : mem(cx.mem),
        gfx(cx.gfx),
        current_line(cx.sh.current_line),
        executing_line(cx.sh.executing_line),
        error_number(cx.sh.error_number),
        error_column(cx.sh.error_column),
        indent_count(cx.sh.indent_count),
        division_mode(cx.sh.division_mode),
        editor_line(cx.sh.editor_line),
        editor_column(cx.sh.editor_column),
        editor_status(cx.sh.editor_status),
        continue_line(cx.sh.continue_line),
        modified(cx.sh.modified),
        operand_cursor(cx.sh.operand_cursor),
        angle_mode(cx.sh.angle_mode),
        last_key(cx.sh.last_key),
        fill_index(cx.sh.fill_index),
        fill_row(cx.sh.fill_row),
        fill_col(cx.sh.fill_col),
        stop_message(cx.sh.stop_message),
        screen(cx.pc.text.generation()),
        graphics(cx.pc.graphics.generation()),
        program(cx.sh.program.changes()),
        row(cx.pc.text.row()),
        col(cx.pc.text.col()),
        active(cx.pc.text.active_page()),
        shown(cx.pc.text.shown_page()) {}

  void restore(Context& cx) const {
    cx.mem = mem;
    cx.gfx = gfx;
    Shared& sh = cx.sh;
    sh.current_line = current_line;
    sh.executing_line = executing_line;
    sh.error_number = error_number;
    sh.error_column = error_column;
    sh.indent_count = indent_count;
    sh.division_mode = division_mode;
    sh.editor_line = editor_line;
    sh.editor_column = editor_column;
    sh.editor_status = editor_status;
    sh.continue_line = continue_line;
    sh.modified = modified;
    sh.operand_cursor = operand_cursor;
    sh.angle_mode = angle_mode;
    sh.last_key = last_key;
    sh.fill_index = fill_index;
    sh.fill_row = fill_row;
    sh.fill_col = fill_col;
    sh.stop_message = stop_message;
  }
};

bool same_storage(const Storage& a, const Storage& b) {
  // Bitwise for numbers: the same result to the last bit, -0 and NaN included.
  auto same_floats = [](const auto& x, const auto& y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (std::memcmp(&x[i], &y[i], sizeof(float)) != 0) return false;
    return true;
  };
  return same_floats(a.var, b.var) && a.str == b.str && a.text_table == b.text_table &&
         a.text_capacity == b.text_capacity && a.text_count == b.text_count && a.a1.length == b.a1.length &&
         a.a1.members == b.a1.members && a.a1.slot == b.a1.slot && same_floats(a.a1.block, b.a1.block) &&
         a.a2.rows == b.a2.rows && a.a2.cols == b.a2.cols && a.a2.members == b.a2.members &&
         a.a2.slot == b.a2.slot && same_floats(a.a2.block, b.a2.block);
}

// Names of the observed values that differ; empty when none does.
std::string differences(const Observed& a, const Observed& b) {
  std::string d;
  auto check = [&](bool same, const char* name) {
    if (!same) d += std::string(d.empty() ? "" : ", ") + name;
  };
  auto bits = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  check(same_storage(a.mem, b.mem), "storage");
  const Graphics &g = a.gfx, &h = b.gfx;
  check(g.text_flag == h.text_flag && g.graphics_flag == h.graphics_flag && g.message_row == h.message_row &&
            bits(g.origin, h.origin) && bits(g.cur_x, h.cur_x) && bits(g.cur_y, h.cur_y) &&
            bits(g.drawing_colour, h.drawing_colour) && bits(g.background_colour, h.background_colour) &&
            g.palette == h.palette,
        "graphics state");
  check(a.current_line == b.current_line, "current line");
  check(a.executing_line == b.executing_line, "executing line");
  check(a.error_number == b.error_number, "error number");
  check(a.error_column == b.error_column, "error column");
  check(a.indent_count == b.indent_count, "indent");
  check(a.division_mode == b.division_mode, "division mode");
  check(a.editor_line == b.editor_line && a.editor_column == b.editor_column &&
            a.editor_status == b.editor_status && a.continue_line == b.continue_line &&
            a.modified == b.modified,
        "editor values");
  check(a.operand_cursor == b.operand_cursor, "operand cursor");
  check(bits(a.angle_mode, b.angle_mode) && bits(a.last_key, b.last_key), "modes");
  check(bits(a.fill_index, b.fill_index) && bits(a.fill_row, b.fill_row) && bits(a.fill_col, b.fill_col),
        "fill position");
  check(a.stop_message == b.stop_message, "stop message");
  check(a.screen == b.screen && a.graphics == b.graphics && a.row == b.row && a.col == b.col &&
            a.active == b.active && a.shown == b.shown,
        "screen");
  check(a.program == b.program, "program store");
  check(a.poll == b.poll, "keyboard poll");
  return d;
}

void report_difference(Context& cx, int n, const std::string& what) {
  std::string message = "line " + std::to_string(n) + " \"" + cx.sh.program[n] +
                        "\": the pre-scanned and the text run differ in " + what;
  if (cx.both_ways.on_difference) {
    cx.both_ways.on_difference(message);
    return;
  }
  std::fprintf(stderr, "torva: %s\n", message.c_str());
  std::abort();
}

// Runs the plan, then the text from the same state, compares, and keeps
// the text run's outcome; the keyboard is polled once, after both.
}  // namespace

void run_both_ways(Context& cx, int n, const LinePlan& plan) {
  ++cx.both_ways.compared;
  const Observed before(cx);
  PlanOutcome o = run_plan(cx, plan);
  Observed fast(cx);
  fast.poll = o == PlanOutcome::kPoll;
  if (o == PlanOutcome::kText) {
    // Falling back must leave everything as it was.
    Observed untouched = before;
    std::string d = differences(untouched, fast);
    if (!d.empty()) report_difference(cx, n, "what the fallback left: " + d);
    run_text_line(cx, n);
    return;
  }
  before.restore(cx);
  bool poll = false;
  try {
    if (load_line(cx, n)) poll = execute_line_unpolled(cx);
  } catch (const Fault& f) {
    report_difference(cx, n, "a fault " + std::to_string(f.code) + " of the text run only");
    throw;
  } catch (const LineError&) {
    // The plan ran to its end, so the text run should not have failed.
    std::string d = differences(fast, Observed(cx));
    report_difference(cx, n, "an error of the text run only" + (d.empty() ? "" : ": " + d));
    throw;
  }
  Observed text(cx);
  text.poll = poll;
  std::string d = differences(fast, text);
  if (!d.empty()) report_difference(cx, n, d);
  if (poll) poll_keyboard(cx);
}

// The plans of the store as it stands now: all dropped when it changed.
PrescannedProgram& current_plans(Context& cx) {
  std::shared_ptr<PrescannedProgram>& pp = cx.prescanned;
  if (!pp) pp = std::make_shared<PrescannedProgram>();
  else
    for (LinePlan& p : pp->plans) p = LinePlan{};
  pp->plans[kProgramLines + 1].run = LinePlan::Run::kEnd;
  pp->changes = cx.sh.program.changes();
  return *pp;
}

void build_plan(Context& cx, int n, LinePlan& plan) { plan = build_line_plan(cx, cx.sh.program[n]); }

void run_text_line(Context& cx, int n) {
  if (load_line(cx, n)) execute_line(cx);
}

}  // namespace torva
