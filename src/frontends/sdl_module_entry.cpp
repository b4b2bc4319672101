// The SDL module's entry point: what the executable may ask of it.
#include <type_traits>

#include "frontends/sdl_module.h"
#include "frontends/sdl_tone_player.h"
#include "frontends/window_frontend.h"

namespace torva {
namespace {

Frontend* open_window(const WindowOptions& options, TonePlayer* player, std::string& why_not) {
  return make_window_frontend(options, std::unique_ptr<TonePlayer>(player), why_not).release();
}

TonePlayer* open_tone_player() { return SdlTonePlayer::open().release(); }

}  // namespace

extern "C" const SdlModule* torva_sdl_module() {
  static const SdlModule module{kSdlModuleVersion, &open_window, &open_tone_player};
  return &module;
}

// The entry point has the type the loader casts it to.
static_assert(std::is_same_v<decltype(&torva_sdl_module), SdlModuleEntry>);

}  // namespace torva
