// Saving the graphics screen into its three band files and bringing it back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "commands/screen_preservation.h"
#include "core/context.h"
#include "fault_of.h"
#include "file_test_dir.h"
#include "frontends/headless_frontend.h"
#include "host/host_files.h"
#include "pc/machine.h"
#include "shell/session_exit.h"

namespace torva {
namespace {

// Calls preserve_output_screen directly, without the command layer. The order of the members
// matters: Machine is built with the frontend's address and Context with the machine.
struct GraphicsPreserve : ::testing::Test {
  test::ScratchDir dir;
  HeadlessFrontend fe;
  Machine pc{&fe};
  Context cx{pc};
  GraphicsPreserve() {
    fe.attach(pc);
    cx.sh.work_stem = dir.root + "/TORVA";
    cx.gfx.palette = default_palette_table();
    // The flag selects the band files rather than the memory snapshot, so it has to agree with the
    // mode set on the next line.
    cx.gfx.graphics_flag = true;
    pc.set_mode(ScreenMode::graphics);
  }
  // -1 saves the screen and 1 brings it back.
  void call(int direction) {
    int d = direction;
    preserve_output_screen(cx, d);
  }
  // Colours change every three pixels, so many bytes hold two different nibbles and swapped halves
  // would show. painted() repeats the same formula; change both together.
  void paint() {
    for (int y = 0; y < GraphicsScreen::kHeight; ++y)
      for (int x = 0; x < GraphicsScreen::kWidth; ++x) pc.graphics.set_pixel(x, y, (x / 3 + y * 5) % 16);
  }
  bool painted() const {
    for (int y = 0; y < GraphicsScreen::kHeight; ++y)
      for (int x = 0; x < GraphicsScreen::kWidth; ++x)
        if (pc.graphics.pixel(x, y) != (x / 3 + y * 5) % 16) return false;
    return true;
  }
  bool any_band_file() const {
    return dir.exists("TORVA1.tmp") || dir.exists("TORVA2.tmp") || dir.exists("TORVA3.tmp");
  }
};

TEST_F(GraphicsPreserve, TheScreenGoesToThreeBandFilesAndComesBack) {
  paint();
  cx.gfx.palette[1] = 63;  // what cvet 1;63;0;0 leaves
  pc.graphics.set_palette(1, {63, 0, 0});
  // The screen's own foreground is not set to 11 anywhere here, so the 11 found after the restore
  // comes from this stored colour.
  cx.gfx.drawing_colour = 11;
  pc.graphics.locate(7, 9);
  call(-1);
  for (const char* f : {"TORVA1.tmp", "TORVA2.tmp", "TORVA3.tmp"})
    EXPECT_EQ(dir.get(f).size(), GraphicsScreen::kBandBytes) << f;
  EXPECT_TRUE(cx.sh.temp_screen_files);
  EXPECT_EQ(pc.graphics.palette(1), GraphicsScreen::kDefaultPalette[1]);  // the report sees standard colours

  // Pixels, cursor and mode are all disturbed before the restore, so that it cannot pass by
  // leaving things as they were.
  pc.graphics.clear();  // the report and anything else drawn meanwhile
  pc.graphics.locate(30, 1);
  pc.show_text(80);  // the editor
  call(1);
  EXPECT_EQ(pc.mode(), ScreenMode::graphics);
  EXPECT_TRUE(painted());
  EXPECT_EQ(pc.graphics.palette(1), (Rgb6{63, 0, 0}));
  EXPECT_EQ(pc.graphics.palette(6), (Rgb6{40, 21, 0}));
  EXPECT_EQ(pc.graphics.row(), 7);
  EXPECT_EQ(pc.graphics.col(), 9);
  EXPECT_EQ(pc.graphics.foreground(), 11);
  EXPECT_FALSE(cx.sh.temp_screen_files);
  EXPECT_FALSE(any_band_file());
}

TEST_F(GraphicsPreserve, RestoreWithoutASaveIsTheMissingFileFault) {
  EXPECT_EQ(test::fault_of([&] { call(1); }), 53);
}

// A missing directory gives 76 and one without write permission 70. A failed save must leave
// temp_screen_files false.
TEST_F(GraphicsPreserve, ABandFileThatCannotBeWrittenIsItsHostFault) {
  cx.sh.work_stem = dir.root + "/missing/TORVA";
  EXPECT_EQ(test::fault_of([&] { call(-1); }), 76);
  if (geteuid() != 0) {
    ASSERT_EQ(mkdir((dir.root + "/ro").c_str(), 0555), 0);
    cx.sh.work_stem = dir.root + "/ro/TORVA";
    EXPECT_EQ(test::fault_of([&] { call(-1); }), 70);
  }
  EXPECT_FALSE(cx.sh.temp_screen_files);
  // /dev/full can be opened, but a write to it fails for lack of space; systems without the device
  // skip this step.
  if (access("/dev/full", W_OK) == 0) {
    const char byte = 0;
    EXPECT_EQ(test::fault_of([&] { write_host_file("/dev/full", &byte, 1); }), 61);
  }
}

TEST_F(GraphicsPreserve, AForeignBandFileIsADeviceFault) {
  call(-1);
  // Five bytes instead of kBandBytes: the restore refuses a band file of the wrong size.
  dir.put("TORVA2.tmp", "short");
  EXPECT_EQ(test::fault_of([&] { call(1); }), 57);
}

TEST_F(GraphicsPreserve, TheExitRemovesLeftoverBandFiles) {
  call(-1);
  ASSERT_TRUE(any_band_file());
  dir.put("OTHER.tmp", "kept");
  // exit_program ends by throwing SessionEnd, and the band files must be gone by then, while other
  // .tmp files in the directory stay.
  EXPECT_THROW(exit_program(cx), SessionEnd);
  EXPECT_FALSE(any_band_file());
  EXPECT_TRUE(dir.exists("OTHER.tmp"));
}

TEST_F(GraphicsPreserve, ATextScreenIsStillKeptInMemory) {
  cx.gfx.graphics_flag = false;
  pc.show_text(80);
  pc.text.print("abc");
  call(-1);
  EXPECT_FALSE(any_band_file());
  // A snapshot cell keeps the character in the low byte and the attribute above it; column 2 holds
  // the 'b' of "abc".
  EXPECT_EQ(cx.snapshot.cell[1][2], uint32_t('b') + 256u * 0x07);
}

}  // namespace
}  // namespace torva
