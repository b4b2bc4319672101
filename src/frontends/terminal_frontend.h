// Terminal frontend: the shown text page drawn with ANSI escapes and UTF-8
// glyphs in 16 colours; keys decoded from the terminal's input.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "frontends/tone_player.h"
#include "pc/frontend.h"

namespace torva {

struct TerminalOptions {
  bool centre = true;  // centre the 80x25 area in a larger terminal (else top-left)
  bool mute = false;   // no tones, no bell
};

// Takes over the controlling terminal (raw mode, alternate screen); the
// terminal is restored on every way out. Returns nullptr when standard
// input or output is not a terminal. Tones play through the player that
// `open_player` gives when the first tone sounds (so that a run without
// tones touches no audio device); without one (none offered, or none
// opened: the reason goes to standard error once, when the terminal is
// given back) each tone rings the terminal's bell.
using TonePlayerOpener = std::function<std::unique_ptr<TonePlayer>(std::string& why_not)>;
std::unique_ptr<Frontend> make_terminal_frontend(const TerminalOptions& options,
                                                 TonePlayerOpener open_player = nullptr);

}  // namespace torva
