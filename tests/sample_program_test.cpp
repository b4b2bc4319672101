// The sample program that ships beside torva runs for a student as it is
// meant to: it greets, asks for a number and ends through its menu.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "lang/memory.h"
#include "platform/cp866.h"
#include "platform/fault.h"
#include "platform/headless_frontend.h"
#include "platform/machine.h"
#include "shell/context.h"
#include "shell/run_control.h"

namespace torva {
namespace {

struct Sample : ::testing::Test {
  HeadlessFrontend fe;
  Machine pc{&fe};
  Context cx{pc};

  // Loads the program lines and runs it with a key script; true when it
  // ran to its end, false when it waited for a key the script lacked.
  bool run(std::string_view keys) {
    std::ifstream f(std::string(TORVA_SOURCE_DIR) + "/data/USER/SAMPLE.MRT", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string all = ss.str();
    EXPECT_FALSE(all.empty());
    size_t pos = 0;
    for (int n = 1; pos < all.size() && n <= kProgramLines; ++n) {
      size_t end = all.find("\r\n", pos);
      if (end == std::string::npos) end = all.size();
      cx.sh.program[size_t(n)] = all.substr(pos, end - pos);
      pos = end + 2;
    }
    fe = HeadlessFrontend::from_text(keys);
    fe.attach(pc);
    cx.sh.memory_budget = initial_memory_budget(cx);
    try {
      run_program(cx);
    } catch (const SessionEnd&) {
      return false;
    }
    return true;
  }

  bool shows(std::string_view utf8) const {
    const std::string want = utf8_to_cp866(utf8);
    for (int r = 1; r <= TextScreen::kRows; ++r) {
      std::string row;
      for (int c = 1; c <= pc.text.width(); ++c) row += char(pc.text.cell(0, r, c).ch);
      if (row.find(want) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(Sample, GreetsByNameAndWaitsForAKey) {
  EXPECT_FALSE(run("Иван<Enter>7<Enter>"));
  EXPECT_TRUE(shows("Здравствуйте, Иван!")) << cp866_to_utf8(cx.sh.stop_message);
  EXPECT_TRUE(cx.sh.stop_message.empty());
}

TEST_F(Sample, RefusesANumberOutOfRangeAndAsksAgain) {
  EXPECT_FALSE(run("Иван<Enter>25<Enter>"));
  EXPECT_TRUE(shows("Нужно целое число от 1 до 15, ещё раз."));
}

TEST_F(Sample, RunsThroughItsTextPartsToAnOrderlyEnd) {
  // Name, number, three key waits, Esc in the menu, the last key wait.
  EXPECT_TRUE(run("Иван<Enter>7<Enter><Enter><Enter><Enter><Esc>x"));
  EXPECT_EQ(cx.sh.current_line, 0);
  EXPECT_TRUE(cx.sh.stop_message.empty()) << cp866_to_utf8(cx.sh.stop_message);
  EXPECT_TRUE(shows("Спасибо, Иван! Программа закончена."));
  for (const ToneRecord& t : pc.tones()) EXPECT_NE(t.freq, 111) << "an error was reported";
}

}  // namespace
}  // namespace torva
