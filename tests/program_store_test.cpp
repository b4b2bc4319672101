#include "core/program_store.h"

#include <gtest/gtest.h>

#include <string>

namespace torva {
namespace {

// The kept byte count must equal the sum over the lines after any mix of
// writes, and every write must move the change counter.
long summed(const ProgramStore& p) {
  long n = 0;
  for (int i = 1; i <= kProgramLines; ++i) n += long(p[i].size());
  return n;
}

TEST(ProgramStore, KeepsItsByteCountAndCountsChanges) {
  ProgramStore p;
  EXPECT_EQ(p.bytes(), 0);
  uint64_t seen = p.changes();
  auto moved = [&] {
    bool m = p.changes() != seen;
    seen = p.changes();
    return m;
  };
  p.set(1, "A=1");
  p.set(1000, std::string(75, 'x'));
  EXPECT_TRUE(moved());
  EXPECT_EQ(p.bytes(), 78);
  p.set(1, "");
  EXPECT_TRUE(moved());
  EXPECT_EQ(p.bytes(), 75);
  p.set(2, "two");
  p.insert(2);  // line 1000 falls off
  EXPECT_TRUE(moved());
  EXPECT_EQ(p[2], "");
  EXPECT_EQ(p[3], "two");
  EXPECT_EQ(p[1000], "");
  EXPECT_EQ(p.bytes(), summed(p));
  p.erase(1);
  EXPECT_TRUE(moved());
  EXPECT_EQ(p[2], "two");
  EXPECT_EQ(p.bytes(), 3);
  EXPECT_EQ(p.bytes(), summed(p));
  p.set(0, "no such line");
  p.set(1001, "nor this");
  EXPECT_EQ(p[0], "");
  EXPECT_EQ(p[1001], "");
  EXPECT_EQ(p.bytes(), 3);
  p.clear();
  EXPECT_TRUE(moved());
  EXPECT_EQ(p.bytes(), 0);
}

TEST(ProgramStore, TakingAnotherStoresLinesIsAChange) {
  ProgramStore p, kept;
  p.set(1, "new");
  kept.set(1, "old");
  kept.set(2, "older");
  const uint64_t before = p.changes();
  p = kept;
  EXPECT_NE(p.changes(), before);
  EXPECT_EQ(p[2], "older");
  EXPECT_EQ(p.bytes(), 8);
  EXPECT_TRUE(p == kept);
}

}  // namespace
}  // namespace torva
