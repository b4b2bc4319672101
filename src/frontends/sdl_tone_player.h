// The tone player on SDL audio: a square wave, queued.
#pragma once
#include <memory>

#include "frontends/tone_player.h"

namespace torva {

class SdlTonePlayer final : public TonePlayer {
 public:
  // nullptr when there is no audio device: no sound is not an error.
  static std::unique_ptr<TonePlayer> open();
  ~SdlTonePlayer() override;
  SdlTonePlayer(const SdlTonePlayer&) = delete;
  SdlTonePlayer& operator=(const SdlTonePlayer&) = delete;

  void play(int freq, double seconds) override;
  void bell() override;
  uint32_t queued() const override;
  int rate() const override { return rate_; }

 private:
  SdlTonePlayer(uint32_t device, int rate) : device_(device), rate_(rate) {}
  uint32_t device_;
  int rate_;
  double phase_ = 0;  // of the wave at the end of the queue, 0..1
};

}  // namespace torva
