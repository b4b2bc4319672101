// The keyboard poll that never waits: a queued key is taken by the very next
// poll, and the frontend is asked for new keys only every so often, yet
// often enough that a key the host delivers is soon found.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "pc/frontend.h"
#include "pc/machine.h"

namespace torva {
namespace {

// Counts what the machine asks of it; delivers a key at a chosen pump.
class CountingFrontend : public Frontend {
 public:
  int pumps = 0, presents = 0, deliver_at = -1;
  void present(const Machine&, bool) override { ++presents; }
  void pump(Machine& pc) override {
    if (++pumps == deliver_at) pc.push_key(Key::ch('k'));
  }
  std::optional<Key> next_key(Machine&, std::optional<double>) override { return std::nullopt; }
  double time_of_day() const override { return 0; }
  void today(int& d, int& m, int& y) const override { d = m = y = 1; }
  void sleep(double) override {}
};

TEST(MachinePoll, AQueuedKeyIsTakenByTheVeryNextPoll) {
  CountingFrontend fe;
  Machine pc(&fe);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pc.poll_key(), std::nullopt);
  pc.push_key(Key::ch('a'));
  pc.push_key(Key::ext(72));
  EXPECT_EQ(pc.poll_key(), Key::ch('a'));
  EXPECT_EQ(pc.poll_key(), Key::ext(72));
  EXPECT_EQ(pc.poll_key(), std::nullopt);
}

TEST(MachinePoll, TheFrontendIsAskedEverySixtyFourthPollAndItsKeyFound) {
  CountingFrontend fe;
  Machine pc(&fe);
  for (int i = 0; i < 64 * 100; ++i) EXPECT_EQ(pc.poll_key(), std::nullopt);
  EXPECT_EQ(fe.pumps, 100);
  EXPECT_EQ(fe.presents, 100);
  // A key the host delivers at the next pump is found by that poll.
  fe.deliver_at = fe.pumps + 1;
  int polls = 0;
  std::optional<Key> k;
  while (!k && polls < 1000) {
    k = pc.poll_key();
    ++polls;
  }
  EXPECT_EQ(k, Key::ch('k'));
  EXPECT_EQ(polls, 64);
}

TEST(MachinePoll, AnExplicitPumpTakesTheHostsKeysAtOnce) {
  CountingFrontend fe;
  Machine pc(&fe);
  fe.deliver_at = 1;
  pc.pump();
  EXPECT_EQ(pc.poll_key(), Key::ch('k'));
}

// Keys pushed by the host, explicit pumps, flushes and polls in a random
// mix: every poll answers, and the frontend is asked, exactly as the plain
// rule says (a queued key is taken without counting; the 64th empty poll in
// a row since the last ask asks again).
TEST(MachinePoll, AnyMixOfKeysPumpsAndFlushesKeepsTheCountingRule) {
  class EveryThird : public CountingFrontend {
   public:
    int asked = 0;
    void pump(Machine& pc) override {
      ++asked;
      if (asked % 3 == 0) pc.push_key(Key::ch(char('a' + asked % 26)));
    }
  } fe;
  Machine pc(&fe);
  struct Model {
    int asked = 0, polls = 0;
    std::deque<Key> queue;
    void ask() {
      ++asked;
      if (asked % 3 == 0) queue.push_back(Key::ch(char('a' + asked % 26)));
    }
    std::optional<Key> poll() {
      if (queue.empty() && ++polls == 64) {
        polls = 0;
        ask();
      }
      if (queue.empty()) return std::nullopt;
      Key k = queue.front();
      queue.pop_front();
      return k;
    }
  } model;
  std::mt19937 random(12);
  for (int step = 0; step < 200000; ++step) {
    switch (std::uniform_int_distribution<int>(0, 99)(random)) {
      case 0:
        pc.push_key(Key::ext(59));
        model.queue.push_back(Key::ext(59));
        break;
      case 1:
        pc.pump();
        model.ask();
        break;
      case 2:
        pc.flush_keys();
        model.ask();
        model.queue.clear();
        break;
      default: ASSERT_EQ(pc.poll_key(), model.poll()) << "step " << step; break;
    }
    ASSERT_EQ(fe.asked, model.asked) << "step " << step;
  }
  EXPECT_GT(model.asked, 1000);
}

}  // namespace
}  // namespace torva
