// The PC speaker on the host's sound card. Tones are queued and play while
// the machine waits their length. The player itself needs SDL and lives in
// the SDL module (sdl_module.h opens one).
#pragma once
#include <cstdint>

namespace torva {

class TonePlayer {
 public:
  virtual ~TonePlayer() = default;

  // A square wave of `freq` Hz for `seconds`; silence for a frequency the
  // device cannot carry (0, or above half its sample rate).
  virtual void play(int freq, double seconds) = 0;
  // The console bell: a short tone.
  virtual void bell() = 0;
  // Samples queued and not yet played.
  virtual uint32_t queued() const = 0;
  // Samples a second.
  virtual int rate() const = 0;
};

}  // namespace torva
