// The built program in a real X server (Xvfb), driven as a person would: a
// window opens, keys typed into it reach the editor (Cyrillic from the
// Russian layout included), the program is saved through the usual dialog
// and torva ends cleanly. Skipped where xvfb-run, xdotool or setxkbmap are
// missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pc/cp866.h"
#include "scenario.h"

namespace torva {
namespace {

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(WindowUnderXvfb, KeysTypedIntoTheWindowReachTheEditor) {
  for (const char* tool : {"xvfb-run", "xdotool", "setxkbmap"})
    if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
  scenario::Session s;
  s.write("PROG.MRT", "");
  // Each step waits long enough for a loaded machine; the guard ends a
  // torva that never closes.
  s.write("drive.sh", std::string(R"(set -u
cd "$1"
unset SDL_VIDEODRIVER SDL_AUDIODRIVER  # the X server's window, whatever the tests before set
"$2" --screen=window --mute /E PROG.MRT >torva.out 2>&1 &
pid=$!
if ! timeout 30 xdotool search --sync --onlyvisible --pid $pid --name '^torva$' >/dev/null; then
  kill -9 $pid; echo "no window"; exit 1
fi
sleep 2
xdotool type --delay 60 "list '"
setxkbmap ru; sleep 1
xdotool type --delay 60 "Привет"
setxkbmap us; sleep 1
xdotool type --delay 60 "'"
sleep 1
for k in F10 F2 Return F10; do xdotool key $k; sleep 1.5; done
for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo hung; exit 1; fi
wait $pid
echo "status $?"
)"));
  const std::string cmd = "timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' sh " + s.path("drive.sh") +
                          " " + s.dir() + " " + TORVA_BINARY + " >" + s.path("drive.out") + " 2>&1";
  std::system(cmd.c_str());
  EXPECT_EQ(s.read("drive.out").find("status 0") != std::string::npos, true)
      << s.read("drive.out") << s.read("torva.out");
  EXPECT_EQ(s.read("PROG.MRT"), ru("list 'Привет'") + "\r\n");
}

}  // namespace
}  // namespace torva
