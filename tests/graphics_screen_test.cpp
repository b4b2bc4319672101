/*
 * Exercises GraphicsScreen directly, without the command layer, and checks drawing mostly by
 * reading pixels back. Pixel coordinates start at 0 in the top left corner, while text rows and
 * columns start at 1. Drawing outside the screen is clipped silently, but a bad palette value,
 * cell position or band gives fault 5. Drawing and palette changes are gathered as damage until
 * take_damage hands them over and empties them. The last test goes through Machine, where a mode
 * set resets the screen.
 */
#include "pc/graphics_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "fault_of.h"
#include "pc/font.h"
#include "pc/machine.h"

namespace torva {
namespace {

using G = GraphicsScreen;

// An exact count catches stray pixels as well as missing ones, which checks of single points would
// not.
int count_colour(const G& g, int colour) {
  int n = 0;
  for (int y = 0; y < G::kHeight; ++y)
    for (int x = 0; x < G::kWidth; ++x) n += g.pixel(x, y) == colour;
  return n;
}

// The bounding box of the pixels of one colour.
struct Box {
  // Starts inside out, so the first matching pixel sets all four sides; a colour that is absent
  // leaves x1 and y1 at -1.
  int x0 = G::kWidth, y0 = G::kHeight, x1 = -1, y1 = -1;
};
Box box_of(const G& g, int colour) {
  Box b;
  for (int y = 0; y < G::kHeight; ++y)
    for (int x = 0; x < G::kWidth; ++x)
      if (g.pixel(x, y) == colour) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
  return b;
}

TEST(GraphicsScreenTest, DefaultPaletteAndItsReturn) {
  G g;
  EXPECT_EQ(g.palette(6), (Rgb6{40, 21, 0}));
  EXPECT_EQ(g.palette(8), (Rgb6{21, 21, 21}));
  EXPECT_EQ(g.palette(15), (Rgb6{63, 63, 63}));
  g.set_palette(1, {63, 0, 0});
  EXPECT_EQ(g.palette(1), (Rgb6{63, 0, 0}));
  // 16 and 64 are the first values past the valid colour numbers 0 to 15 and levels 0 to 63.
  EXPECT_EQ(test::fault_of([&] { g.set_palette(16, {}); }), 5);
  EXPECT_EQ(test::fault_of([&] { g.set_palette(2, {64, 0, 0}); }), 5);
  g.reset_palette();
  EXPECT_EQ(g.palette(1), (Rgb6{0, 0, 42}));
}

TEST(GraphicsScreenTest, PixelsOutsideTheScreenAreDroppedAndReadAsZero) {
  G g;
  for (auto [x, y] :
       std::vector<std::pair<int, int>>{{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {100000, -100000}})
    g.set_pixel(x, y, 15);
  EXPECT_EQ(count_colour(g, 15), 0);
  EXPECT_EQ(g.pixel(-1, 5), 0);
  g.set_pixel(639, 479, 31);  // only the four bits of a colour number
  EXPECT_EQ(g.pixel(639, 479), 15);
}

// The count is the longer of the two distances plus one: (0,0) to (10,3) gives 11. The line from x
// = -50 to 700 keeps just the 640 pixels on the screen.
TEST(GraphicsScreenTest, LinesIncludeBothEndsAndOnePixelPerStep) {
  struct Case {
    int x1, y1, x2, y2, pixels;
  } cases[] = {
      {0, 0, 639, 479, 640}, {639, 479, 0, 0, 640}, {5, 5, 5, 5, 1},   {10, 3, 20, 3, 11},
      {20, 3, 10, 3, 11},    {7, 100, 7, 0, 101},   {0, 0, 10, 3, 11}, {-50, 10, 700, 10, 640},
  };
  for (const Case& c : cases) {
    G g;
    g.line(c.x1, c.y1, c.x2, c.y2, 9);
    EXPECT_EQ(count_colour(g, 9), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    // An end outside the screen reads as 0, so it cannot be compared with the line colour.
    if (G::inside(c.x1, c.y1)) {
      EXPECT_EQ(g.pixel(c.x1, c.y1), 9);
    }
    if (G::inside(c.x2, c.y2)) {
      EXPECT_EQ(g.pixel(c.x2, c.y2), 9);
    }
  }
}

TEST(GraphicsScreenTest, RectangleIsAnOutline) {
  G g;
  // The corners come in reverse order, bottom right first, and must give the same outline.
  g.rectangle(100, 100, 10, 10, 4);
  EXPECT_EQ(count_colour(g, 4), 4 * 90);
  for (auto [x, y] :
       std::vector<std::pair<int, int>>{{10, 10}, {100, 10}, {10, 100}, {100, 100}, {55, 10}, {10, 55}})
    EXPECT_EQ(g.pixel(x, y), 4);
  EXPECT_EQ(g.pixel(55, 55), 0);
}

// A zero radius flattens the ellipse to a straight line, which still has to reach its full length.
TEST(GraphicsScreenTest, EllipseSpansItsRadiiAndIsClosed) {
  struct Case {
    int rx, ry;
  } cases[] = {{100, 100}, {100, 50}, {50, 100}, {1, 1}, {0, 20}, {30, 0}};
  for (const Case& c : cases) {
    G g;
    g.ellipse(320, 240, c.rx, c.ry, 14);
    Box b = box_of(g, 14);
    EXPECT_EQ(b.x0, 320 - c.rx);
    EXPECT_EQ(b.x1, 320 + c.rx);
    EXPECT_EQ(b.y0, 240 - c.ry);
    EXPECT_EQ(b.y1, 240 + c.ry);
    // With a radius of 0 or 1 there is no dependable interior to test, so the hollow centre and
    // the fill are checked on the larger shapes.
    if (c.rx > 1 && c.ry > 1) {
      EXPECT_EQ(g.pixel(320, 240), 0);
      // Closed: a fill from the centre stays inside the outline.
      g.fill(320, 240, 2, 14);
      // A gap in the outline would let the fill escape and reach the corner of the screen.
      EXPECT_EQ(g.pixel(0, 0), 0) << c.rx << "x" << c.ry;
      EXPECT_GT(count_colour(g, 2), 0);
    }
  }
}

TEST(GraphicsScreenTest, EllipsePartlyOffScreenIsClipped) {
  G g;
  // Nearly all of this huge curve lies outside; the point is that drawing it does no harm to the
  // smaller one that follows.
  g.ellipse(0, 0, 30000, 30000, 3);
  g.ellipse(639, 479, 200, 100, 3);
  // The topmost point is 479 - 100 = 379 and the leftmost 639 - 200 = 439, both on the screen
  // edges.
  EXPECT_EQ(g.pixel(639, 379), 3);
  EXPECT_EQ(g.pixel(439, 479), 3);
}

TEST(GraphicsScreenTest, FillStopsAtTheBorderAndLeavesItAlone) {
  G g;
  g.rectangle(10, 10, 100, 100, 4);
  g.fill(50, 50, 7, 4);
  // The inside runs from 11 to 99 in both directions, 89 pixels a side.
  EXPECT_EQ(count_colour(g, 7), 89 * 89);
  EXPECT_EQ(count_colour(g, 4), 4 * 90);
  EXPECT_EQ(g.pixel(5, 5), 0);
}

// The line in the fill colour cuts the square in two. A fill that took painted pixels for a border
// would stop there and leave (150, 150) empty. The whole inside, 1 to 199 each way, must end in
// colour 7.
TEST(GraphicsScreenTest, FillCrossesPixelsOfItsOwnColourAndOtherColours) {
  G g;
  g.rectangle(0, 0, 200, 200, 4);
  g.line(1, 100, 199, 100, 7);  // already the fill colour: not a border
  g.line(100, 1, 100, 99, 9);   // another colour: filled over
  g.fill(50, 50, 7, 4);
  EXPECT_EQ(g.pixel(150, 150), 7);
  EXPECT_EQ(g.pixel(100, 50), 7);
  EXPECT_EQ(count_colour(g, 7), 199 * 199);
}

TEST(GraphicsScreenTest, FillOnTheBorderColourChangesNothing) {
  G g;
  g.rectangle(10, 10, 100, 100, 4);
  g.fill(10, 10, 7, 4);
  EXPECT_EQ(count_colour(g, 7), 0);
  G blank;
  blank.fill(3, 3, 5, 0);  // the start pixel is of the border colour
  EXPECT_EQ(count_colour(blank, 5), 0);
}

TEST(GraphicsScreenTest, FullScreenFillAndAMazeOfSpans) {
  G g;
  // Border colour 1 appears nowhere on the blank screen, so the edges of the screen are what stops
  // the fill.
  g.fill(320, 240, 12, 1);
  EXPECT_EQ(count_colour(g, 12), G::kWidth * G::kHeight);
  // Comb of walls open at alternating ends: one path snakes through them all.
  G m;
  // Walls at x = 2, 6, 10 and so on stop one pixel short of the bottom, and those at 4, 8, 12
  // leave the top pixel open. The corridors between them are one pixel wide, so the fill must turn
  // at each end to reach the last column.
  for (int x = 2; x < G::kWidth - 1; x += 2) {
    if (x % 4) m.line(x, 0, x, G::kHeight - 2, 1);
    else m.line(x, 1, x, G::kHeight - 1, 1);
  }
  m.fill(0, 0, 6, 1);
  EXPECT_EQ(count_colour(m, 0), 0);
}

TEST(GraphicsScreenTest, BandsCopyOutAndBackIn) {
  G g;
  for (int y = 0; y < G::kHeight; ++y)
    for (int x = 0; x < G::kWidth; ++x) g.set_pixel(x, y, (x * 7 + y * 3) % 16);
  std::vector<std::vector<uint8_t>> bands(3, std::vector<uint8_t>(G::kBandBytes));
  for (int k = 0; k < 3; ++k) g.copy_band_out(k * G::kBandRows, bands[k]);
  EXPECT_EQ(bands[0][0], uint8_t(0 << 4 | 7));  // left pixel in the high nibble
  // A second, blank screen, so matching pixels can have come from the bands alone.
  G h;
  for (int k = 0; k < 3; ++k) h.copy_band_in(k * G::kBandRows, bands[k]);
  for (int y = 0; y < G::kHeight; ++y)
    for (int x = 0; x < G::kWidth; ++x) ASSERT_EQ(h.pixel(x, y), g.pixel(x, y)) << x << "," << y;
  // A buffer shorter than a band and a band that would run past the last row are both refused.
  std::vector<uint8_t> small(10);
  EXPECT_EQ(test::fault_of([&] { g.copy_band_out(0, small); }), 5);
  EXPECT_EQ(test::fault_of([&] { h.copy_band_in(400, bands[0]); }), 5);
}

// True when cell (row, col) shows the glyph of ch in fg on bg.
bool cell_shows(const G& g, int row, int col, uint8_t ch, int fg, int bg) {
  // A glyph is 16 rows of 8 bits with the leftmost pixel in the top bit. Cell (30, 80) therefore
  // covers x 632 to 639 and y 464 to 479.
  auto rows = glyph_rows(ch);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c) {
      int want = (rows[r] & (0x80 >> c)) ? fg : bg;
      if (g.pixel((col - 1) * 8 + c, (row - 1) * 16 + r) != want) return false;
    }
  return true;
}

TEST(GraphicsScreenTest, TeletypeDrawsGlyphsWrapsAndScrollsThePixels) {
  G g;
  g.set_colour(14, 1);
  g.print("AB");
  EXPECT_TRUE(cell_shows(g, 1, 1, 'A', 14, 1));
  EXPECT_TRUE(cell_shows(g, 1, 2, 'B', 14, 1));
  EXPECT_EQ(g.cell(1, 2).ch, 'B');
  EXPECT_EQ(g.col(), 3);
  g.locate(30, 80);
  g.print("Z");  // the last cell: wraps and scrolls everything up one text row
  EXPECT_EQ(g.row(), 30);
  EXPECT_EQ(g.col(), 1);
  EXPECT_TRUE(cell_shows(g, 29, 80, 'Z', 14, 1));
  EXPECT_EQ(g.cell(29, 80).ch, 'Z');
  EXPECT_EQ(g.pixel(0, 479), 1);  // the new row has the background
  EXPECT_EQ(g.pixel(0, 0), 0);    // row 1 scrolled off; row 2 was never drawn
  // The line feed on row 30 scrolls again and the cursor stays on that row. The backspace steps
  // back over the x, so the y is drawn in its place in column 1.
  g.print("\r\nx\by");
  EXPECT_TRUE(cell_shows(g, 30, 1, 'y', 14, 1));
  EXPECT_EQ(g.row(), 30);
  EXPECT_EQ(test::fault_of([&] { g.locate(31, 1); }), 5);
  EXPECT_EQ(test::fault_of([&] { g.locate(1, 81); }), 5);
}

TEST(GraphicsScreenTest, CellWritesUseTheAttributeAndMoveNothing) {
  G g;
  // The low nibble of the attribute is the foreground and the high one the background: 0x4E is 14
  // on 4.
  g.put_cell(30, 80, 0xDB, 0x4E);
  EXPECT_TRUE(cell_shows(g, 30, 80, 0xDB, 14, 4));
  g.put_cell(2, 3, 'q', 0x0F);
  EXPECT_TRUE(cell_shows(g, 2, 3, 'q', 15, 0));
  EXPECT_EQ(g.row(), 1);
  EXPECT_EQ(g.col(), 1);
  EXPECT_EQ(test::fault_of([&] { g.put_cell(0, 1, 'a', 7); }), 5);
}

TEST(GraphicsScreenTest, DamageCoversWhatChangedUntilTaken) {
  G g;
  // Drops whatever damage a new screen starts with, so the boxes below hold just this test's
  // changes.
  g.take_damage();
  EXPECT_TRUE(g.damage().empty());
  uint64_t gen = g.generation();
  g.set_pixel(5, 7, 1);
  g.line(100, 200, 50, 20, 2);
  EXPECT_GT(g.generation(), gen);
  // One box covers both changes, ends included: the pixel (5, 7) gives the top left and the line's
  // end (100, 200) the bottom right.
  Damage d = g.take_damage();
  EXPECT_EQ(d.x0, 5);
  EXPECT_EQ(d.y0, 7);
  EXPECT_EQ(d.x1, 100);
  EXPECT_EQ(d.y1, 200);
  EXPECT_FALSE(d.palette);
  EXPECT_TRUE(g.take_damage().empty());
  // Cell (2, 2) damages its full 8 by 16 area, x 8 to 15 and y 16 to 31, not just the glyph's lit
  // pixels.
  g.put_cell(2, 2, 'a', 7);
  d = g.take_damage();
  EXPECT_EQ(d.x0, 8);
  EXPECT_EQ(d.y0, 16);
  EXPECT_EQ(d.x1, 15);
  EXPECT_EQ(d.y1, 31);
  g.set_palette(3, {1, 2, 3});
  EXPECT_TRUE(g.take_damage().palette);
  g.ellipse(-500, -500, 10, 10, 1);  // nothing on the screen changed
  EXPECT_TRUE(g.take_damage().empty());
  g.fill(0, 0, 3, 15);
  // take_damage has to work through a const reference and still empty the damage.
  const G& shown = g;  // as a frontend sees it
  d = shown.take_damage();
  EXPECT_EQ(d.x0, 0);
  EXPECT_EQ(d.y1, 479);
  EXPECT_TRUE(shown.take_damage().empty());
}

// show_text leaves the text pages alone, while set_mode clears what it switches to. graphics_used
// stays true after the return to text.
TEST(GraphicsScreenTest, ModeSetClearsTheScreenAndPalette) {
  Machine pc;
  EXPECT_EQ(pc.mode(), ScreenMode::text80);
  EXPECT_FALSE(pc.graphics_used());
  pc.text.print("kept");
  pc.set_mode(ScreenMode::graphics);
  EXPECT_EQ(pc.mode(), ScreenMode::graphics);
  EXPECT_TRUE(pc.graphics_used());
  pc.graphics.set_pixel(1, 1, 5);
  pc.graphics.set_palette(5, {1, 1, 1});
  // Values other than the defaults, so the return to 7 on 0 after the next graphics mode set can
  // be seen.
  pc.graphics.set_colour(3, 2);
  EXPECT_EQ(pc.text.cell(0, 1, 1).ch, 'k');  // the text pages are apart from the pixels
  uint64_t changes = pc.display_changes();
  pc.show_text(80);
  EXPECT_EQ(pc.mode(), ScreenMode::text80);
  EXPECT_EQ(pc.text.cell(0, 1, 1).ch, 'k');
  EXPECT_GT(pc.display_changes(), changes);  // the frontend must redraw the text screen
  changes = pc.display_changes();
  pc.show_text(80);
  EXPECT_EQ(pc.display_changes(), changes);  // nothing to redraw
  pc.set_mode(ScreenMode::graphics);
  EXPECT_EQ(pc.graphics.pixel(1, 1), 0);
  EXPECT_EQ(pc.graphics.palette(5), G::kDefaultPalette[5]);
  EXPECT_EQ(pc.graphics.foreground(), 7);
  EXPECT_EQ(pc.graphics.background(), 0);
  pc.set_mode(ScreenMode::text40);
  EXPECT_EQ(pc.mode(), ScreenMode::text40);
  EXPECT_EQ(pc.text.cell(0, 1, 1).ch, ' ');  // a text mode set clears the pages
  EXPECT_TRUE(pc.graphics_used());
}

}  // namespace
}  // namespace torva
