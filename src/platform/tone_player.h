// The PC speaker on the host's sound card: square-wave tones through SDL
// audio. Tones are queued and play while the machine waits their length.
#pragma once
#include <cstdint>
#include <memory>

namespace torva {

class TonePlayer {
 public:
  // nullptr when there is no audio device: no sound is not an error.
  static std::unique_ptr<TonePlayer> open();
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // A square wave of `freq` Hz for `seconds`; silence for a frequency the
  // device cannot carry (0, or above half its sample rate).
  void play(int freq, double seconds);
  // The console bell: a short tone.
  void bell();
  // Samples queued and not yet played.
  uint32_t queued() const;
  int rate() const { return rate_; }

 private:
  TonePlayer(uint32_t device, int rate) : device_(device), rate_(rate) {}
  uint32_t device_;
  int rate_;
  double phase_ = 0;  // of the wave at the end of the queue, 0..1
};

}  // namespace torva
