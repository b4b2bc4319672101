// The drawing commands, their checks and the picture export, driven as
// program lines (not command mode, where drawing is refused).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "fault_of.h"
#include "file_test_dir.h"
#include "pc/bmp_file.h"

namespace torva {
namespace {

// Runs drawing commands as program lines through CommandBench and reads the results from the
// screen's pixels and the context. The helpers read screen coordinates, with row 0 at the top,
// while the commands take program coordinates, whose y counts up from the bottom until ordn turns
// it round.
struct Draw : ::testing::Test {
  test::ScratchDir dir;
  // Each error report waits for a key.
  test::CommandBench b{std::string(40, 'x')};
  // With command_mode left on, the drawing commands would end in error 16 even after graf. The
  // palette table is filled here because several tests compare it with the default or check that a
  // failed command left it alone.
  Draw() {
    b.cx.sh.command_mode = false;
    b.cx.sh.work_stem = dir.root + "/TORVA";
    b.cx.gfx.palette = default_palette_table();
  }
  int px(int x, int y) const { return b.pc.graphics.pixel(x, y); }
  // Pixels not of colour 0, above the report row unless asked for all rows.
  int lit(int rows = GraphicsScreen::kHeight) const {
    int n = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < GraphicsScreen::kWidth; ++x) n += px(x, y) != 0;
    return n;
  }
  // Variables are stored from index 1: 'A' gives var[1] and 'V' gives var[22].
  float var(char v) const { return b.cx.mem.var[size_t(v - 'A' + 1)]; }
};

// Column 1 is the command word itself, so the mode is checked before the arguments. The last line
// shows it: its 9999 is out of range and its second argument is malformed, yet the error is still
// 16.
TEST_F(Draw, DrawingNeedsTheGraphicsScreenAndARunningProgram) {
  const char* lines[] = {"pixl 1;1",     "rdot 1;1;V",   "line 0;0;1;1",  "rama 0;0;1;1",
                         "move 1;1",     "krug 5;5;5;1", "pain 1;1;1",    "cvet",
                         "cvet 1;1;1;1", "sbmp 'pic'",   "pixl 9999;bad("};  // nothing is read before the
                                                                             // check
  auto expect_16 = [&](const char* when) {
    for (const char* line : lines) {
      b.run(line);
      EXPECT_EQ(b.error(), 16) << when << ": " << line;
      EXPECT_EQ(b.column(), 1) << when << ": " << line;
    }
  };
  expect_16("before graf");
  b.run("graf");
  b.run("text");
  expect_16("after text");
  b.run("graf");
  // The graphics screen is on again at this point, so the refusals that follow come from command
  // mode alone.
  b.cx.sh.command_mode = true;
  expect_16("in command mode");
  // Checked once at the end, this covers the sbmp line of all three rounds: a refused export
  // creates no file.
  EXPECT_FALSE(dir.exists("pic.bmp"));
}

// A value out of range gives 13 at the last character of its argument: in "pixl 640;0" the 640
// fills columns 6 to 8, hence 8. A missing number gives 19 one column past the end, so "pixl 1"
// reports 7. For rdot, 11 means the variable is missing and 3 that the character there is not a
// valid name, lower case included. At one key per report the 35 failing lines fit the fixture's 40
// keys; a longer table needs more.
TEST_F(Draw, BadArgumentsGiveTheirErrorAtTheirColumnAndChangeNothing) {
  struct Case {
    const char* line;
    int error, column;
  } cases[] = {
      {"pixl 640;0", 13, 8},      {"pixl -1;0", 13, 7},      {"pixl 0;480", 13, 10},
      {"pixl 0;-0.6", 13, 11},    {"pixl 1", 19, 7},         {"pixl 1;2;3", 0, 0},
      {"line 0;0;0;480", 13, 14}, {"line 640;0;0;0", 13, 8}, {"rama 0;0;640;0", 13, 12},
      {"rama 1;1;1", 19, 11},     {"krug 640;0;5;1", 13, 8}, {"krug 0;480;5;1", 13, 10},
      {"pain 0;0;16", 13, 11},    {"pain 0;0;-1", 13, 11},   {"pain 0;480;3", 13, 10},
      {"pain 0;0", 19, 9},        {"rdot 700;1;V", 13, 8},   {"rdot 1;1", 11, 10},
      {"rdot 1;1;", 11, 10},      {"rdot 1;1;5", 3, 10},     {"rdot 1;1;v", 3, 10},
      {"cvet 16;0;0;0", 13, 7},   {"cvet -1;0;0;0", 13, 7},  {"cvet 1;64;0;0", 13, 9},
      {"cvet 1;0;64;0", 13, 11},  {"cvet 1;0;0;64", 13, 13}, {"cvet 1;0;0", 19, 11},
      {"csim 16", 13, 7},         {"csim 15.5", 13, 9},      {"csim -1", 13, 7},
      {"cfon 8", 13, 6},          {"cfon 7.5", 13, 8},       {"move 640;0", 13, 8},
      {"move 0;480", 13, 10},     {"move -6;0", 13, 7},      {"move 0;-6.5", 13, 11},
  };
  b.run("graf");
  // Each case starts from the same state. The commands that set the point and the colour run
  // before the clear, because pixl leaves a pixel and the previous case left its report on row 30.
  // The move cases depend on the point (5, 6): -6 leads to x = -1, and -6.5 leads to y = -0.5,
  // which is refused although rounding halves to even would give 0.
  for (const Case& c : cases) {
    b.run("pixl 5;6");
    b.run("csim 9");
    b.pc.graphics.clear();  // a blank screen with the current point at (5, 6)
    // A copy, not a reference, so that a cvet line that changed one entry before failing would
    // show up.
    const auto palette = b.cx.gfx.palette;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    // The accepted line draws its pixel and moves the current point, so the checks for an
    // unchanged state do not apply to it.
    if (c.error == 0) continue;  // arguments beyond those read are ignored
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(lit(464), 0) << c.line;  // the report covers row 30
    EXPECT_EQ(b.cx.gfx.cur_x, 5) << c.line;
    EXPECT_EQ(b.cx.gfx.cur_y, 6) << c.line;
    EXPECT_EQ(b.cx.gfx.drawing_colour, 9) << c.line;
    EXPECT_EQ(b.cx.gfx.background_colour, 0) << c.line;
    EXPECT_EQ(b.cx.gfx.palette, palette) << c.line;
  }
}

// The colours are chosen on the text screen, before graf, and must outlive each change of mode.
// The flags and message_row follow the mode: reports go to row 30 on the graphics screen and to
// row 25 on the text screen.
TEST_F(Draw, ModeCommandsSwitchTheScreenAndKeepTheProgramsColours) {
  b.run("csim 12");
  b.run("cfon 2");
  b.run("graf");
  EXPECT_EQ(b.pc.mode(), ScreenMode::graphics);
  EXPECT_TRUE(b.cx.gfx.graphics_flag);
  EXPECT_FALSE(b.cx.gfx.text_flag);
  EXPECT_EQ(b.cx.gfx.message_row, 30);
  b.run("cvet 2;1;2;3");
  b.run("pixl 1;1");
  b.run("graf");  // a mode set clears and returns the display palette, not the table
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(b.pc.graphics.palette(2), GraphicsScreen::kDefaultPalette[2]);
  // A table entry packs red in the low byte, then green, then blue, so cvet 2;1;2;3 leaves 1 + 512
  // + 196608 = 197121.
  EXPECT_EQ(b.cx.gfx.palette[2], 1u + 256u * 2 + 65536u * 3);
  EXPECT_EQ(b.cx.gfx.drawing_colour, 12);
  EXPECT_EQ(b.cx.gfx.background_colour, 2);
  b.run("text");
  EXPECT_EQ(b.pc.mode(), ScreenMode::text80);
  EXPECT_TRUE(b.cx.gfx.text_flag);
  EXPECT_FALSE(b.cx.gfx.graphics_flag);
  EXPECT_EQ(b.cx.gfx.message_row, 25);
  // The text screen starts with 7 on 0 although the stored colours are still 12 and 2; they reach
  // it when csim or cfon is run there.
  EXPECT_EQ(b.pc.text.foreground(), 7);
  EXPECT_EQ(b.pc.text.background(), 0);
}

TEST_F(Draw, ColoursOfTheTextAndTheDrawing) {
  b.run("graf");
  b.run("csim 14.5");  // halves go to the even neighbour
  b.run("pixl 0;479");
  EXPECT_EQ(px(0, 0), 14);
  EXPECT_EQ(b.pc.graphics.foreground(), 14);
  b.run("cfon 3");  // on the graphics screen only the stored value changes
  EXPECT_EQ(b.cx.gfx.background_colour, 3);
  EXPECT_EQ(b.pc.graphics.background(), 0);
  b.run("text");
  b.run("csim 10");
  EXPECT_EQ(b.pc.text.foreground(), 10);
  // On the text screen cfon takes effect at once, and the foreground set just before has to stay.
  b.run("cfon 5");
  EXPECT_EQ(b.pc.text.foreground(), 10);
  EXPECT_EQ(b.pc.text.background(), 5);
}

// With the origin up, the starting state, the screen row is 479 - y; after ordn it is y itself.
TEST_F(Draw, TheOriginDecidesTheScreenRowOfAPoint) {
  b.run("graf");
  b.run("pixl 0;0");
  EXPECT_EQ(px(0, 479), 7);
  b.run("ordn");
  b.run("pixl 0;0");
  EXPECT_EQ(px(0, 0), 7);
  b.run("pixl 2.5;3.5");  // rounded halves to even: column 2, row 4
  EXPECT_EQ(px(2, 4), 7);
  b.run("orup");
  // The subtraction comes before the rounding. Rounding 0.5 first would give 0 and put the pixel
  // on row 479.
  b.run("pixl 3.5;0.5");  // row |479 - 0.5| = 478.5 -> 478
  EXPECT_EQ(px(4, 478), 7);
}

TEST_F(Draw, LinesAndRectanglesFromCornerToCorner) {
  b.run("graf");
  b.run("ordn");
  b.run("line 0;0;639;479");
  EXPECT_EQ(px(0, 0), 7);
  EXPECT_EQ(px(639, 479), 7);
  EXPECT_EQ(b.cx.gfx.cur_x, 639);
  EXPECT_EQ(b.cx.gfx.cur_y, 479);
  b.run("orup");
  // A second colour tells the two diagonals apart, as the first one is still on the screen.
  b.run("csim 4");
  b.run("line 0;0;639;479");  // now from the bottom left to the top right
  EXPECT_EQ(px(0, 479), 4);
  EXPECT_EQ(px(639, 0), 4);
  b.pc.graphics.clear();
  // Program y 10 and 100 become rows 469 and 379, and the middle, y 55, becomes row 424, which
  // must stay empty because rama draws an outline.
  b.run("rama 10;10;100;100");
  EXPECT_EQ(px(10, 469), 4);
  EXPECT_EQ(px(100, 379), 4);
  EXPECT_EQ(px(55, 469), 4);
  EXPECT_EQ(px(55, 424), 0);
  // Each side has 91 pixels and the four corners are shared by two sides: 4 * 91 - 4 = 360.
  EXPECT_EQ(lit(), 4 * 90);
}

// The target is the current point plus the offset: 630 + 10 = 640 is one column too far, while 630
// + 9 = 639 is the last one.
TEST_F(Draw, MoveDrawsFromTheCurrentPointAndKeepsItOnFailure) {
  b.run("graf");
  b.run("pixl 630;105");
  b.run("move 10;0");
  EXPECT_EQ(b.error(), 13);
  EXPECT_EQ(b.column(), 7);
  EXPECT_EQ(b.cx.gfx.cur_x, 630);
  // The one pixel is the one pixl drew at row 479 - 105 = 374; the refused move added nothing.
  EXPECT_EQ(lit(464), 1);  // the report covers row 30 only
  b.run("move 9;0");
  EXPECT_EQ(b.error(), 0);
  EXPECT_EQ(px(639, 374), 7);
  // Columns 630 to 639 of one row, both ends included.
  EXPECT_EQ(lit(464), 10);
  EXPECT_EQ(b.cx.gfx.cur_x, 639);
  // The current point is in program coordinates: a new origin moves it.
  b.run("ordn");
  // The point is still (639, 105), but with the origin down y 105 is row 105 instead of 374, so
  // this line is drawn on a different row from the last.
  b.run("move -9;0");
  EXPECT_EQ(px(630, 105), 7);
  EXPECT_EQ(px(639, 105), 7);
}

// The radius is always the longer half axis. An aspect below 1 shortens the height (100 * 0.5 =
// 50) and one above 1 shortens the width (100 / 2 = 50). The centre y of 239 is screen row 479 -
// 239 = 240.
TEST_F(Draw, CirclesAndEllipsesFollowTheAspect) {
  struct Case {
    const char* line;
    int half_width, half_height;
  } cases[] = {{"krug 320;239;100;1", 100, 100},
               {"krug 320;239;100;0.5", 100, 50},
               {"krug 320;239;100;2", 50, 100},
               {"krug 320;239;0;1", 0, 0}};
  b.run("graf");
  for (const Case& c : cases) {
    b.pc.graphics.clear();
    b.run(c.line);
    EXPECT_EQ(b.error(), 0) << c.line;
    // The box starts inside out, so the first lit pixel sets all four sides, and a circle that
    // drew nothing fails the comparisons below.
    int x0 = 640, x1 = -1, y0 = 480, y1 = -1;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (px(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    EXPECT_EQ(x0, 320 - c.half_width) << c.line;
    EXPECT_EQ(x1, 320 + c.half_width) << c.line;
    EXPECT_EQ(y0, 240 - c.half_height) << c.line;
    EXPECT_EQ(y1, 240 + c.half_height) << c.line;
    EXPECT_EQ(b.cx.gfx.cur_x, 320);
  }
}

// These are faults caught by fault_of, not error reports with a column. A negative radius or
// aspect gives 5 and a half axis that is too large gives 6. An aspect of 0.5 does not help 40000,
// since it shortens the height and leaves the width. In the last case the width would come to 1,
// but the height stays at 1000000.
TEST_F(Draw, ARadiusThatCannotBeDrawnIsAFault) {
  struct Case {
    const char* line;
    int fault;
  } cases[] = {{"krug 10;10;-1;1", 5},
               {"krug 10;10;5;-1", 5},
               {"krug 10;10;40000;1", 6},
               {"krug 10;10;40000;0.5", 6},
               {"krug 10;10;1000000;1000000", 6}};
  b.run("graf");
  for (const Case& c : cases) {
    EXPECT_EQ(test::fault_of([&] { b.run(c.line); }), c.fault) << c.line;
    EXPECT_EQ(lit(), 0) << c.line;
    EXPECT_EQ(b.cx.gfx.cur_x, 0) << c.line;
  }
}

// pain takes program coordinates and rdot takes screen ones, so the area filled from y 50 is read
// back at row 479 - 50 = 429.
TEST_F(Draw, FillAndReadBack) {
  b.run("graf");
  b.run("rama 10;10;100;100");
  b.run("csim 2");
  b.run("pain 50;50;7");
  b.run("rdot 50;429;V");  // the screen row, as given
  EXPECT_EQ(var('V'), 2);
  b.run("rdot 10;469;W");
  EXPECT_EQ(var('W'), 7);
  b.run("rdot 50;50;X");  // screen row 50: outside the rectangle
  EXPECT_EQ(var('X'), 0);
  b.run("csim 5");
  b.run("pain 10;10;7");  // starts on the border colour: nothing
  EXPECT_EQ(px(50, 429), 2);
  // The fill runs up to the outline of colour 7 and cannot pass it, so the inside keeps colour 2.
  b.run("pain 0;0;7");  // outside: everything but the rectangle
  EXPECT_EQ(px(639, 0), 5);
  EXPECT_EQ(px(50, 429), 2);
  EXPECT_EQ(b.cx.gfx.cur_x, 0);
}

TEST_F(Draw, PaletteRegistersAndTheTable) {
  b.run("graf");
  b.run("cvet 1;63;0;0");
  EXPECT_EQ(b.cx.gfx.palette[1], 63u);
  EXPECT_EQ(b.pc.graphics.palette(1), (Rgb6{63, 0, 0}));
  // Entry 6 is made black so that the reset below has something to undo there.
  b.run("cvet 6;0;0;0");
  // Halves go to the even neighbour: 1.5 and 2.5 both become 2, and 62.5 becomes 62.
  b.run("cvet 15;1.5;2.5;62.5");
  EXPECT_EQ(b.pc.graphics.palette(15), (Rgb6{2, 2, 62}));
  // Without arguments cvet resets both the program's table and the display registers, whereas graf
  // resets just the registers.
  b.run("cvet");
  EXPECT_EQ(b.cx.gfx.palette, default_palette_table());
  EXPECT_EQ(b.cx.gfx.palette[6], 40u + 256u * 21);
  for (int a = 0; a < 16; ++a)
    EXPECT_EQ(b.pc.graphics.palette(a), GraphicsScreen::kDefaultPalette[size_t(a)]);
}

TEST_F(Draw, TextCommandsUseTheThirtyRowsOfTheGraphicsScreen) {
  b.run("graf");
  b.run("stro 30");
  EXPECT_EQ(b.error(), 0);
  EXPECT_EQ(b.pc.graphics.row(), 30);
  b.run("stlb 3");
  b.run("list 'Hi'");
  EXPECT_EQ(b.pc.graphics.cell(30, 3).ch, 'H');
  // Column 3 starts at x = (3 - 1) * 8 = 16 and row 30 at y = 464; the sixth pixel row of the cell
  // meets the left stem of the H.
  EXPECT_NE(px(16, 464 + 5), 0);  // the glyph is pixels
  b.run("stro 31");
  EXPECT_EQ(b.error(), 13);
  b.run("menu 1;1;1;1;K");
  EXPECT_EQ(b.error(), 26);
  EXPECT_EQ(b.column(), 1);
  // clsc also wipes the reports left on row 30, which is why every row is counted here.
  b.run("clsc");
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(b.pc.graphics.row(), 1);
  // The text pages are not written while the graphics screen is shown.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(b.row_text(r), "");
}

// Uses its own bench because the keys have to spell the answer. The prompt takes columns 1 to 3,
// so the echo of 12 starts in column 4.
TEST(GraphicsConsole, VvodPromptsAndEchoesOnTheGraphicsScreen) {
  test::ScratchDir dir;
  test::CommandBench b("12<Enter>");
  b.cx.sh.command_mode = false;
  b.run("graf");
  b.run("stro 30");
  b.run("vvod 'N? ';A");
  EXPECT_EQ(b.error(), 0);
  EXPECT_EQ(b.cx.mem.var[1], 12);
  const GraphicsScreen& g = b.pc.graphics;
  EXPECT_EQ(g.cell(30, 1).ch, 'N');
  EXPECT_EQ(g.cell(30, 4).ch, '1');
  EXPECT_EQ(g.cell(30, 5).ch, '2');
  EXPECT_EQ(b.row_text(25), "");  // nothing went to the text page
}

// Unsigned bytes keep values from 128 up from turning negative in comparisons and shifts.
std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }
// The top byte is widened before its shift because 128 << 24 does not fit in an int. There is no
// bounds check: at + 3 must lie inside d.
uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

TEST_F(Draw, PictureFileFollowsTheFormat) {
  b.run("graf");
  b.run("cvet 1;63;0;0");
  b.run("csim 15");
  b.run("pixl 1;0");  // screen column 1, row 479: the first stored row
  b.run("csim 1");
  b.run("ordn");
  b.run("pixl 638;0");  // screen row 0: the last stored row
  b.run("sbmp 'pic'");
  ASSERT_EQ(b.error(), 0);
  auto d = bytes_of(dir.get("pic.bmp"));
  // 118 bytes before the pixels (14 + 40 of headers and 16 * 4 of palette) plus 480 rows of 320
  // bytes, two pixels to a byte. This has to be an ASSERT, as the fixed offsets below would
  // otherwise read past the end.
  ASSERT_EQ(d.size(), 153718u);
  EXPECT_EQ(d[0], 'B');
  EXPECT_EQ(d[1], 'M');
  struct Field {
    size_t at;
    uint32_t value;
  } fields[] = {{2, 153718}, {6, 0},       {10, 118}, {14, 40}, {18, 640}, {22, 480},
                {30, 0},     {34, 307200}, {38, 0},   {42, 0},  {46, 0},   {50, 0}};
  for (const Field& f : fields) EXPECT_EQ(le32(d, f.at), f.value) << "offset " << f.at;
  // Planes and bits per pixel are 16-bit fields side by side, so le32 would read them as one
  // number.
  EXPECT_EQ(d[26] | d[27] << 8, 1);
  EXPECT_EQ(d[28] | d[29] << 8, 4);
  // Palette entries are stored as blue, green, red, 0, and a six-bit level v is written as 4 * v +
  // 3: 0 becomes 3, 21 becomes 87, 40 becomes 163 and 63 becomes 255.
  EXPECT_EQ(std::vector<uint8_t>(d.begin() + 54, d.begin() + 62),
            (std::vector<uint8_t>{3, 3, 3, 0, 3, 3, 255, 0}));
  EXPECT_EQ(std::vector<uint8_t>(d.begin() + 78, d.begin() + 82),
            (std::vector<uint8_t>{3, 87, 163, 0}));  // 6: 40, 21, 0
  // The left pixel of a pair is the high nibble: x = 1 in colour 15 gives 0x0F, and x = 638 in
  // colour 1 gives 0x10 in the last byte of the file.
  EXPECT_EQ(d[118], 0x0F);
  EXPECT_EQ(d[118 + 479 * 320 + 319], 0x10);
  int lit_bytes = 0;
  for (size_t i = 118; i < d.size(); ++i) lit_bytes += d[i] != 0;
  EXPECT_EQ(lit_bytes, 2);
}

// A dot anywhere in the path stops the extension from being added, even one in a directory name,
// so 'd.x/pic' is written as it stands.
TEST_F(Draw, PictureNamesGetBmpOnlyWithoutAnyDot) {
  ASSERT_EQ(mkdir((dir.root + "/d.x").c_str(), 0755), 0);
  b.run("graf");
  struct Case {
    const char* line;
    const char* file;
  } cases[] = {{"sbmp 'pic'", "pic.bmp"},
               {"sbmp 'pic.img'", "pic.img"},
               {"sbmp 'pic.'", "pic."},
               {"sbmp 'd.x/pic'", "d.x/pic"}};
  for (const Case& c : cases) {
    b.run(c.line);
    EXPECT_EQ(b.error(), 0) << c.line;
    EXPECT_EQ(dir.get(c.file).size(), 153718u) << c.line;
  }
  b.cx.mem.str[3] = "S";
  b.run("sbmp $3");
  EXPECT_TRUE(dir.exists("S.bmp"));
  // The old file is longer than a picture; writing over its start would leave it at 200000 bytes.
  dir.put("old.bmp", std::string(200000, 'z'));
  b.run("sbmp 'old'");  // replaced, not overwritten in place
  EXPECT_EQ(dir.get("old.bmp").size(), 153718u);
}

TEST_F(Draw, PictureFileErrorsAreTheirHostFaults) {
  b.run("graf");
  EXPECT_EQ(test::fault_of([&] { b.run("sbmp 'nowhere/pic'"); }), 76);
  // Root may write to a directory whatever its mode, so the read-only case would not fail there.
  if (geteuid() != 0) {
    ASSERT_EQ(mkdir((dir.root + "/ro").c_str(), 0555), 0);
    EXPECT_EQ(test::fault_of([&] { b.run("sbmp 'ro/pic'"); }), 70);
  }
}

TEST(PictureExport, TheInterruptKeyStopsAfterARowAndKeepsTheShortFile) {
  test::ScratchDir dir;
  test::CommandBench b("<Now><Ctrl+Bksp>x");
  b.cx.sh.command_mode = false;
  b.run("graf");
  b.run("sbmp 'cut'");
  EXPECT_EQ(b.error(), -1);
  EXPECT_EQ(b.cx.sh.stop_message, ru("работа программы прервана"));
  auto d = bytes_of(dir.get("cut.bmp"));
  // The headers and palette plus one row of 320 bytes: the interrupt takes effect after a whole
  // row, not in the middle of one.
  EXPECT_EQ(d.size(), 118u + 320u);
  EXPECT_EQ(le32(d, 2), 153718u);  // the header still claims the whole picture
}

}  // namespace
}  // namespace torva
