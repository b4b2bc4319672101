// The grader's reading of a child's run report over any bytes: it is
// refused, or read with an end the grader knows; a report read back from
// its own fields reads the same.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "grader/run_report_reading.h"

using namespace torva;
using torva::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::optional<grade::RunReport> r = grade::parse_run_report(input);
  if (!r) return 0;
  static const char* const kEnds[] = {"ended",      "error",           "interrupted",
                                      "time-limit", "input-exhausted", "not-run"};
  bool known = false;
  for (const char* e : kEnds) known |= r->ended == e;
  require(known, "an unknown end was accepted", input);
  nlohmann::json j = {
      {"ended", r->ended},
      {"exit_status", r->exit_status},
      {"lines_executed", r->lines_executed},
      {"error", {{"number", r->error_number}, {"line", r->error_line}, {"column", r->error_column}}},
      {"screen", {{"rows", r->screen_rows}}}};
  std::optional<grade::RunReport> again =
      grade::parse_run_report(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  require(again && again->ended == r->ended && again->error_line == r->error_line &&
              again->screen_rows.size() == r->screen_rows.size(),
          "a report does not read back the same", input);
  return 0;
}
