/*
 * Turns the JSON text of a run report into a RunReport, giving up on the whole report at the first
 * field that does not fit. The plain fields are read first through take, then the ending is
 * matched against a fixed list, then the optional error, screen and refused objects are read.
 * Names it does not know are ignored, and a field left out keeps the default of the struct.
 */
#include "grader/run_report_reading.h"

#include <nlohmann/json.hpp>

namespace torva::grade {
namespace {

using nlohmann::json;

// Reads a field of this type when it is there and not null; false when it
// is there with another type.
template <class T>
bool take(const json& j, const char* name, T& out) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return true;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) return false;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!it->is_number()) return false;
  } else {
    // Unsigned values count as integers here, but 3.0 does not, so a line count written as 3.0
    // fails the report.
    if (!it->is_number_integer()) return false;
  }
  out = it->get<T>();
  return true;
}

}  // namespace

std::optional<RunReport> parse_run_report(std::string_view text) {
  // With exceptions turned off, malformed text comes back as a discarded value instead of
  // throwing.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  RunReport r;
  bool ok = take(j, "ended", r.ended) && take(j, "exit_status", r.exit_status) &&
            take(j, "waiting_for", r.waiting_for) && take(j, "lines_executed", r.lines_executed) &&
            take(j, "virtual_seconds", r.virtual_seconds) && take(j, "wall_seconds", r.wall_seconds);
  if (!ok) return std::nullopt;
  static const char* const kEnds[] = {"ended",      "error",           "interrupted",
                                      "time-limit", "input-exhausted", "not-run"};
  bool known = false;
  // A report without "ended" leaves the string empty, which matches no entry, so this field is in
  // effect required.
  for (const char* e : kEnds) known |= r.ended == e;
  if (!known) return std::nullopt;
  if (auto e = j.find("error"); e != j.end() && !e->is_null()) {
    if (!e->is_object() || !take(*e, "number", r.error_number) || !take(*e, "line", r.error_line) ||
        !take(*e, "column", r.error_column) || !take(*e, "text", r.error_text) ||
        !take(*e, "report", r.error_report))
      return std::nullopt;
  }
  if (auto s = j.find("screen"); s != j.end() && !s->is_null()) {
    if (!s->is_object() || !take(*s, "mode", r.screen_mode) || !take(*s, "picture", r.picture))
      return std::nullopt;
    if (auto rows = s->find("rows"); rows != s->end()) {
      if (!rows->is_array()) return std::nullopt;
      for (const json& row : *rows) {
        if (!row.is_string()) return std::nullopt;
        r.screen_rows.push_back(row.get<std::string>());
      }
    }
  }
  if (auto f = j.find("refused"); f != j.end() && !f->is_null()) {
    if (!f->is_object() || !take(*f, "kind", r.refused) || !take(*f, "what", r.refused_what))
      return std::nullopt;
  }
  return r;
}

}  // namespace torva::grade
