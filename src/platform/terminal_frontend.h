// Terminal frontend: the shown text page drawn with ANSI escapes and UTF-8
// glyphs in 16 colours; keys decoded from the terminal's input.
#pragma once
#include <memory>

#include "platform/frontend.h"

namespace torva {

struct TerminalOptions {
  bool centre = true;  // centre the 80x25 area in a larger terminal (else top-left)
};

// Takes over the controlling terminal (raw mode, alternate screen); the
// terminal is restored on every way out. Returns nullptr when standard
// input or output is not a terminal.
std::unique_ptr<Frontend> make_terminal_frontend(const TerminalOptions& options);

}  // namespace torva
