// The built program in a real X server (Xvfb), driven as a person would: a
// window opens, keys typed into it reach the editor (Cyrillic from the
// Russian layout included), the program is saved through the usual dialog
// and torva ends cleanly. Skipped where xvfb-run, xdotool or setxkbmap are
// missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "pc/cp866.h"
#include "scenario.h"

namespace torva {
namespace {

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `steps` in an X server of the given size once torva's window,
// editing PROG.MRT, is up (its window id in $w, its process in $pid);
// what the script prints lands in drive.out. Each step waits long enough
// for a loaded machine.
void drive(const scenario::Session& s, const std::string& steps, const std::string& screen = "1280x1024") {
  s.write("drive.sh", R"(set -u
cd "$1"
unset SDL_VIDEODRIVER SDL_AUDIODRIVER  # the X server's window, whatever the tests before set
"$2" --screen=window --mute /E PROG.MRT >torva.out 2>&1 &
pid=$!
w=$(timeout 30 xdotool search --sync --onlyvisible --pid $pid --name '^torva$' | head -1)
if [ -z "$w" ]; then kill -9 $pid; echo "no window"; exit 1; fi
sleep 2
)" + steps);
  const std::string cmd = "timeout 120 xvfb-run -a -s '-screen 0 " + screen + "x24' sh " +
                          s.path("drive.sh") + " " + s.dir() + " " + TORVA_BINARY + " >" +
                          s.path("drive.out") + " 2>&1";
  std::system(cmd.c_str());
}

// Saves with F2 and leaves; the guard ends a torva that never closes.
constexpr const char* kSaveAndLeave = R"(for k in F10 F2 Return F10; do xdotool key $k; sleep 1.5; done
for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo hung; exit 1; fi
wait $pid
echo "status $?"
)";

TEST(WindowUnderXvfb, KeysTypedIntoTheWindowReachTheEditor) {
  for (const char* tool : {"xvfb-run", "xdotool", "setxkbmap"})
    if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
  scenario::Session s;
  s.write("PROG.MRT", "");
  drive(s, std::string(R"(xdotool type --delay 60 "list '"
setxkbmap ru; sleep 1
xdotool type --delay 60 "Привет"
setxkbmap us; sleep 1
xdotool type --delay 60 "'"
sleep 1
)") + kSaveAndLeave);
  EXPECT_EQ(s.read("drive.out").find("status 0") != std::string::npos, true)
      << s.read("drive.out") << s.read("torva.out");
  EXPECT_EQ(s.read("PROG.MRT"), ru("list 'Привет'") + "\r\n");
}

// An X window dump (xwd): the box of the pixels that are not black, so a
// picture that fills its area (the editor's) shows where it stands.
struct Shot {
  int w = 0, h = 0;
  int left = -1, top = -1, right = -1, bottom = -1;
};
Shot read_xwd(const std::string& bytes) {
  auto word = [&](size_t i) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | uint8_t(bytes.at(i * 4 + k));
    return v;
  };
  Shot s;
  if (bytes.size() < 100) return s;
  const size_t offset = word(0) + word(19) * 12, line = word(12), pixel = word(11) / 8;
  if (pixel < 3 || line < word(4) * pixel) return s;  // true colour, as Xvfb's 24-bit screens give
  s.w = int(word(4));
  s.h = int(word(5));
  if (bytes.size() < offset + line * size_t(s.h)) return Shot{};
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      const char* p = bytes.data() + offset + size_t(y) * line + size_t(x) * pixel;
      if ((p[0] | p[1] | p[2]) == 0) continue;
      if (s.left < 0 || x < s.left) s.left = x;
      if (x > s.right) s.right = x;
      if (s.top < 0) s.top = y;
      s.bottom = y;
    }
  return s;
}

// The window opens at the largest whole scale the display holds, and
// fullscreen (F11) with no window manager shows the whole picture scaled and
// centred at once. Dumps of the screen are left in window_screenshots/.
TEST(WindowUnderXvfb, OpensAtTheScaleThatFitsAndFullscreenShowsTheWholePicture) {
  for (const char* tool : {"xvfb-run", "xdotool", "xwd"})
    if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
  struct Case {
    int w, h, scale;
  } const cases[] = {{1024, 768, 1}, {1920, 1080, 2}, {3840, 2160, 4}};
  std::system("mkdir -p window_screenshots");
  for (const Case& c : cases) {
    scenario::Session s;
    s.write("PROG.MRT", "");
    const std::string screen = std::to_string(c.w) + "x" + std::to_string(c.h);
    drive(s, R"(xdotool getwindowgeometry $w | sed -n 's/.*Geometry: /window /p'
xwd -root -silent >window.xwd
xdotool key F11; sleep 2
xwd -root -silent >fullscreen.xwd
xdotool key F11; sleep 1
xdotool windowsize $w 1000 600; sleep 1
xdotool getwindowgeometry $w | sed -n 's/.*Geometry: /resized /p'
kill $pid; wait $pid
)",
          screen);
    const int pw = 720 * c.scale, ph = 540 * c.scale;
    EXPECT_NE(s.read("drive.out").find("window " + std::to_string(pw) + "x" + std::to_string(ph)),
              std::string::npos)
        << screen << ": " << s.read("drive.out") << s.read("torva.out");
    // Back from fullscreen and resized by hand: the largest 4:3 inside.
    EXPECT_NE(s.read("drive.out").find("resized 800x600"), std::string::npos)
        << screen << s.read("drive.out");
    for (const char* name : {"window", "fullscreen"}) {
      const std::string dump = s.read(std::string(name) + ".xwd");
      std::system(
          ("cp " + s.path(std::string(name) + ".xwd") + " window_screenshots/" + screen + "-" + name + ".xwd")
              .c_str());
      const Shot shot = read_xwd(dump);
      ASSERT_EQ(shot.w, c.w) << screen << " " << name;
      // The picture at its scale in the middle of the display: the window
      // is centred, and fullscreen centres the picture in the display.
      EXPECT_EQ(shot.left, (c.w - pw) / 2) << screen << " " << name;
      EXPECT_EQ(shot.right, (c.w - pw) / 2 + pw - 1) << screen << " " << name;
      EXPECT_EQ(shot.top, (c.h - ph) / 2) << screen << " " << name;
      EXPECT_EQ(shot.bottom, (c.h - ph) / 2 + ph - 1) << screen << " " << name;
    }
  }
}

// The desktop's clipboard: a text put there by another program pastes into
// the editor with Shift+Ins, its lines as program lines, and Ctrl+C puts
// the cursor's line there for other programs.
TEST(WindowUnderXvfb, PasteFromTheDesktopAndCopyToIt) {
  for (const char* tool : {"xvfb-run", "xdotool", "xclip"})
    if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
  scenario::Session s;
  s.write("PROG.MRT", "");
  drive(s, std::string(R"(printf 'A=1\nlist \342\202\254A\n' | xclip -selection clipboard -i; sleep 0.5
xdotool key shift+Insert; sleep 1
xdotool key Down; sleep 0.3
xdotool key ctrl+c; sleep 0.5
timeout 5 xclip -o -selection clipboard >clip.out
)") + kSaveAndLeave);
  EXPECT_NE(s.read("drive.out").find("status 0"), std::string::npos)
      << s.read("drive.out") << s.read("torva.out");
  EXPECT_EQ(s.read("PROG.MRT"), "A=1\r\nlist ?A\r\n");  // the euro sign has no CP866 form
  EXPECT_EQ(s.read("clip.out"), "list ?A");
}

}  // namespace
}  // namespace torva
