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

}  // namespace
}  // namespace torva
