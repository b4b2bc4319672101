/*
 * Checks the pictures VgaPicture makes of a text screen and of a 640x480 buffer of colour numbers.
 * Text is compared with the reference pixels of testing_font::text_pixel, graphics with the
 * palette entry each byte selects. The tests that draw repeatedly keep one VgaPicture, because the
 * rectangle a draw returns covers what differs from its previous picture. Time is passed in as a
 * number, so blink and cursor phases are chosen without waiting.
 */
#include "pc/vga_picture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_font.h"

namespace torva {
namespace {

using testing_font::font;
using testing_font::text_pixel;

// Times inside the blink and cursor phases.
constexpr double kBothOn = 0.01;                                     // blink on, cursor on
// The cursor turns every 8/70 s and the blink every 16/70 s. This time, about 0.124 s, is past one
// cursor turn and no blink turn; the next, about 0.239 s, is past two cursor turns, so the cursor
// is back on as the blink goes off.
constexpr double kCursorOff = VgaPicture::kCursorHalfPeriod + 0.01;  // blink on, cursor off
constexpr double kBlinkOff = VgaPicture::kBlinkHalfPeriod + 0.01;    // blink off, cursor on

// Every cell kind that matters: all 256 codes, each colour pair, blinking.
void fill_screen(TextScreen& t) {
  for (int r = 1; r <= TextScreen::kRows; ++r)
    for (int c = 1; c <= t.width(); ++c) {
      // Codes repeat every 256 cells, and 256 * 37 is 0 modulo 256, so without r a code would get
      // the same attribute each time. With it, code 0 at 80 columns has attribute 1 in row 1 and 4
      // in row 4.
      int n = (r - 1) * t.width() + (c - 1);
      t.put_cell(r, c, uint8_t(n), uint8_t(n * 37 + r));
    }
}

// Goes over the whole picture, not just the rectangle last drawn, so a stale cell outside it
// counts too. A count gives one failure where an assertion per pixel could give 288000.
int mismatches(const VgaPicture& p, const TextScreen& t, bool blink_on, bool cursor_on) {
  int bad = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if (p.pixel(x, y) != text_pixel(t, x, y, blink_on, cursor_on)) ++bad;
  return bad;
}

// The two flags are the phases expected at time t. They go to the reference only; VgaPicture has
// to work them out from t.
struct TextCase {
  int width;
  int cursor_start, cursor_end;
  double t;
  bool blink_on, cursor_on;
};

class VgaText : public ::testing::TestWithParam<TextCase> {};

TEST_P(VgaText, EveryPixelIsTheCardsPixel) {
  const TextCase c = GetParam();
  TextScreen t;
  // The width is set before the fill, which takes its column count from it.
  t.set_width(c.width);
  fill_screen(t);
  t.locate(7, 5);
  t.set_cursor_visible(true);
  t.set_cursor_shape(c.cursor_start, c.cursor_end);
  VgaPicture p(font());
  PixelRect d = p.draw_text(t, c.t);
  // The size is the same for both widths: a cell is 9 pixels wide at 80 columns and 18 at 40.
  ASSERT_EQ(p.width(), 720);
  ASSERT_EQ(p.height(), 400);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(d.w, 720);
  EXPECT_EQ(d.h, 400);
  EXPECT_EQ(mismatches(p, t, c.blink_on, c.cursor_on), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, VgaText,
                         ::testing::Values(TextCase{80, 6, 7, kBothOn, true, true},
                                           TextCase{80, 6, 7, kCursorOff, true, false},
                                           TextCase{80, 0, 7, kBlinkOff, false, true},
                                           TextCase{40, 6, 7, kBothOn, true, true},
                                           TextCase{40, 0, 7, kBlinkOff, false, true}));

TEST(VgaText, LineDrawingCodesCarryTheEighthColumnIntoTheNinth) {
  TextScreen t;
  VgaPicture p(font());
  // 0xC0 and 0xDF are the ends of the range that carries the column over; 0xBF and 0xE0 lie just
  // outside it.
  for (int ch : {0xBF, 0xC0, 0xC4, 0xDF, 0xE0, 0x41}) {
    t.put_cell(1, 1, uint8_t(ch), 0x0F);
    p.draw_text(t, kBothOn);
    bool eighth_set_somewhere = false;
    for (int y = 0; y < 16; ++y) {
      bool eighth = p.pixel(7, y) == (0xFF000000u | kTextColours[15]);
      bool ninth = p.pixel(8, y) == (0xFF000000u | kTextColours[15]);
      eighth_set_somewhere = eighth_set_somewhere || eighth;
      EXPECT_EQ(ninth, eighth && ch >= 0xC0 && ch <= 0xDF) << std::hex << ch << " line " << y;
    }
    EXPECT_TRUE(eighth_set_somewhere) << std::hex << ch;  // the font exercises the rule
  }
}

TEST(VgaText, OnlyChangedCellsAreDrawnAgain) {
  TextScreen t;
  fill_screen(t);
  VgaPicture p(font());
  p.draw_text(t, kBothOn);
  EXPECT_TRUE(p.draw_text(t, kBothOn).empty());

  t.put_cell(3, 10, 'x', 0x1E);
  t.put_cell(5, 12, 'y', 0x1E);
  // Both cells come back in one rectangle, with the untouched ones between them: columns 10 to 12
  // are 27 pixels from x 81, rows 3 to 5 are 48 from y 32.
  PixelRect d = p.draw_text(t, kBothOn);
  EXPECT_EQ(d.x, 9 * 9);
  EXPECT_EQ(d.y, 2 * 16);
  EXPECT_EQ(d.w, 3 * 9);
  EXPECT_EQ(d.h, 3 * 16);
  EXPECT_EQ(mismatches(p, t, true, true), 0);

  // Another page shown: what differs is drawn, and the picture is that page.
  t.set_active_page(2);
  // Written to the active page while another is shown; the next call brings it into view.
  t.put_cell(25, 80, 'z', 0x70);
  t.set_shown_page(2);
  d = p.draw_text(t, kBothOn);
  EXPECT_FALSE(d.empty());
  EXPECT_EQ(mismatches(p, t, true, true), 0);
}

TEST(VgaText, BlinkAndCursorTurnAtTheCardsRate) {
  TextScreen t;
  t.put_cell(1, 1, 'A', 0x8F);  // blinking white on black
  t.locate(10, 10);
  t.set_cursor_visible(true);
  VgaPicture p(font());
  p.draw_text(t, kBothOn);
  // With both phases on, the cursor's turn at 8/70 s comes before the blink's at 16/70 s.
  EXPECT_DOUBLE_EQ(p.next_turn(kBothOn), VgaPicture::kCursorHalfPeriod);
  EXPECT_NEAR(VgaPicture::kCursorHalfPeriod, 8 / 70.0, 1e-12);
  EXPECT_NEAR(VgaPicture::kBlinkHalfPeriod, 16 / 70.0, 1e-12);

  // The cursor's turn redraws its cell only.
  PixelRect d = p.draw_text(t, kCursorOff);
  EXPECT_EQ(d.x, 9 * 9);
  EXPECT_EQ(d.y, 9 * 16);
  EXPECT_EQ(d.w, 9);
  EXPECT_EQ(d.h, 16);
  EXPECT_EQ(mismatches(p, t, true, false), 0);
  // The blink's turn redraws the blinking cell.
  d = p.draw_text(t, kBlinkOff);
  // The cursor has come back on as well since the last draw, so two cells differ; the rectangle
  // must start at the upper left one.
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(mismatches(p, t, false, true), 0);

  // Nothing that blinks, no cursor: the picture stands still.
  t.put_cell(1, 1, 'A', 0x0F);
  t.set_cursor_visible(false);
  p.draw_text(t, kBothOn);
  EXPECT_EQ(p.next_turn(kBothOn), INFINITY);
}

TEST(VgaGraphics, PixelsArePaletteColoursAndOnlyChangedRowsAreDrawn) {
  std::vector<uint8_t> screen(640 * 480);
  // 640 * 7 is a multiple of 16, so without i / 640 all rows would be alike and a picture with its
  // rows mixed up would pass.
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = uint8_t((i * 7 + i / 640) % 16);
  std::array<uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[size_t(i)] = uint32_t(i * 0x101010 + 3);
  VgaPicture p(font());
  PixelRect d = p.draw_graphics(screen.data(), colours);
  ASSERT_EQ(p.width(), 640);
  ASSERT_EQ(p.height(), 480);
  EXPECT_EQ(d.h, 480);
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(p.pixel(x, y), 0xFF000000u | colours[screen[size_t(y) * 640 + size_t(x)]]) << x << "," << y;

  EXPECT_TRUE(p.draw_graphics(screen.data(), colours).empty());
  // Flipping the lowest bit keeps the number within 0 to 15 and is sure to change it.
  screen[100 * 640 + 5] ^= 1;
  screen[120 * 640 + 639] ^= 1;
  d = p.draw_graphics(screen.data(), colours);
  // One span from the first changed row to the last: 120 - 100 + 1 = 21.
  EXPECT_EQ(d.y, 100);
  EXPECT_EQ(d.h, 21);
  EXPECT_EQ(p.pixel(5, 100), 0xFF000000u | colours[screen[100 * 640 + 5]]);

  // A palette change repaints everything.
  colours[0] = 0x123456;
  // The buffer is as before, so the new palette alone has to cause the redraw.
  EXPECT_EQ(p.draw_graphics(screen.data(), colours).h, 480);
  EXPECT_EQ(dac8(63), 255u);
  EXPECT_EQ(dac8(0), 0u);
  EXPECT_EQ(dac8(42), 170u);  // the card's 2/3 level
}

}  // namespace
}  // namespace torva
