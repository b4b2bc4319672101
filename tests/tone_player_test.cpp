// Tones through SDL's disk audio driver, which writes what the device plays
// into a file: the square wave is checked there.
#include "frontends/sdl_tone_player.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/terminal_frontend.h"
#include "pc/machine.h"

namespace torva {
namespace {

std::string temp_path(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/torva-" + std::to_string(getpid()) + "-" + name;
}

// The samples the disk driver wrote while `play` ran.
std::vector<int16_t> record(const std::function<void(TonePlayer&)>& play, int& rate) {
  const std::string file = temp_path("tone.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    auto player = SdlTonePlayer::open();
    if (!player) return {};
    rate = player->rate();
    play(*player);
    while (player->queued() > 0) SDL_Delay(10);
    SDL_Delay(50);  // the last buffer reaches the file
  }
  unsetenv("SDL_AUDIODRIVER");
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::remove(file.c_str());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Where the sound starts and ends, and how many times it turns.
struct Wave {
  size_t first = 0, last = 0;
  int turns = 0;
  int level = 0;
};
Wave analyse(const std::vector<int16_t>& s, size_t from = 0) {
  Wave w;
  size_t i = from;
  while (i < s.size() && s[i] == 0) ++i;
  w.first = i;
  size_t end = i;
  for (size_t j = i; j < s.size() && s[j] != 0; ++j) {
    if (j > i && (s[j] > 0) != (s[j - 1] > 0)) ++w.turns;
    w.level = std::max(w.level, int(std::abs(s[j])));
    end = j;
  }
  w.last = end;
  return w;
}

TEST(TonePlayer, SquareWaveAtTheFrequencyForTheTicks) {
  struct Case {
    int freq, ticks;
  } cases[] = {{440, 9}, {1111, 1}, {111, 22}, {999, 1}};
  for (const Case& c : cases) {
    int rate = 0;
    const double seconds = c.ticks / Machine::kTicksPerSecond;
    auto s = record([&](TonePlayer& p) { p.play(c.freq, seconds); }, rate);
    if (rate == 0) GTEST_SKIP() << "no disk audio driver";
    Wave w = analyse(s);
    ASSERT_LT(w.first, s.size()) << c.freq;
    const double length = double(w.last - w.first + 1) / rate;
    EXPECT_NEAR(length, seconds, 1.0 / c.freq + 2.0 / rate) << c.freq;
    // Two turns a period.
    EXPECT_NEAR(w.turns / 2.0 / length, c.freq, c.freq * 0.02 + 1 / length) << c.freq;
    // A square wave: every sample at full level one way or the other.
    for (size_t i = w.first; i <= w.last; ++i) ASSERT_EQ(std::abs(s[i]), w.level) << c.freq << " at " << i;
  }
}

TEST(TonePlayer, BellIsAShortToneAndSilenceIsSilent) {
  int rate = 0;
  auto s = record(
      [](TonePlayer& p) {
        p.play(0, 0.1);      // a pause in a melody
        p.play(30000, 0.1);  // above what the device carries
        p.bell();
      },
      rate);
  if (rate == 0) GTEST_SKIP() << "no disk audio driver";
  Wave w = analyse(s);
  ASSERT_LT(w.first, s.size());
  EXPECT_GE(w.first, size_t(rate * 0.2) - 1);  // nothing sounded before the bell
  const double length = double(w.last - w.first + 1) / rate;
  EXPECT_GT(length, 0.05);
  EXPECT_LT(length, 0.25);
}

// The terminal without a sound card: one bell a tone, none with --mute.
int bells_in_terminal(bool mute) {
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    auto fe = make_terminal_frontend(TerminalOptions{true, mute}, nullptr);
    if (!fe) _exit(97);
    Machine pc(fe.get());
    for (int i = 0; i < 3; ++i) pc.tone(1111, 1);
    fe->finish(pc, 0);
    fe.reset();
    _exit(0);
  }
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, size_t(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return int(std::count(out.begin(), out.end(), '\a'));
}

TEST(TerminalSound, EachToneRingsTheBellOnceWithoutASoundCard) {
  EXPECT_EQ(bells_in_terminal(false), 3);
  EXPECT_EQ(bells_in_terminal(true), 0);
}

// A terminal session with SDL's audio driver `driver` (disk: the device is a
// file) that plays `tones` tones; what the terminal showed, and whether the
// device file was made.
struct SoundRun {
  std::string terminal;
  bool device_opened = false;
  int status = -1;
};
SoundRun terminal_with_sound(const char* driver, int tones) {
  const std::string file = temp_path("device.raw");
  std::remove(file.c_str());
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    // The player as the SDL module opens it (the module itself needs the
    // executable's symbols).
    auto fe = make_terminal_frontend(TerminalOptions{}, [](std::string& why_not) {
      std::unique_ptr<TonePlayer> p = SdlTonePlayer::open();
      if (!p) why_not = "нет аудиоустройства";
      return p;
    });
    if (!fe) _exit(97);
    Machine pc(fe.get());
    pc.present(true);
    for (int i = 0; i < tones; ++i) pc.tone(440, 1);
    fe->finish(pc, 0);
    fe.reset();
    _exit(0);
  }
  SoundRun r;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    r.terminal.append(buf, size_t(n));
  }
  waitpid(pid, &r.status, 0);
  close(master);
  r.device_opened = access(file.c_str(), F_OK) == 0;
  std::remove(file.c_str());
  return r;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The sound device is opened by the first tone, not before: a session
// without tones leaves it alone. A device that does not open is said once,
// after the terminal is given back, and the tones ring the bell.
TEST(TerminalSound, TheDeviceOpensAtTheFirstToneAndAMissingOneIsSaidOnce) {
  SoundRun silent = terminal_with_sound("disk", 0);
  EXPECT_EQ(silent.status, 0);
  EXPECT_FALSE(silent.device_opened);
  EXPECT_EQ(count_of(silent.terminal, "звук"), 0u);

  SoundRun played = terminal_with_sound("disk", 2);
  EXPECT_EQ(played.status, 0);
  EXPECT_TRUE(played.device_opened);
  EXPECT_EQ(count_of(played.terminal, "\a"), 0u);

  SoundRun missing = terminal_with_sound("no-such-driver", 3);
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(count_of(missing.terminal, "\a"), 3u);
  EXPECT_EQ(count_of(missing.terminal, "torva: звук не открылся (нет аудиоустройства)"), 1u)
      << missing.terminal;
}

}  // namespace
}  // namespace torva
