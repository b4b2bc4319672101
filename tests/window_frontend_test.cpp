// The window frontend on SDL's offscreen video driver: its frame checked
// pixel by pixel against the virtual PC, keys and text from window events,
// fullscreen, the close button, the frame limit.
#include "frontends/window_frontend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "pc/fault.h"
#include "pc/machine.h"
#include "test_font.h"

namespace torva {
namespace {

#ifdef TORVA_SANITIZE_BUILD
// The GL drivers SDL would load leak on their own and are unloaded before
// the leak check can name them: the sanitizer build's windows (the built
// program's under Xvfb too) draw on the processor.
const bool kSoftwareRendering = [] {
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  return true;
}();
#endif

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string why;
    frontend = make_window_frontend(WindowOptions{1, &testing_font::font()}, nullptr, why);
    if (!frontend) GTEST_SKIP() << "no offscreen video driver: " << why;
    win = static_cast<WindowFrontend*>(frontend.get());
    pc.set_frontend(win);
  }
  void TearDown() override { pc.set_frontend(nullptr); }

  static void push_key(SDL_Keycode sym, SDL_Scancode sc, uint16_t mods = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mods;
    SDL_PushEvent(&e);
  }
  static void push_text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  // The keys delivered: up to `expected` of them waited for patiently (a
  // loaded machine may take a while to draw between them), then whatever
  // else a short wait brings.
  std::vector<Key> keys(size_t expected = 0) {
    std::vector<Key> out;
    while (out.size() < expected)
      if (auto k = pc.wait_key_for(5.0)) out.push_back(*k);
      else break;
    while (auto k = pc.wait_key_for(0.02)) out.push_back(*k);
    return out;
  }

  std::unique_ptr<Frontend> frontend;
  WindowFrontend* win = nullptr;
  Machine pc;
};

// Channel c (0 red, 1 green, 2 blue) of a pixel.
int channel(uint32_t p, int c) { return int((p >> (16 - 8 * c)) & 0xFF); }

TEST_F(WindowTest, TextFrameIsThePictureShownAtFourToThree) {
  TextScreen& t = pc.text;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) t.put_cell(r, c, uint8_t(r * 80 + c), uint8_t(r * 7 + c * 3) & 0x7F);
  win->present(pc, true);
  int w, h;
  std::vector<uint32_t> frame = win->read_frame(w, h);
  ASSERT_EQ(w, 720);
  ASSERT_EQ(h, 540);
  const ViewBox box = win->view();
  EXPECT_EQ(box.w, 720);
  EXPECT_EQ(box.h, 540);
  EXPECT_EQ(box.scale, 1);
  const VgaPicture& pic = win->picture();
  // Columns map one to one; the 400 rows are stretched to 540 with
  // smoothing only between neighbouring rows, so each window pixel lies
  // between the picture's pixels of the rows around it.
  int bad = 0;
  for (int y = 0; y < h; ++y) {
    const double sy = (y + 0.5) * 400.0 / 540.0 - 0.5;
    const int r0 = std::clamp(int(std::floor(sy - 0.5)), 0, 399),
              r1 = std::clamp(int(std::ceil(sy + 0.5)), 0, 399);
    for (int x = 0; x < w; ++x) {
      const uint32_t got = frame[size_t(y) * size_t(w) + size_t(x)];
      for (int c = 0; c < 3; ++c) {
        int lo = 255, hi = 0;
        for (int r = r0; r <= r1; ++r) {
          lo = std::min(lo, channel(pic.pixel(x, r), c));
          hi = std::max(hi, channel(pic.pixel(x, r), c));
        }
        if (channel(got, c) < lo - 1 || channel(got, c) > hi + 1) ++bad;
      }
    }
  }
  EXPECT_EQ(bad, 0);
  // And the picture is the screen's.
  for (int y = 0; y < 400; y += 3)
    for (int x = 0; x < 720; ++x)
      ASSERT_EQ(pic.pixel(x, y), testing_font::text_pixel(t, x, y, true, true)) << x << "," << y;
}

TEST_F(WindowTest, GraphicsFrameIsTheScreenPixelForPixel) {
  pc.set_mode(ScreenMode::graphics);
  GraphicsScreen& g = pc.graphics;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) g.set_pixel(x, y, (x / 3 + y / 5 + x * y) % 16);
  g.set_palette(3, Rgb6{1, 2, 63});
  g.locate(30, 1);
  g.print("text is pixels");
  win->present(pc, true);
  int w, h;
  std::vector<uint32_t> frame = win->read_frame(w, h);
  ASSERT_EQ(w, 720);
  ASSERT_EQ(h, 540);
  // 640x480 at one, in the middle of the 720x540 window, black around.
  const ViewBox box = win->view();
  ASSERT_EQ(box.scale, 1);
  ASSERT_EQ(box.x, 40);
  ASSERT_EQ(box.y, 30);
  int bad = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t want = 0;
      const int gx = x - box.x, gy = y - box.y;
      if (gx >= 0 && gx < 640 && gy >= 0 && gy < 480) {
        const Rgb6 c = g.palette(g.pixel(gx, gy));
        want = dac8(c.r) << 16 | dac8(c.g) << 8 | dac8(c.b);
      }
      if (frame[size_t(y) * size_t(w) + size_t(x)] != want) ++bad;
    }
  EXPECT_EQ(bad, 0);

  // Drawing more changes what the window shows at the next frame.
  g.line(0, 0, 639, 0, 15);
  win->present(pc, true);
  frame = win->read_frame(w, h);
  EXPECT_EQ(frame[size_t(box.y) * size_t(w) + size_t(box.x + 100)], 0xFFFFFFu);
}

TEST(WindowView, ScaleFollowsTheWindowInWholeMultiples) {
  struct Case {
    int w, h, pic_w, pic_h;
    ViewBox box;
  } cases[] = {
      {720, 540, 720, 400, {0, 0, 720, 540, 1}},
      {1440, 1080, 720, 400, {0, 0, 1440, 1080, 2}},
      {1600, 1100, 720, 400, {80, 10, 1440, 1080, 2}},
      {1600, 1100, 640, 480, {160, 70, 1280, 960, 2}},  // the graphics screen at 2
      {2000, 1000, 640, 480, {360, 20, 1280, 960, 2}},
      {360, 270, 720, 400, {0, 0, 360, 270, 0}},  // smaller than the picture: a fraction
  };
  for (const Case& c : cases) {
    ViewBox b = view_box(c.w, c.h, c.pic_w, c.pic_h);
    EXPECT_EQ(b.x, c.box.x) << c.w << "x" << c.h;
    EXPECT_EQ(b.y, c.box.y) << c.w << "x" << c.h;
    EXPECT_EQ(b.w, c.box.w) << c.w << "x" << c.h;
    EXPECT_EQ(b.h, c.box.h) << c.w << "x" << c.h;
    EXPECT_EQ(b.scale, c.box.scale) << c.w << "x" << c.h;
  }
}

TEST_F(WindowTest, KeysAndTextArriveAsThePcGivesThem) {
  push_key(SDLK_F7, SDL_SCANCODE_F7, KMOD_LALT);
  push_key(SDLK_a, SDL_SCANCODE_A);
  push_text("a");
  push_key(SDLK_x, SDL_SCANCODE_X, KMOD_LALT);  // Alt+X, and its text is not typed
  push_text("x");
  push_key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL);
  push_text("жЖ");  // the Russian layout
  push_key(SDLK_RETURN, SDL_SCANCODE_RETURN);
  std::vector<Key> want = {Key::ext(scan::kAltF7), Key::ch('a'),  Key::ext(45), Key::ch(127),
                           Key::ch(0xA6),          Key::ch(0x86), Key::ch(13)};
  EXPECT_EQ(keys(want.size()), want);
}

TEST_F(WindowTest, KeysPressedDuringARunAreQueued) {
  // A program that polls after every line: the keys wait in the machine's
  // queue in the order typed.
  for (int i = 0; i < 50; ++i) {
    push_key(SDLK_a, SDL_SCANCODE_A);
    char s[2] = {char('a' + i % 26), 0};
    push_text(s);
  }
  std::string got;
  const auto start = SDL_GetTicks64();
  while (got.size() < 50 && SDL_GetTicks64() - start < 5000)
    if (auto k = pc.poll_key()) got += char(k->code);
  ASSERT_EQ(got.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(got[size_t(i)], char('a' + i % 26));
}

TEST_F(WindowTest, F11AndAltEnterToggleFullscreenAndTypeNothing) {
  EXPECT_FALSE(win->fullscreen());
  struct Step {
    SDL_Keycode sym;
    SDL_Scancode sc;
    uint16_t mods;
    bool fullscreen;
  } steps[] = {
      {SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, true},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, true},
      {SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, false},
  };
  for (const Step& s : steps) {
    push_key(s.sym, s.sc, s.mods);
    push_key(SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL);  // comes after the toggle
    EXPECT_EQ(pc.wait_key(), Key::ch(26));
    EXPECT_EQ(win->fullscreen(), s.fullscreen) << SDL_GetKeyName(s.sym);
  }
  EXPECT_TRUE(keys().empty());
}

TEST_F(WindowTest, CloseButtonIsAnsweredAtTheNextKeyWait) {
  int asked = 0;
  pc.set_close_handler([&] { ++asked; });
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  push_key(SDLK_b, SDL_SCANCODE_B);
  push_text("b");
  // The handler answered (and let torva go on): the wait goes on to the key.
  EXPECT_EQ(pc.wait_key(), Key::ch('b'));
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(pc.close_requested());
}

TEST_F(WindowTest, CloseWithoutAHandlerEndsTheSession) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  try {
    pc.wait_key();
    FAIL() << "the session went on";
  } catch (const SessionEnd& e) {
    EXPECT_EQ(e.status, 0);
  }
}

TEST_F(WindowTest, RedrawsOnlyWhatChangedAtMostSixtyTimesASecond) {
  win->present(pc, true);
  const long first = win->frames();
  win->present(pc, true);
  EXPECT_EQ(win->frames(), first);  // nothing changed: no frame
  // A tight loop printing: frames come at the frame rate, not per line.
  const auto start = SDL_GetTicks64();
  long lines = 0;
  while (SDL_GetTicks64() - start < 200) {
    pc.text.print("x");
    pc.poll_key();
    ++lines;
  }
  const long frames = win->frames() - first;
  EXPECT_GE(frames, 1);
  EXPECT_LE(frames, 14);  // 200 ms at 60 a second, and a little slack
  EXPECT_GT(lines, frames * 10);
}

TEST(WindowFit, TheLargestWholeScaleTheDesktopHolds) {
  struct Case {
    int w, h, frame_w, frame_h, most, scale;
  } const cases[] = {
      {1024, 768, 0, 0, 0, 1},  {1920, 1080, 0, 0, 0, 2}, {1920, 1080, 0, 30, 0, 1},  // a title bar
      {1920, 1040, 0, 0, 0, 1}, {3840, 2160, 0, 0, 0, 4}, {3840, 2160, 0, 0, 3, 3},   // --scale=3
      {3840, 2160, 0, 0, 9, 4}, {640, 480, 0, 0, 0, 1},   {2560, 1600, 4, 28, 0, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fit_scale(c.w, c.h, c.frame_w, c.frame_h, c.most), c.scale) << c.w << "x" << c.h;
}

TEST(WindowFit, AResizedWindowKeepsFourByThree) {
  struct Case {
    int w, h, want_w, want_h;
  } const cases[] = {
      {1000, 600, 800, 600}, {800, 900, 800, 600}, {1440, 1080, 1440, 1080}, {721, 541, 721, 540}};
  for (const Case& c : cases) {
    int w = c.w, h = c.h;
    four_by_three(w, h);
    EXPECT_EQ(w, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.want_h) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace torva
