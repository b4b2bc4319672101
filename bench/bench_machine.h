// A context on a headless virtual PC, as the benchmarks drive the
// interpreter without the shell around it.
#pragma once
#include <string>

#include "commands/command_table.h"
#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "pc/machine.h"

namespace torva {

struct BenchMachine {
  HeadlessFrontend fe;
  Machine pc{&fe};
  Context cx{pc};
  BenchMachine() { fe.attach(pc); }
  // Executes one command line; true when it did not stop.
  bool command(const std::string& line) {
    cx.sh.line = line;
    cx.sh.stop_message.clear();
    execute_command(cx);
    return cx.sh.stop_message.empty();
  }
};

}  // namespace torva
