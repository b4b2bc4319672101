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

// Where the text screen stands: its contents by their change counters.
struct ScreenMark {
  uint64_t text, graphics;
  int row, col, active, shown;
  bool operator==(const ScreenMark&) const = default;
};

// What a line may change. Everything but the storage compares as a whole;
// the storage's numbers compare by their bits, -0 and NaN included.
struct Observed {
  Storage mem;
  struct Rest {
    RunState run;
    Graphics gfx;
    ScreenMark screen;
    uint64_t program;
    bool poll = false;
    bool operator==(const Rest&) const = default;
  } rest;

  explicit Observed(Context& cx)
      : mem(cx.mem),
        rest{cx.sh,
             cx.gfx,
             {cx.pc.text.generation(), cx.pc.graphics.generation(), cx.pc.text.row(), cx.pc.text.col(),
              cx.pc.text.active_page(), cx.pc.text.shown_page()},
             cx.sh.program.changes()} {}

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
  if (same_storage(a.mem, b.mem) && a.rest == b.rest) return {};
  std::string d;
  auto check = [&](bool same, const char* name) {
    if (!same) d += std::string(d.empty() ? "" : ", ") + name;
  };
  check(same_storage(a.mem, b.mem), "storage");
  check(a.rest.run == b.rest.run, "run state");
  check(a.rest.gfx == b.rest.gfx, "graphics state");
  check(a.rest.screen == b.rest.screen, "screen");
  check(a.rest.program == b.rest.program, "program store");
  check(a.rest.poll == b.rest.poll, "keyboard poll");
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
  fast.rest.poll = o == PlanOutcome::kPoll;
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
  text.rest.poll = poll;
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
