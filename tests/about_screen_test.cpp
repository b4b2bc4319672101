// The about screen's cells and colours, the usage text with the real sizes
// of the help file and the sample program, and the Russian count forms.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "home_sizes.h"
#include "pc/cp866.h"
#include "pc/machine.h"
#include "shell/about_screen.h"
#include "shell/startup.h"

namespace torva {
namespace {

// The member order matters: pc is built with the address of fe, and cx with pc. attach runs in the
// constructor body, when all three exist.
struct Session {
  HeadlessFrontend fe{};
  Machine pc{&fe};
  Context cx{pc};
  Session() { fe.attach(pc); }
};

// Text of `len` cells from row, col of page 0 (UTF-8).
std::string cells_text(const TextScreen& t, int row, int col, int len) {
  // The bytes are gathered as CP866 and converted together, so col and len count cells although a
  // Cyrillic letter takes two bytes in the result.
  std::string s;
  for (int c = col; c < col + len; ++c) s += char(t.cell(0, row, c).ch);
  return cp866_to_utf8(s);
}

std::string row_text(const TextScreen& t, int row) {
  std::string s = cells_text(t, row, 1, t.width());
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased and the result is "".
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// CP866 has one byte for each cell, so the converted size is the width on the screen; the UTF-8
// size would count Cyrillic letters twice.
size_t cells_of(std::string_view utf8) { return ru(utf8).size(); }

// Each test gets a fresh session with the about screen already drawn in mode 1, so the tests only
// read cells and do not depend on each other.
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
  // The high four bits of an attribute are the background and the low four the text colour: 0x0B
  // is colour 11 on black, 0x0A colour 10 on black.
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
    // Compares the whole row, so a stray character on either side of the text fails too. A text at
    // column 6 must have exactly five blanks before it.
    EXPECT_EQ(row_text(t(), x.row), std::string(size_t(x.col - 1), ' ') + x.utf8);
  }
}

TEST_F(AboutScreenTest, CreditIsRussianAndFitsTheRow) {
  std::string credit = ru(kAboutCredit);
  EXPECT_FALSE(credit.empty());
  // The credit starts at column 2 of a 40-column row, which leaves 39 cells.
  EXPECT_LE(credit.size(), 39u);
  EXPECT_EQ(credit.find('?'), std::string::npos);  // every character has a CP866 form
  bool cyrillic = false;
  // CP866 splits its Cyrillic letters around the box-drawing block 0xB0 to 0xDF, hence two ranges.
  // One matching byte is enough.
  for (unsigned char ch : credit) cyrillic |= (ch >= 0x80 && ch <= 0xAF) || ch >= 0xE0;
  EXPECT_TRUE(cyrillic);
}

TEST_F(AboutScreenTest, LogoIsNineByNineBoxDrawingInYellowOnBlue) {
  // The width is counted in cells because a box-drawing character takes three bytes in UTF-8.
  for (size_t i = 0; i < kAboutLogo.size(); ++i) EXPECT_EQ(cells_of(kAboutLogo[i]), 9u) << i;
  int drawn = 0;
  for (int r = 7; r <= 15; ++r) {
    // Screen row 7 holds element 0 of the logo and row 15 element 8.
    EXPECT_EQ(cells_text(t(), r, 16, 9), kAboutLogo[size_t(r - 7)]);
    for (int c = 16; c <= 24; ++c) {
      Cell cell = t().cell(0, r, c);
      // 0x1E is background 1, blue, with text colour 14, yellow.
      EXPECT_EQ(cell.attr, 0x1E) << r << "," << c;
      // Box-drawing and block characters of CP866, or blanks between them.
      EXPECT_TRUE(cell.ch == ' ' || (cell.ch >= 0xB0 && cell.ch <= 0xDF)) << r << "," << c;
      drawn += cell.ch != ' ';
    }
  }
  // The logo has 81 cells, so more than 40 means that at least about half are drawn.
  EXPECT_GT(drawn, 40);  // a picture, not a frame of blanks
}

TEST_F(AboutScreenTest, EverythingElseIsBlankInGreyOnBlack) {
  // The widths 28, 10 and 38 are the cell counts of the literal texts checked in
  // TextsAtTheirPlacesAndColours and must change with them; only the credit is measured.
  auto in_text = [](int row, int col) {
    return (row == 2 && col >= 6 && col < 6 + 28) || (row == 3 && col >= 16 && col < 16 + 10) ||
           (row == 5 && col >= 2 && col < 2 + int(cells_of(kAboutCredit))) ||
           (row == 21 && col >= 2 && col < 2 + 38);
  };
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 40; ++c) {
      if (in_logo(r, c) || in_text(r, c)) continue;
      // Comparing whole cells checks character and attribute together. The parentheses around Cell
      // keep the comma in its braces from splitting the macro's arguments.
      EXPECT_EQ(t().cell(0, r, c), (Cell{' ', 0x07})) << r << "," << c;
    }
}

// Two keys are queued so that the test can tell one consumed key from none or both: 'y' must be
// the next one left, in either mode.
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

// Here the key sits in the frontend's script and not in the machine's queue, as it does in the
// test above. One key left afterwards shows that show_about did not draw on the script.
TEST(AboutScreenWaitTest, WithoutAKeyItReturnsAndTakesNoScriptKey) {
  HeadlessFrontend fe = HeadlessFrontend::from_text("a");
  Machine pc(&fe);
  fe.attach(pc);
  Context cx(pc);
  show_about(cx, 1);
  EXPECT_EQ(fe.keys_left(), 1u);
}

struct PluralCase {
  long n;
  const char* lines;
  const char* bytes;
};

class PluralTest : public ::testing::TestWithParam<PluralCase> {};

TEST_P(PluralTest, AgreesWithTheNumber) {
  const PluralCase& c = GetParam();
  EXPECT_EQ(cp866_to_utf8(count_lines_ru(c.n)), std::to_string(c.n) + " " + c.lines);
  EXPECT_EQ(cp866_to_utf8(count_bytes_ru(c.n)), std::to_string(c.n) + " " + c.bytes);
}

// A last digit of 1 takes the singular and 2 to 4 the "few" form, but 11 to 14 in any hundred take
// the "many" form: 21 gives "строка", 111 gives "строк". For bytes the singular and "many" forms
// are both "байт", so only the "few" cases differ.
INSTANTIATE_TEST_SUITE_P(
    Counts, PluralTest,
    ::testing::Values(PluralCase{0, "строк", "байт"}, PluralCase{1, "строка", "байт"},
                      PluralCase{2, "строки", "байта"}, PluralCase{3, "строки", "байта"},
                      PluralCase{4, "строки", "байта"}, PluralCase{5, "строк", "байт"},
                      PluralCase{10, "строк", "байт"}, PluralCase{11, "строк", "байт"},
                      PluralCase{12, "строк", "байт"}, PluralCase{14, "строк", "байт"},
                      PluralCase{15, "строк", "байт"}, PluralCase{21, "строка", "байт"},
                      PluralCase{22, "строки", "байта"}, PluralCase{25, "строк", "байт"},
                      PluralCase{101, "строка", "байт"}, PluralCase{111, "строк", "байт"},
                      PluralCase{112, "строк", "байт"}, PluralCase{122, "строки", "байта"},
                      PluralCase{308, "строк", "байт"}, PluralCase{715, "строк", "байт"},
                      PluralCase{7000, "строк", "байт"}, PluralCase{34162, "строки", "байта"},
                      PluralCase{100011, "строк", "байт"}, PluralCase{1000001, "строка", "байт"}));

// Size of a file of the source tree: its bytes and its CR bytes.
struct FileSize {
  long lines = 0, bytes = 0;
};
// Binary mode keeps the CR bytes, which are what counts as lines here, as in count_help_lines. A
// file that does not open is reported as a failure, but the test goes on with sizes of 0.
FileSize measure(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FileSize f;
  f.bytes = long(data.size());
  for (char ch : data) f.lines += ch == '\r';
  return f;
}

TEST(UsageTextTest, CountsAreThoseOfTheShippedFiles) {
  FileSize help = measure(std::string(TORVA_SOURCE_DIR) + "/data/TORVA.HLP");
  FileSize sample = measure(std::string(TORVA_SOURCE_DIR) + "/data/USER/SAMPLE.MRT");
  // The constants in home must equal the sizes measured now, so they and the two data files have
  // to change together.
  EXPECT_EQ(home::kHelpLines, help.lines);
  EXPECT_EQ(home::kHelpBytes, help.bytes);
  EXPECT_EQ(home::kSampleLines, sample.lines);
  EXPECT_EQ(home::kSampleBytes, sample.bytes);

  // The expected counts go through the same count functions as PluralTest checks, so the word
  // forms here follow whatever size the files have.
  std::string help_counts = cp866_to_utf8(count_lines_ru(help.lines) + ", " + count_bytes_ru(help.bytes));
  std::string sample_counts =
      cp866_to_utf8(count_lines_ru(sample.lines) + ", " + count_bytes_ru(sample.bytes));
  const std::string expected[7] = {
      "`TORVA.EXE` - текстовый миниредактор и интерпретатор языка `Mirtel`.",
      "Информация содержится в файле помощи `TORVA.HLP` (" + help_counts + ")",
      "и программе-примере `sample.mrt` (" + sample_counts + ").",
      "Используйте:",
      "`torva.exe /E filename.ext` для редактирования файла",
      "`torva.exe [/R] filename.ext параметры` для выполнения файла",
      std::string(40, ' ') + "(с параметрами, если требуется).",
  };
  std::vector<std::string> lines = usage_lines();
  // This must stop the test on a mismatch, because the loop below indexes seven lines.
  ASSERT_EQ(lines.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(cp866_to_utf8(lines[size_t(i)]), expected[i]) << i + 1;
    EXPECT_LT(lines[size_t(i)].size(), 80u) << i + 1;  // one screen row each, no wrap
  }
}

TEST(UsageTextTest, PrintedFromTheCursorInTheCurrentColours) {
  Session s;
  TextScreen& t = s.pc.text;
  t.set_colour(7, 0);
  t.clear();
  t.locate(4, 1);
  // Mode 0 prints the usage text where the cursor stands. Seven lines from row 4 fill rows 4 to
  // 10, so rows 3 and 11 stay blank and the cursor ends at row 11, column 1. The width stays 80,
  // while mode 1 switches to 40 columns.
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
