// Graphics programs run by the real binary: what they draw is seen through
// the dump's picture of the graphics screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenario.h"

namespace torva {
namespace {

// Colour number of a screen pixel in a 640x480 4-bit picture file.
int pixel_of(const std::string& bmp, int x, int y) {
  const uint8_t b = uint8_t(bmp[size_t(118 + (479 - y) * 320 + x / 2)]);
  return x % 2 ? b & 15 : b >> 4;
}

// Pixels of a colour in screen rows y0..y1.
int count_in_rows(const std::string& bmp, int colour, int y0, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < 640; ++x) n += pixel_of(bmp, x, y) == colour;
  return n;
}

bool band_files_left() {
  const std::filesystem::path home = std::filesystem::path(TORVA_BINARY).parent_path();
  for (const char* f : {"TORVA1.tmp", "TORVA2.tmp", "TORVA3.tmp"})
    if (std::filesystem::exists(home / f)) return true;
  return false;
}

TEST(GraphicsSessions, AFilledRectangleIsReadBackAfterTheReturnToText) {
  scenario::Session s;
  s.write("PROG.MRT",
          "graf\r\nrama 10;10;100;100\r\npain 50;50;7\r\nrdot 50;429;V\r\ntext\r\nlist V\r\nvvod A\r\n");
  auto r = s.run("", {"/R", "PROG"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.dump.row(0, 1), " 7");
  EXPECT_EQ(r.dump.mode, "text80");
  ASSERT_EQ(r.picture.size(), 153718u);  // the graphics screen was used
  EXPECT_EQ(pixel_of(r.picture, 50, 429), 7);
  EXPECT_EQ(pixel_of(r.picture, 200, 200), 0);
}

TEST(GraphicsSessions, DrawingBeforeGrafIsErrorSixteenAtColumnOne) {
  scenario::Session s;
  s.write("PROG.MRT", "pixl 1;1\r\n");
  auto r = s.run("", {"/R", "PROG"});
  EXPECT_EQ(r.dump.row(0, 25), "команда невозможна в текстовом режиме экрана в строке 1 , столбец 1");
  EXPECT_TRUE(r.picture.empty());  // never used: no picture
}

TEST(GraphicsSessions, TheDumpsPictureIsTheProgramsOwnExport) {
  scenario::Session s;
  s.write("PROG.MRT",
          "graf\r\ncvet 3;63;10;0\r\ncsim 3\r\nkrug 320;240;100;0.5\r\nlist 'Привет'\r\nsbmp 'pic'\r\nvvod "
          "A\r\n");
  auto r = s.run("", {"/R", "PROG"});
  EXPECT_EQ(r.dump.mode, "graphics");
  ASSERT_TRUE(s.exists("pic.bmp"));
  EXPECT_EQ(s.read("pic.bmp"), r.picture);
  EXPECT_EQ(pixel_of(r.picture, 420, 240), 3);
  EXPECT_EQ(r.picture.substr(54 + 12, 4), std::string("\x03\x2B\xFF\x00", 4));  // entry 3: blue, green, red
}

// An error on row 30, continuing, leaving, and a trace: one test, so no
// other session uses the band files beside the binary meanwhile.
TEST(GraphicsSessions, TheGraphicsScreenSurvivesReportsEditorAndCommandMode) {
  scenario::Session s;
  s.write("PROG.MRT",
          "graf\r\ncvet 1;63;0;0\r\ncsim 1\r\nrama 10;10;100;100\r\npain 50;50;1\r\npixl 700;0\r\n"
          "sbmp 'after'\r\nvvod A\r\n");
  // The run stops at line 6 and waits on its report.
  auto stopped = s.run("", {"/R", "PROG"});
  EXPECT_EQ(stopped.dump.mode, "graphics");
  ASSERT_EQ(stopped.picture.size(), 153718u);
  EXPECT_GT(count_in_rows(stopped.picture, 14, 464, 479), 200);  // the report's glyphs on row 30, in yellow
  EXPECT_EQ(count_in_rows(stopped.picture, 14, 0, 463), 0);
  EXPECT_EQ(pixel_of(stopped.picture, 50, 429), 1);
  EXPECT_TRUE(band_files_left());

  // A key, the editor left with continue-from-cursor on line 7, Alt+F7: the
  // picture comes back with its palette and is exported.
  auto continued = s.run("x<Down><Ctrl+F10><Alt+F7>", {"/R", "PROG"});
  EXPECT_EQ(continued.dump.mode, "graphics");
  ASSERT_TRUE(s.exists("after.bmp"));
  const std::string after = s.read("after.bmp");
  EXPECT_EQ(pixel_of(after, 50, 429), 1);
  EXPECT_EQ(count_in_rows(after, 14, 0, 479), 0);  // the report row is gone with the restore
  EXPECT_EQ(after.substr(54 + 4, 4), std::string("\x03\x03\xFF\x00", 4));
  EXPECT_FALSE(band_files_left());

  // Leaving the program while the screen is saved removes the band files.
  auto left = s.run("x<F10><F10><Enter>", {"/R", "PROG"});
  EXPECT_EQ(left.status, 0);
  EXPECT_FALSE(band_files_left());

  // A traced graphics run: command mode on line 4 takes the text screen and
  // gives the picture back for the next step.
  s.write("TRACE.MRT", "graf\r\ncsim 4\r\nrama 10;10;100;100\r\npixl 5;5\r\n");
  auto traced = s.run("<F10><F8><F8><F8><F8><F9>B=4<Enter><Enter><F8><Alt+F7>", {"/E", "TRACE"});
  EXPECT_EQ(traced.status, 3);
  ASSERT_EQ(traced.picture.size(), 153718u);
  EXPECT_EQ(pixel_of(traced.picture, 10, 469), 4);  // the rectangle came back
  EXPECT_EQ(pixel_of(traced.picture, 5, 474), 4);   // and the step after it drew
  EXPECT_FALSE(band_files_left());
}

}  // namespace
}  // namespace torva
