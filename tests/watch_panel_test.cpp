// The watch panel: its rows, what a run puts in it, that it never changes
// the emulated screen, and where the terminal and the window show it.
#include "pc/watch_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "frontends/terminal_renderer.h"
#include "frontends/window_frontend.h"
#include "pc/cp866.h"
#include "pc/machine.h"
#include "scenario.h"
#include "shell/run_control.h"

namespace torva {
namespace {

std::vector<std::string> utf8_rows(const WatchPanel& w) {
  std::vector<std::string> out;
  for (const std::string& r : w.rows()) out.push_back(cp866_to_utf8(r));
  return out;
}

TEST(WatchPanel, TheLatestChangeFirstAndEachVariableOnce) {
  WatchPanel w;
  w.line = 12;
  w.text = "A=A+1";
  w.note("A", " 1 ");
  w.note("B", " 2 ");
  w.note("A", " 3 ");
  w.note("$1", ru("'да'"));
  EXPECT_EQ(utf8_rows(w),
            (std::vector<std::string>{"Строка 12", "A=A+1", "", "Изменены:", "$1 = 'да'", "A = 3", "B = 2"}));
  for (int i = 0; i < 40; ++i) w.note("V" + std::to_string(i), "0");
  EXPECT_EQ(w.changes.size(), WatchPanel::kChanges);
  EXPECT_EQ(w.rows().size(), size_t(WatchPanel::kRows) - 2);
  // A long line goes on over a second row; every row fits the panel.
  w.text = std::string(70, 'x');
  for (const std::string& r : w.rows()) EXPECT_LE(r.size(), size_t(WatchPanel::kWidth));
  EXPECT_EQ(w.rows()[2], std::string(30, 'x'));
}

const char kLoop[] =
    "A=0\r\n"
    "@loop\r\n"
    "A=A+1\r\n"
    "B=A*2\r\n"
    "$1=%CHR(3,65)\r\n"
    "list A\r\n"
    "esli A << 3; @loop\r\n"
    "stop\r\n";

scenario::Dump run_loop(bool watch) {
  scenario::Session s;
  s.write("LOOP.MRT", kLoop);
  std::vector<std::string> args = {"--screen=headless", "--dump=" + s.path("D"), "/R", "LOOP"};
  if (watch) args.insert(args.begin() + 1, "--watch");
  const scenario::Result r = s.run_args(args);
  EXPECT_EQ(r.status, 3) << r.err;
  return scenario::parse_dump(s.read("D"));
}

// After a few lines of a loop the panel holds the last line run and the
// variables with their values, the last changed first; the screen is the
// same as without it.
TEST(WatchPanel, ARunFillsItAndTheScreenStaysTheSame) {
  const scenario::Dump on = run_loop(true), off = run_loop(false);
  ASSERT_GE(on.watch.size(), 7u);
  EXPECT_EQ(on.watch[0], "Строка 8");
  EXPECT_EQ(on.watch[1], "stop");
  EXPECT_EQ(on.watch[3], "Изменены:");
  EXPECT_EQ(std::vector<std::string>(on.watch.begin() + 4, on.watch.begin() + 7),
            (std::vector<std::string>{"B = 6", "A = 3", "$1 = 'AAA'"}));  // $1 changed only once
  EXPECT_TRUE(off.watch.empty());
  EXPECT_EQ(on.pages, off.pages);
  EXPECT_EQ(on.attrs, off.attrs);
  EXPECT_EQ(on.row(0, 1), " 1 2 3");
}

// Turned on and off while a loop runs (as F12 does between two polls of the
// keyboard): the run goes on right, the panel follows it while on.
TEST(WatchPanel, TurnedOnAndOffDuringARun) {
  struct Toggling : HeadlessFrontend {
    int pumps = 0;
    std::vector<int> lines_seen;
    void pump(Machine& pc) override {
      ++pumps;
      if (pc.watch.on) lines_seen.push_back(pc.watch.line);
      if (pumps == 3 || pumps == 9) pc.watch.toggle();
      HeadlessFrontend::pump(pc);
    }
  };
  Toggling fe;
  Machine pc(&fe);
  Context cx(pc);
  fe.attach(pc);
  cx.sh.program.set(1, "A=A+1");
  cx.sh.program.set(2, "B=A*2");
  cx.sh.program.set(3, "esli A << 20000; 1");
  run_program(cx);
  EXPECT_EQ(cx.mem.var[1], 20000);
  EXPECT_EQ(cx.mem.var[2], 40000);
  EXPECT_GE(fe.pumps, 10);
  EXPECT_FALSE(pc.watch.on);
  ASSERT_FALSE(fe.lines_seen.empty());
  for (int n : fe.lines_seen) EXPECT_TRUE(n >= 1 && n <= 3) << n;
  ASSERT_GE(pc.watch.changes.size(), 2u);
  EXPECT_EQ(pc.watch.changes[0].name, "B");  // the last line that changed one before it went off
}

TEST(WatchPanel, TheTerminalShowsItRightOfTheScreenWhenThereIsRoom) {
  TextScreen text;
  TerminalRenderer r(false);
  WatchPanel w;
  w.on = true;
  w.line = 3;
  const int cols = 120 - TerminalRenderer::kPanelRoom;
  EXPECT_TRUE(r.watch_panel(w, text, cols, 25, true).empty());  // before any frame: nothing to stand by
  r.frame(text, cols, 25, true);
  const std::string out = r.watch_panel(w, text, cols, 25, true);
  const int left = TerminalRenderer::area_left(cols, true) + 80 + TerminalRenderer::kPanelGap;
  EXPECT_NE(out.find("\x1b[1;" + std::to_string(left + 1) + "HСтрока 3"), std::string::npos);
  EXPECT_NE(out.find("\x1b[25;" + std::to_string(left + 1) + "H"), std::string::npos);
  EXPECT_TRUE(r.watch_panel(w, text, cols, 25, true).empty());  // unchanged: not sent again
  w.note("A", "1");
  EXPECT_NE(r.watch_panel(w, text, cols, 25, true).find("A = 1"), std::string::npos);
}

TEST(WatchPanel, TheWindowPutsItBesideThePicture) {
  struct Case {
    int w, h, pic_w, pic_h, scale, x, panel_x, panel_w;
  } const cases[] = {
      {1920, 1080, 720, 400, 2, 0, 1440, 480},  // the window grown by a third
      {1440, 1080, 720, 400, 1, 240, 960, 240},
      {1920, 1080, 640, 480, 2, 107, 1387, 426},
  };
  for (const Case& c : cases) {
    const PanelLayout l = panel_layout(c.w, c.h, c.pic_w, c.pic_h);
    EXPECT_EQ(l.picture.scale, c.scale) << c.w;
    EXPECT_EQ(l.picture.x, c.x) << c.w;
    EXPECT_EQ(l.x, c.panel_x) << c.w;
    EXPECT_EQ(l.w, c.panel_w) << c.w;
    EXPECT_EQ(l.h, l.picture.h) << c.w;
    EXPECT_LE(l.x + l.w, c.w) << c.w;
  }
}

}  // namespace
}  // namespace torva
