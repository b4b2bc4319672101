#include "frontends/sdl_tone_player.h"

#include <SDL.h>

#include <cmath>
#include <vector>

#include "frontends/quiet_stderr.h"

namespace torva {
namespace {

// Quiet enough not to startle a class, loud enough to hear.
constexpr int16_t kLevel = 6000;
// The BIOS beep: 896 Hz for about a ninth of a second.
constexpr int kBellFreq = 896;
constexpr double kBellSeconds = 0.11;

}  // namespace

std::unique_ptr<TonePlayer> SdlTonePlayer::open() {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;  // a short buffer: a tone starts when it is asked for
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (dev == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(dev, 0);
  return std::unique_ptr<TonePlayer>(new SdlTonePlayer(dev, have.freq));
}

SdlTonePlayer::~SdlTonePlayer() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlTonePlayer::play(int freq, double seconds) {
  if (seconds <= 0) return;
  size_t n = size_t(std::lround(seconds * rate_));
  if (n == 0) return;
  std::vector<int16_t> samples(n, 0);
  if (freq > 0 && 2 * freq <= rate_) {
    // The wave runs on from where the last tone left it, so tones in a row
    // join without a click.
    const double step = double(freq) / rate_;
    double phase = phase_;
    for (size_t i = 0; i < n; ++i) {
      samples[i] = phase < 0.5 ? kLevel : int16_t(-kLevel);
      phase += step;
      if (phase >= 1) phase -= 1;
    }
    phase_ = phase;
  }
  SDL_QueueAudio(device_, samples.data(), uint32_t(n * sizeof(int16_t)));
}

void SdlTonePlayer::bell() { play(kBellFreq, kBellSeconds); }

uint32_t SdlTonePlayer::queued() const { return SDL_GetQueuedAudioSize(device_) / sizeof(int16_t); }

}  // namespace torva
