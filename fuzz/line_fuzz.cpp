// One program line in a fresh context with variables, strings, arrays and a
// text table: typed in command mode, then run as the program's only line.
// Input: the line (CP866 bytes) up to the first LF; the bytes after it are
// the keys a waiting command receives. Every run must end in a result, an
// interpreter error or a fault report with the storage in shape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/context.h"
#include "fuzz_support.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "shell/run_control.h"

using namespace torva;
using torva::fuzz::require;

namespace {

constexpr size_t kMaxLine = 160;
constexpr size_t kMaxKeys = 32;
constexpr long kPollBudget = 20000;

void expect_storage_in_shape(const Context& cx, std::string_view input) {
  const Storage& m = cx.mem;
  require(m.text_count >= 0 && m.text_count <= m.text_capacity, "text table count", input);
  require(m.text_table.size() == size_t(m.text_capacity), "text table capacity", input);
  for (const std::string& l : m.text_table)
    require(l.size() == size_t(Storage::kTextWidth), "text table line width", input);
  for (const std::string& s : m.str) require(s.size() <= 32767, "string length", input);
  require(m.a1.block.size() == size_t(m.a1.members) * size_t(m.a1.length), "1-D group size", input);
  require(m.a2.block.size() == size_t(m.a2.members) * size_t(m.a2.rows) * size_t(m.a2.cols), "2-D group size",
          input);
  require(!cx.fault_active, "fault handler left active", input);
}

// Runs `step`; a session may end (exit, a memory fault, keys or budget run
// out), but never abnormally nor by an internal error.
template <class Step>
void run(std::string_view line, std::string_view keys, std::string_view input, Step step) {
  fuzz::BoundedFrontend fe(fuzz::keys_of_bytes(keys, kMaxKeys), kPollBudget);
  Machine pc(&fe);
  fe.attach(pc);
  Context cx(pc);
  fuzz::prepare(cx);
  try {
    step(cx, std::string(line));
  } catch (const SessionEnd& e) {
    require(e.status == 0 || e.status == 3, "session ended abnormally", input);
    require(cx.sh.stop_message.empty() || fuzz::known_message(cx.sh.stop_message),
            "session ended with an unknown message", input);
    return;
  }
  require(cx.sh.stop_message.empty() || fuzz::known_message(cx.sh.stop_message), "unknown stop message",
          input);
  require(cx.sh.current_line >= 0 && cx.sh.current_line <= kProgramLines, "current line", input);
  expect_storage_in_shape(cx, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t lf = input.find('\n');
  std::string_view line = input.substr(0, lf);
  std::string_view keys = lf == std::string_view::npos ? std::string_view() : input.substr(lf + 1);
  if (line.size() > kMaxLine || !fuzz::stays_in_scratch(line)) return -1;

  run(line, keys, input, [](Context& cx, std::string l) {
    cx.sh.command_mode = true;
    cx.sh.line = std::move(l);
    execute_guarded(cx);
  });
  run(line, keys, input, [](Context& cx, std::string l) {
    cx.sh.program.set(1, l);
    cx.sh.current_line = 1;  // continuing at line 1 keeps the prepared storage
    continue_run(cx);
  });
  return 0;
}
