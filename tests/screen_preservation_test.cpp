// Saving and restoring the program's text output screen.
#include <gtest/gtest.h>

#include "commands/screen_preservation.h"
#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "pc/machine.h"

namespace torva {
namespace {

// pc is built with the address of fe and cx refers to pc, so the members must stay in this order.
struct Preserve : ::testing::Test {
  HeadlessFrontend fe;
  Machine pc{&fe};
  Context cx{pc};
  Preserve() { fe.attach(pc); }
  // Direction -1 saves page 0 into cx.snapshot, 1 restores it and 0 does neither.
  void call(int direction) {
    int d = direction;
    preserve_output_screen(cx, d);
  }
  // A screen where every cell differs from its neighbours.
  void paint() {
    // Characters run from '!' to 'z' (33 plus 0 to 89), one step per column and seven per row,
    // while attributes move by 80 per row. A restore shifted by a row or a column therefore cannot
    // match.
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        pc.text.put_cell(r, c, uint8_t('!' + (r * 7 + c) % 90), uint8_t((r * 80 + c) % 256));
  }
};

TEST_F(Preserve, SaveAndRestoreBringBackEveryCell) {
  paint();
  TextScreen::Page before = pc.text.page(0);
  pc.text.locate(7, 33);
  call(-1);
  pc.text.set_colour(2, 3);
  pc.text.clear();
  pc.text.print("the system used the screen");
  call(1);
  // cell() counts rows and columns from 1, the copied Page from 0.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(pc.text.cell(0, r, c), before[r - 1][c - 1]) << r << "," << c;
  EXPECT_EQ(pc.text.row(), 7);
  EXPECT_EQ(pc.text.col(), 33);
}

TEST_F(Preserve, SnapshotHoldsCharacterPlus256TimesAttribute) {
  pc.text.put_cell(25, 80, 'q', 0x9E);
  pc.text.put_cell(1, 1, 0xE0, 0x17);
  call(-1);
  // The snapshot is indexed from 1, so [25][80] is the last cell: 113 + 256 * 158 = 40561.
  EXPECT_EQ(cx.snapshot.cell[25][80], uint32_t('q') + 256u * 0x9E);
  EXPECT_EQ(cx.snapshot.cell[1][1], 0xE0u + 256u * 0x17);
}

TEST_F(Preserve, BlinkingCellsComeBackBlinking) {
  cx.snapshot.cell[3][4] = 'A' + 256 * 0x9E;  // blink, background 1, foreground 14
  cx.snapshot.cell[25][80] = 'B' + 256 * 0xF0;
  call(1);
  EXPECT_EQ(pc.text.cell(0, 3, 4), (Cell{'A', 0x9E}));
  EXPECT_EQ(pc.text.cell(0, 25, 80), (Cell{'B', 0xF0}));
  // An all-zero snapshot cell is written as it is.
  EXPECT_EQ(pc.text.cell(0, 1, 1), (Cell{0, 0}));
}

TEST_F(Preserve, RestoreWritesTheBottomRightCellWithoutScrolling) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) cx.snapshot.cell[r][c] = uint32_t('a' + r % 26) + 256u * 0x07;
  // Each row has its own letter, so a scroll would show: row 1 expects 'b' and would get the 'c'
  // of row 2.
  call(1);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(pc.text.cell(0, r, 1).ch, 'a' + r % 26) << r;
  EXPECT_EQ(pc.text.cell(0, 25, 80).ch, 'a' + 25 % 26);
}

TEST_F(Preserve, RestoreSetsTheProgramColoursAndPageZero) {
  cx.gfx.drawing_colour = 12;
  cx.gfx.background_colour = 3;
  pc.text.set_width(40);
  pc.text.set_active_page(2);
  pc.text.set_shown_page(2);
  // Column 70 exists only on an 80-column screen, so the 40 columns set above must be gone for
  // this position to hold.
  cx.snapshot.row = 20;
  cx.snapshot.col = 70;
  call(1);
  EXPECT_EQ(pc.text.width(), 80);
  EXPECT_EQ(pc.text.active_page(), 0);
  EXPECT_EQ(pc.text.shown_page(), 0);
  EXPECT_EQ(pc.text.foreground(), 12);
  EXPECT_EQ(pc.text.background(), 3);
  EXPECT_EQ(pc.text.row(), 20);
  EXPECT_EQ(pc.text.col(), 70);
}

TEST_F(Preserve, DirectionZeroDoesNothing) {
  paint();
  TextScreen::Page before = pc.text.page(0);
  // The painted cell (1,1) is character 41 with attribute 81, so a save would replace this mark
  // with 41 + 256 * 81 = 20777. A restore would change the page instead.
  cx.snapshot.cell[1][1] = 12345;
  int d = 0;
  preserve_output_screen(cx, d);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(cx.snapshot.cell[1][1], 12345u);
  EXPECT_TRUE(pc.text.page(0) == before);
}

TEST_F(Preserve, ASecondSaveReplacesTheFirst) {
  pc.text.put_cell(1, 1, 'x', 7);
  call(-1);
  pc.text.put_cell(1, 1, 'y', 7);
  call(-1);
  pc.text.put_cell(1, 1, 'z', 7);
  call(1);
  EXPECT_EQ(pc.text.cell(0, 1, 1).ch, 'y');
}

TEST_F(Preserve, AFortyColumnScreenIsSavedWithBlanksBeyondItsWidth) {
  pc.text.set_width(40);
  pc.text.put_cell(1, 40, 'w', 0x1F);
  call(-1);
  EXPECT_EQ(cx.snapshot.cell[1][40], uint32_t('w') + 256u * 0x1F);
  // Column 41 does not exist on this screen; the snapshot gets a grey blank, 32 + 256 * 7 = 1824.
  EXPECT_EQ(cx.snapshot.cell[1][41], uint32_t(' ') + 256u * 0x07);
}

}  // namespace
}  // namespace torva
