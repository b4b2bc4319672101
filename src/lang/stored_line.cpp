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
  // The line buffer is not touched in this case and still holds the text of an earlier line.
  if (last == std::string::npos) return false;
  cx.sh.line.assign(stored, 0, last + 1);
  return true;
}

// ---- the proof mode ----

// Where the text screen stands: its contents by their change counters.
struct ScreenMark {
  uint64_t text, graphics;
  int row, col, active, shown;
  bool operator==(const ScreenMark&) const = default;
};

// How a line ended: normally (with or without the keyboard poll), with an
// error, or with a fault.
struct Ending {
  bool poll = false;
  bool failed = false;
  LineError error;
  int fault = -1;  // none
  bool operator==(const Ending&) const = default;
};

// What a line may change. Everything compares as a whole, and every number
// by its bits as well: -0 against 0 is a difference.
struct Observed {
  Storage mem;
  struct Rest {
    RunState run;
    Graphics gfx;
    ScreenMark screen;
    uint64_t program;
    Ending ending;
    bool operator==(const Rest&) const = default;
    bool same_as(const Rest& o) const { return *this == o && run.same_as(o.run) && gfx.same_as(o.gfx); }
  } rest;

  explicit Observed(Context& cx)
      : mem(cx.mem),
        rest{cx.sh,
             cx.gfx,
             {cx.pc.text.generation(), cx.pc.graphics.generation(), cx.pc.text.row(), cx.pc.text.col(),
              cx.pc.text.active_page(), cx.pc.text.shown_page()},
             cx.sh.program.changes(),
             {}} {}

  void restore(Context& cx) const {
    cx.mem = mem;
    cx.gfx = rest.gfx;
    static_cast<RunState&>(cx.sh) = rest.run;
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

// Names of the parts of the observed values that differ; empty when none does.
std::string differences(const Observed& a, const Observed& b) {
  if (same_storage(a.mem, b.mem) && a.rest.same_as(b.rest)) return {};
  std::string d;
  auto check = [&](bool same, const char* name) {
    if (!same) d += std::string(d.empty() ? "" : ", ") + name;
  };
  check(same_storage(a.mem, b.mem), "storage");
  check(a.rest.run.same_as(b.rest.run), "run state");
  check(a.rest.gfx.same_as(b.rest.gfx), "graphics state");
  check(a.rest.screen == b.rest.screen, "screen");
  check(a.rest.program == b.rest.program, "program store");
  check(a.rest.ending.poll == b.rest.ending.poll, "keyboard poll");
  check(a.rest.ending.error == b.rest.ending.error && a.rest.ending.failed == b.rest.ending.failed,
        "error (number, column, message)");
  check(a.rest.ending.fault == b.rest.ending.fault, "fault");
  return d;
}

void report_difference(Context& cx, int n, const std::string& what) {
  std::string message = "line " + std::to_string(n) + " \"" + cx.sh.program[n] +
                        "\": the pre-scanned and the text run differ in " + what;
  // With a handler installed the call returns and the caller carries on with the line; without one
  // the process aborts after printing the message.
  if (cx.both_ways.on_difference) {
    cx.both_ways.on_difference(message);
    return;
  }
  std::fprintf(stderr, "torva: %s\n", message.c_str());
  std::abort();
}

// Runs `line` and notes how it ended; an error or a fault is caught.
template <class Line>
Ending ending_of(Line line) {
  Ending e;
  try {
    e.poll = line();
  } catch (const LineError& le) {
    e.failed = true;
    e.error = le;
  } catch (const Fault& f) {
    e.fault = f.code;
  }
  return e;
}

}  // namespace

// Runs the plan, then the text from the same state, compares, and keeps
// the text run's outcome (its error or fault raised again); the keyboard is
// polled once, after both.
void run_both_ways(Context& cx, int n, const LinePlan& plan) {
  ++cx.both_ways.compared;
  const Observed before(cx);
  Ending planned = ending_of([&] { return run_plan(cx, plan) == PlanOutcome::kPoll; });
  Observed fast(cx);
  fast.rest.ending = planned;
  before.restore(cx);
  Ending texted = ending_of([&] { return load_line(cx, n) && execute_line_unpolled(cx); });
  Observed text(cx);
  text.rest.ending = texted;
  std::string d = differences(fast, text);
  if (!d.empty()) report_difference(cx, n, d);
  if (texted.failed) throw texted.error;
  if (texted.fault >= 0) raise_fault(texted.fault);
  if (texted.poll) poll_keyboard(cx);
}

// The plans of the store as it stands now: all dropped when it changed.
PrescannedProgram& current_plans(Context& cx) {
  std::shared_ptr<PrescannedProgram>& pp = cx.prescanned;
  // The first call creates a full table. Later calls blank the entries in place, so the vector
  // keeps its size and its elements keep their addresses, but a plan read earlier through a
  // reference is gone.
  if (!pp) pp = std::make_shared<PrescannedProgram>();
  else
    for (LinePlan& p : pp->plans) p = LinePlan{};
  // Blanking wiped the end marker too, so it is set again on each call; it sits one past the last
  // program line.
  pp->plans[kProgramLines + 1].run = LinePlan::Run::kEnd;
  pp->changes = cx.sh.program.changes();
  return *pp;
}

// The plan is built from the stored text with its trailing blanks, which load_line would have cut
// off.
void build_plan(Context& cx, int n, LinePlan& plan) { plan = build_line_plan(cx, cx.sh.program[n]); }

void run_text_line(Context& cx, int n) {
  if (load_line(cx, n)) execute_line(cx);
}

}  // namespace torva
