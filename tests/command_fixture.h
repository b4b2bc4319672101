// A scripted machine and a context for driving command lines directly. The
// context is in command mode, so an interpreter error only sets the error
// state and the stop message (no report row, no editor); out of command mode
// the LineError that ends the line is taken here, its state left to look at.
#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "commands/command_table.h"
#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "lang/errors.h"
#include "pc/cp866.h"
#include "pc/machine.h"

namespace torva::test {

struct CommandBench {
  explicit CommandBench(std::string_view keys = "") : fe(HeadlessFrontend::from_text(keys)), pc(&fe), cx(pc) {
    fe.attach(pc);
    cx.sh.command_mode = true;
    cx.sh.memory_budget = 1000000;
  }
  CommandBench(const CommandBench&) = delete;
  CommandBench& operator=(const CommandBench&) = delete;

  // One command line, leading blanks already removed, as the executor hands it on.
  void run(std::string line) {
    cx.sh.line = std::move(line);
    cx.sh.stop_message.clear();
    try {
      execute_command(cx);
    } catch (const LineError&) {}
  }
  bool failed() const { return !cx.sh.stop_message.empty(); }
  int error() const { return cx.sh.error_number; }
  int column() const { return cx.sh.error_column; }

  // A row of the active text page as UTF-8, trailing blanks removed.
  std::string row_text(int row) const {
    std::string s;
    for (int c = 1; c <= TextScreen::kMaxCols; ++c) s += char(pc.text.cell(pc.text.active_page(), row, c).ch);
    s.erase(s.find_last_not_of(' ') + 1);
    return cp866_to_utf8(s);
  }
  uint8_t attr(int row, int col) const { return pc.text.cell(pc.text.active_page(), row, col).attr; }

  // A 1-D array group of the given elements for letter `letter` ('A'..'Z').
  void make_array(char letter, std::initializer_list<float> values) {
    auto& a = cx.mem.a1;
    a.length = int(values.size());
    a.members = 1;
    a.slot = {};
    a.slot[letter - 'A' + 1] = 1;
    a.block.assign(values);
  }

  HeadlessFrontend fe;
  Machine pc;
  Context cx;
};

}  // namespace torva::test
