// The window frontend and the tone player need SDL, and SDL brings some
// fifty libraries that the dynamic loader would map before main. They live
// in a module beside the executable, loaded the first time a window or
// sound is wanted, so that terminal and headless runs start without them.
// This header is the contract between the two: the executable opens the
// module and asks it through the entry point, nothing else.
#pragma once
#include <memory>
#include <string>

#include "frontends/tone_player.h"
#include "pc/frontend.h"
#include "pc/vga_picture.h"

namespace torva {

struct WindowOptions {
  int scale = 0;  // starting scale; 0 = the largest that fits the display
  const Font8x16* font = nullptr;
};

// The module's file, looked for in the executable's own folder.
inline constexpr char kSdlModuleFile[] = "torva-sdl.so";
// Raised whenever SdlModule or what its functions take changes, so that a
// module left over from another build is refused instead of called wrongly.
inline constexpr int kSdlModuleVersion = 2;

// What the module offers. The window is a Frontend: its virtual calls (the
// desktop's clipboard among them) are the module's too.
struct SdlModule {
  int version;
  // The window; nullptr with the reason when none opens. Takes `player`
  // (may be null) either way.
  Frontend* (*open_window)(const WindowOptions& options, TonePlayer* player, std::string& why_not);
  // nullptr when there is no audio device.
  TonePlayer* (*open_tone_player)();
};

// The module's one entry point, found by this name.
inline constexpr char kSdlModuleEntry[] = "torva_sdl_module";
using SdlModuleEntry = const SdlModule* (*)();

// Loads the module from `folder`. nullptr with the reason when it is
// absent, does not load (SDL missing) or is of another version.
const SdlModule* load_sdl_module(const std::string& folder, std::string& why_not);

// Through the module of the executable's folder, loaded once.
// The window: nullptr with the reason (the module's absence included).
std::unique_ptr<Frontend> open_window_frontend(const WindowOptions& options,
                                               std::unique_ptr<TonePlayer> player, std::string& why_not);
// Sound: nullptr, with the reason, without the module or an audio device.
std::unique_ptr<TonePlayer> open_tone_player(std::string& why_not);

}  // namespace torva
