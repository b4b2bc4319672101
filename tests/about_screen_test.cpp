// The about screen's cells and colours, and the usage text of "/?".
#include <gtest/gtest.h>

#include <string>

#include "platform/cp866.h"
#include "platform/headless_frontend.h"
#include "platform/machine.h"
#include "shell/about_screen.h"
#include "shell/context.h"
#include "shell/startup.h"

namespace torva {
namespace {

struct Session {
  HeadlessFrontend fe{};
  Machine pc{&fe};
  Context cx{pc};
  Session() { fe.attach(pc); }
};

// Text of `len` cells from row, col of page 0 (UTF-8).
std::string cells_text(const TextScreen& t, int row, int col, int len) {
  std::string s;
  for (int c = col; c < col + len; ++c) s += char(t.cell(0, row, c).ch);
  return cp866_to_utf8(s);
}

std::string row_text(const TextScreen& t, int row) {
  std::string s = cells_text(t, row, 1, t.width());
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

size_t cells_of(std::string_view utf8) { return ru(utf8).size(); }

class AboutScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { show_about(s.cx, 1); }
  Session s;
  const TextScreen& t() const { return s.pc.text; }
  bool in_logo(int row, int col) const { return row >= 7 && row <= 15 && col >= 16 && col <= 24; }
};

TEST_F(AboutScreenTest, FortyColumnsWithHiddenCursor) {
  EXPECT_EQ(t().width(), 40);
  EXPECT_FALSE(t().cursor().visible);
}

TEST_F(AboutScreenTest, TextsAtTheirPlacesAndColours) {
  struct Text {
    int row, col;
    uint8_t attr;
    std::string utf8;
  };
  const Text texts[] = {
      {2, 6, 0x0B, "Интерпретатор языка `Mirtel`"},
      {3, 16, 0x0B, "(версия 7)"},
      {5, 2, 0x0B, std::string(kAboutCredit)},
      {21, 2, 0x0A, "Используйте `torva.exe /?` для справки"},
  };
  for (const Text& x : texts) {
    int len = int(cells_of(x.utf8));
    EXPECT_EQ(cells_text(t(), x.row, x.col, len), x.utf8) << "row " << x.row;
    for (int c = x.col; c < x.col + len; ++c)
      EXPECT_EQ(t().cell(0, x.row, c).attr, x.attr) << "row " << x.row << " col " << c;
    EXPECT_EQ(row_text(t(), x.row), std::string(size_t(x.col - 1), ' ') + x.utf8);
  }
}

TEST_F(AboutScreenTest, CreditIsRussianAndFitsTheRow) {
  std::string credit = ru(kAboutCredit);
  EXPECT_FALSE(credit.empty());
  EXPECT_LE(credit.size(), 39u);
  EXPECT_EQ(credit.find('?'), std::string::npos);  // every character has a CP866 form
  bool cyrillic = false;
  for (unsigned char ch : credit) cyrillic |= (ch >= 0x80 && ch <= 0xAF) || ch >= 0xE0;
  EXPECT_TRUE(cyrillic);
}

TEST_F(AboutScreenTest, LogoIsNineByNineBoxDrawingInYellowOnBlue) {
  for (size_t i = 0; i < kAboutLogo.size(); ++i) EXPECT_EQ(cells_of(kAboutLogo[i]), 9u) << i;
  int drawn = 0;
  for (int r = 7; r <= 15; ++r) {
    EXPECT_EQ(cells_text(t(), r, 16, 9), kAboutLogo[size_t(r - 7)]);
    for (int c = 16; c <= 24; ++c) {
      Cell cell = t().cell(0, r, c);
      EXPECT_EQ(cell.attr, 0x1E) << r << "," << c;
      // Box-drawing and block characters of CP866, or blanks between them.
      EXPECT_TRUE(cell.ch == ' ' || (cell.ch >= 0xB0 && cell.ch <= 0xDF)) << r << "," << c;
      drawn += cell.ch != ' ';
    }
  }
  EXPECT_GT(drawn, 40);  // a picture, not a frame of blanks
}

TEST_F(AboutScreenTest, EverythingElseIsBlankInGreyOnBlack) {
  auto in_text = [](int row, int col) {
    return (row == 2 && col >= 6 && col < 6 + 28) || (row == 3 && col >= 16 && col < 16 + 10) ||
           (row == 5 && col >= 2 && col < 2 + int(cells_of(kAboutCredit))) ||
           (row == 21 && col >= 2 && col < 2 + 38);
  };
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 40; ++c) {
      if (in_logo(r, c) || in_text(r, c)) continue;
      EXPECT_EQ(t().cell(0, r, c), (Cell{' ', 0x07})) << r << "," << c;
    }
}

TEST(AboutScreenWaitTest, AWaitingKeyIsConsumed) {
  for (int mode : {0, 1}) {
    Session s;
    s.pc.push_key(Key::ch('x'));
    s.pc.push_key(Key::ch('y'));
    show_about(s.cx, mode);
    auto next = s.pc.poll_key();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->code, 'y') << "mode " << mode;
  }
}

TEST(AboutScreenWaitTest, WithoutAKeyItReturnsAndTakesNoScriptKey) {
  HeadlessFrontend fe = HeadlessFrontend::from_text("a");
  Machine pc(&fe);
  fe.attach(pc);
  Context cx(pc);
  show_about(cx, 1);
  EXPECT_EQ(fe.keys_left(), 1u);
}

// Byte for byte: grave accents are CP866 byte 96, the last line starts
// with exactly 40 blanks, and no line carries a trailing blank.
TEST(UsageTextTest, SevenLinesExactly) {
  const std::string expected[7] = {
      "`TORVA.EXE` - текстовый миниредактор и интерпретатор языка `Mirtel`.",
      "Информация содержится в файле помощи `TORVA.HLP` (715 строк, 34162 байта)",
      "и программе-примере `sample.mrt` (308 строк, 7000 байт).",
      "Используйте:",
      "`torva.exe /E filename.ext` для редактирования файла",
      "`torva.exe [/R] filename.ext параметры` для выполнения файла",
      "                                        (с параметрами, если требуется).",
  };
  std::vector<std::string> lines = usage_lines();
  ASSERT_EQ(lines.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    const std::string& line = lines[size_t(i)];
    EXPECT_EQ(line, ru(expected[i])) << i + 1;
    EXPECT_LT(line.size(), 80u) << i + 1;  // one screen row each, no wrap
    EXPECT_NE(line.back(), ' ') << i + 1;
  }
  EXPECT_EQ(lines[0].substr(0, 11), "`TORVA.EXE`");
  EXPECT_EQ(lines[4].substr(0, 10), "`torva.exe");
  EXPECT_EQ(lines[5].substr(0, 10), "`torva.exe");
  EXPECT_EQ(lines[6].find_first_not_of(' '), 40u);
}

TEST(UsageTextTest, PrintedFromTheCursorInTheCurrentColours) {
  Session s;
  TextScreen& t = s.pc.text;
  t.set_colour(7, 0);
  t.clear();
  t.locate(4, 1);
  show_about(s.cx, 0);
  std::vector<std::string> lines = usage_lines();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(row_text(t, 4 + i), cp866_to_utf8(lines[size_t(i)])) << i;
  EXPECT_EQ(row_text(t, 3), "");
  EXPECT_EQ(row_text(t, 11), "");
  EXPECT_EQ(t.row(), 11);
  EXPECT_EQ(t.col(), 1);
  EXPECT_EQ(t.cell(0, 4, 1).attr, 0x07);
  EXPECT_EQ(t.width(), 80);
}

}  // namespace
}  // namespace torva
