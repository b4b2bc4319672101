/*
 * Builds the JSON report of a run from two sources: the run record and shell state in the Context,
 * and the facts the session passes in. run_report_json fills an ordered object, so the keys come
 * out in the order they are assigned, while the helpers turn enum values into words and the kept
 * screen into rows of text. A value that does not apply is written as null, so its key is still
 * there for a reader.
 */
#include "shell/run_report.h"

#include <nlohmann/json.hpp>

#include "core/context.h"
#include "host/confinement.h"
#include "pc/cp866.h"
#include "shell/error_display.h"

namespace torva {
namespace {

using json = nlohmann::ordered_json;

const char* mode_name(const Machine& pc) {
  switch (pc.mode()) {
    case ScreenMode::graphics: return "graphics";
    case ScreenMode::text40: return "text40";
    // text80 shares the return after the switch, so a mode without a case of its own is reported
    // as "text80" too.
    case ScreenMode::text80: break;
  }
  return "text80";
}

json screen_of(const RunRecord& r, const ReportFacts& f) {
  if (!r.last_screen) return nullptr;
  const Machine& pc = *r.last_screen;
  const TextScreen& t = pc.text;
  json rows = json::array();
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    std::string s;
    // Reads the shown page, which need not be the one being written to. Trailing blanks are cut
    // below, but an empty row is still added as "", so element 0 of the array is always row 1.
    for (int c = 1; c <= t.width(); ++c) s += char(t.cell(t.shown_page(), row, c).ch);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    rows.push_back(cp866_to_utf8(s));
  }
  return json{{"mode", mode_name(pc)},
              {"rows", rows},
              {"picture", f.picture_file.empty() ? json(nullptr) : json(f.picture_file)}};
}

const char* awaiting_name(Awaiting a) {
  switch (a) {
    case Awaiting::number: return "number";
    case Awaiting::string: return "string";
    case Awaiting::key: break;
  }
  return "key";
}

}  // namespace

const char* run_end_name(int end) {
  switch (RunEnd(end)) {
    case RunEnd::ended: return "ended";
    case RunEnd::error: return "error";
    case RunEnd::interrupted: return "interrupted";
    case RunEnd::time_limit: return "time-limit";
    case RunEnd::input_exhausted: return "input-exhausted";
    case RunEnd::running:  // a run the session's end cut short is noted before this
    case RunEnd::none: break;
  }
  return "not-run";
}

std::string run_report_json(const Context& cx, const ReportFacts& f) {
  const RunRecord& r = cx.run;
  json j;
  j["version"] = 1;
  j["ended"] = run_end_name(int(r.end));
  j["exit_status"] = f.exit_status;
  j["program"] = cx.sh.current_file.empty() ? json(nullptr) : json(cp866_to_utf8(cx.sh.current_file));
  // An interrupted run fills the same error fields as a failed one. For the other ends the
  // record's error fields are not read.
  if (r.end == RunEnd::error || r.end == RunEnd::interrupted) {
    j["error"] = json{{"number", r.error_number},
                      {"text", cp866_to_utf8(r.error_message)},
                      {"line", r.error_line},
                      {"column", r.error_column},
                      {"report", cp866_to_utf8(report_text(r.error_message, r.error_line, r.error_column))}};
  } else {
    j["error"] = nullptr;
  }
  // r.awaiting has a value whatever the end was, so it is reported only when the input ran out.
  j["waiting_for"] = r.end == RunEnd::input_exhausted ? json(awaiting_name(r.awaiting)) : json(nullptr);
  j["lines_executed"] = cx.sh.lines_executed;
  j["virtual_seconds"] = f.virtual_seconds;
  j["wall_seconds"] = f.wall_seconds;
  j["screen"] = screen_of(r, f);
  j["transcript"] = f.transcript_file.empty() ? json(nullptr) : json(f.transcript_file);
  // The refusal does not come from cx or the facts; an empty kind means that nothing was refused.
  const Refusal& refusal = first_refusal();
  j["refused"] = refusal.kind.empty() ? json(nullptr) : json{{"kind", refusal.kind}, {"what", refusal.what}};
  if (f.expected)
    j["expected"] = json{{"file", f.expected->file},
                         {"compare", f.expected->compare},
                         {"tolerance", f.expected->tolerance},
                         {"same", f.expected->same}};
  else j["expected"] = nullptr;
  // Invalid UTF-8 cannot come from CP866 text; a host name may carry it.
  return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace torva
