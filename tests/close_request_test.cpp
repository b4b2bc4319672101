// The window's close button as the shell answers it: an unchanged program
// ends torva as `exit` does; a changed one is saved through the save dialog,
// dropped, or kept with torva running on, as the user answers.
#include "shell/close_request.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/context.h"
#include "file_test_dir.h"
#include "frontends/headless_frontend.h"
#include "host/host_files.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "screen_rows.h"
#include "shell/services.h"

namespace torva {
namespace {

using test::row_utf8;

// Lets a test look at the screen whenever the system waits for a key.
struct WatchedFrontend : HeadlessFrontend {
  using HeadlessFrontend::HeadlessFrontend;
  std::function<void(const Machine&)> on_wait;
  std::optional<Key> next_key(Machine& pc, std::optional<double> timeout) override {
    if (on_wait) on_wait(pc);
    return HeadlessFrontend::next_key(pc, timeout);
  }
};

struct Session {
  test::ScratchDir dir;
  WatchedFrontend fe;
  Machine pc{&fe};
  Context cx{pc};
  explicit Session(std::string_view keys) : fe(parse_key_script(keys)) {
    fe.attach(pc);
    install_services(cx);
    install_close_handler(cx);
    cx.sh.work_stem = dos_path_of_host(dir.root + "/TORVA");
    cx.sh.temp_screen_files = true;
    dir.put("TORVA1.tmp", "x");
    cx.sh.program.set(1, "print 'hello'");
    cx.sh.program.set(2, "exit");
    // What the user was looking at: the program's output on page 0.
    pc.text.set_colour(14, 1);
    pc.text.clear();
    pc.text.locate(25, 1);
    pc.text.print("bottom row");
    pc.text.locate(10, 20);
    pc.text.set_cursor_visible(true);
  }
  // A close request, then a key wait: the key it returns, or the exit
  // status when the session ended.
  int close_then_wait() {
    pc.request_close();
    try {
      return pc.wait_key().code;
    } catch (const SessionEnd& e) {
      return -1000 - e.status;
    }
  }
};

constexpr int kEnded = -1000;

TEST(CloseRequest, AnUnchangedProgramEndsAsExitDoes) {
  Session s("x");
  EXPECT_EQ(s.close_then_wait(), kEnded);
  EXPECT_EQ(s.fe.keys_left(), 1u);  // nothing was asked
  EXPECT_FALSE(s.dir.exists("TORVA1.tmp"));
  EXPECT_FALSE(s.dir.exists("noname.mrt"));
}

TEST(CloseRequest, AChangedProgramIsAskedAbout) {
  struct Case {
    const char* keys;
    bool editing;
    int result;  // key the wait returns after the question, or kEnded
    bool saved;
  } cases[] = {
      {"<Esc>x", false, 'x', false},               // go on working
      {"ab<Enter><Esc>x", false, 'x', false},      // other keys do nothing
      {"<F10>", false, kEnded, false},             // leave without saving
      {"<F2><Enter>", false, kEnded, true},        // the save dialog, its name accepted
      {"<F2><Esc><Enter>", false, kEnded, false},  // the dialog declined as at exit
      {"<Esc>x", true, 'x', false},                // open in the editor: changed too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Session s(c.keys);
    if (c.editing) s.cx.sh.editing = true;
    else s.cx.sh.modified = -1;
    EXPECT_EQ(s.close_then_wait(), c.result);
    EXPECT_EQ(s.fe.keys_left(), 0u);
    EXPECT_EQ(s.dir.exists("noname.mrt"), c.saved);
    if (c.saved) {
      EXPECT_EQ(s.dir.get("noname.mrt"), "print 'hello'\r\nexit\r\n");
    }
    EXPECT_EQ(s.dir.exists("TORVA1.tmp"), c.result != kEnded);
    if (c.result == kEnded) continue;
    // Back as it was: the bottom row, the cursor, the colours.
    const TextScreen& t = s.pc.text;
    EXPECT_EQ(row_utf8(t, 0, 25), "bottom row");
    EXPECT_EQ(t.cell(0, 25, 1).attr, 0x1E);
    EXPECT_EQ(t.cell(0, 25, 80).attr, 0x1E);
    EXPECT_EQ(t.row(), 10);
    EXPECT_EQ(t.col(), 20);
    EXPECT_TRUE(t.cursor().visible);
    EXPECT_EQ(t.foreground(), 14);
    EXPECT_EQ(t.background(), 1);
    EXPECT_EQ(s.cx.sh.modified, c.editing ? 0 : -1);
  }
}

TEST(CloseRequest, TheQuestionStandsOnTheBottomRowOfTheShownPage) {
  struct Case {
    int width;
    const char* question;
  } cases[] = {
      {80, "Программа изменена. F2 - записать, F10 - выйти без записи, Esc - вернуться"},
      {40, "Сохранить? F2-да F10-нет Esc-отмена"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Session s("<Esc>");
    s.cx.sh.modified = -1;
    TextScreen& t = s.pc.text;
    t.set_width(c.width);
    t.set_active_page(1);
    t.set_shown_page(1);
    t.set_active_page(3);  // the page written is not the one shown
    int waits = 0;
    s.fe.on_wait = [&](const Machine& pc) {
      if (waits++ > 0) return;  // the wait after the answer
      EXPECT_EQ(row_utf8(pc.text, 1, 25), c.question);
      EXPECT_EQ(pc.text.cell(1, 25, 1).attr, 0x31);
      EXPECT_EQ(pc.text.cell(1, 25, c.width).attr, 0x31);
    };
    s.pc.request_close();
    EXPECT_THROW(s.pc.wait_key(), SessionEnd);  // the script ends after the Esc
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(row_utf8(t, 1, 25), "");
    EXPECT_EQ(t.active_page(), 3);
    ASSERT_EQ(s.pc.tones().size(), 1u);  // the question rings
  }
}

TEST(CloseRequest, OnTheGraphicsScreenTheQuestionIsItsBottomTextRow) {
  Session s("<Esc>");
  s.cx.sh.modified = -1;
  s.pc.set_mode(ScreenMode::graphics);
  GraphicsScreen& g = s.pc.graphics;
  g.locate(30, 1);
  g.print("hello");
  g.line(0, 470, 639, 479, 12);  // drawn over the text row
  g.locate(12, 7);
  std::vector<uint8_t> before;
  for (int y = 464; y < 480; ++y) before.insert(before.end(), g.row_pixels(y), g.row_pixels(y) + 640);
  int waits = 0;
  s.fe.on_wait = [&](const Machine& pc) {
    if (waits++ > 0) return;
    std::string row;
    for (int c = 1; c <= 80; ++c) row += char(pc.graphics.cell(30, c).ch);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(cp866_to_utf8(row),
              "Программа изменена. F2 - записать, F10 - выйти без записи, Esc - вернуться");
    EXPECT_EQ(pc.graphics.pixel(639, 479), 3);  // the prompt's background
  };
  s.pc.request_close();
  EXPECT_THROW(s.pc.wait_key(), SessionEnd);
  EXPECT_EQ(waits, 2);
  std::vector<uint8_t> after;
  for (int y = 464; y < 480; ++y) after.insert(after.end(), g.row_pixels(y), g.row_pixels(y) + 640);
  EXPECT_EQ(after, before);
  EXPECT_EQ(g.cell(30, 1).ch, 'h');
  EXPECT_EQ(g.row(), 12);
  EXPECT_EQ(g.col(), 7);
  EXPECT_EQ(row_utf8(s.pc.text, 0, 25), "bottom row");  // the text page was left alone
}

}  // namespace
}  // namespace torva
