/*
 * Drives the calculator with scripted keys and checks what a user would see and what is left
 * behind. The frontend photographs the display each time a key is requested, so a run yields the
 * opening display followed by the effect of every key except the closing one. A bench ties
 * frontend, machine and context together and can open the calculator repeatedly on the same
 * context, which is how values that survive a call are tested. A table of key sequences covers
 * arithmetic and editing, and separate tests cover refused arguments, box placement, the longest
 * number, reopening and running out of keys.
 */
#include "editor/calculator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "pc/fault.h"
#include "pc/machine.h"

namespace torva {
namespace {

constexpr uint8_t kBar = 0xB3;  // CP866 "│"

// The calculator's display and cursor each time it waited for a key.
struct Shot {
  // The first cell is kept and acts as the sign column: a blank for 15 gives " 15", while -2 gives
  // "-2".
  std::string display;  // the 14 cells, trailing blanks removed
  Cursor cursor;
};

// Recording happens before the key is fetched, so shots[0] is the opening display and shots[i]
// shows the result of the i-th key.
class SnoopFrontend : public HeadlessFrontend {
 public:
  using HeadlessFrontend::HeadlessFrontend;
  // These must match the row and left border column passed to run_calculator, otherwise the shots
  // read the wrong cells.
  int row = 1, column = 64;
  std::vector<Shot> shots;
  std::optional<Key> next_key(Machine& pc, std::optional<double> timeout) override {
    std::string s;
    // The left border sits at column itself, so with column 64 the text is read from cells 65 to
    // 78 and the right border at 79 is left out.
    for (int c = column + 1; c <= column + 14; ++c) s += char(pc.text.read_cell(row, c).ch);
    // If all cells are blank, find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    shots.push_back({s, pc.text.cursor()});
    return HeadlessFrontend::next_key(pc, timeout);
  }
};

// A fresh bench means a fresh context, so no value, memory or tone carries over from one case to
// another.
struct Bench {
  explicit Bench(std::string_view keys) : fe(parse_key_script(keys)), pc(&fe), cx(pc) { fe.attach(pc); }
  // Runs the editor's calculator (row 1, column 64, blue on cyan) on new keys.
  int open(std::string_view keys) {
    // Assigning in place keeps the address that pc was given, while shots, row and column return
    // to their initial state. The new frontend has to be attached again. pc and cx are not
    // rebuilt, so calc_value, calc_memory and the recorded tones carry over from one open to the
    // next.
    fe = SnoopFrontend(parse_key_script(keys));
    fe.attach(pc);
    return run_calculator(cx, 1, 64, 1, 3);
  }
  // Counts only tone records with frequency 0, over the whole life of the bench and not just the
  // last open.
  int bells() const {
    int n = 0;
    for (const ToneRecord& t : pc.tones()) n += t.freq == 0;
    return n;
  }
  // Declaration order matters: members are built in this order, pc takes the address of fe, and cx
  // is built from pc.
  SnoopFrontend fe;
  Machine pc;
  Context cx;
};

// Display after each key of a sequence (the first entry is the display on
// opening); every sequence is closed with Esc.
struct KeyCase {
  const char* what;
  // Written without the closing <Esc>, which the test appends.
  const char* keys;
  // One entry per key, where a name such as <Enter> counts as one key. The opening display is not
  // listed.
  std::vector<std::string> displays;
  // Compared exactly, so fractions are written as the float expected, such as 1.0f / 3.
  float value;
  int bells = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// It makes a failing case print its description and keys.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what << " [" << c.keys << "]"; }

class CalculatorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CalculatorKeys, DisplayAfterEachKey) {
  const KeyCase& c = GetParam();
  Bench b("");
  ASSERT_EQ(b.open(std::string(c.keys) + "<Esc>"), -1);
  std::vector<std::string> shown;
  for (const Shot& s : b.fe.shots) shown.push_back(s.display);
  // A new context starts at zero, so the opening display is added here for every case.
  std::vector<std::string> expected = {"0"};
  expected.insert(expected.end(), c.displays.begin(), c.displays.end());
  // Turns the bare "0" into the form really displayed, with its blank sign column. Entries that
  // already start with a blank or a minus pass unchanged.
  for (std::string& e : expected) e = e == "0" ? " 0" : e;
  // Comparing whole vectors also checks the number of waits: a key that was skipped or caused an
  // extra wait would change the length.
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(b.cx.calc_value, c.value);
  EXPECT_EQ(b.bells(), c.bells);
  // No key left over shows that the calculator stayed open until the final <Esc>.
  EXPECT_EQ(b.fe.keys_left(), 0u);
}

// Operators work from left to right without precedence: in 12+3*2 the * first completes 12+3 and
// shows 15, then Enter doubles it to 30. Single precision shapes several results: 99999999+1 shows
// 1E+08, and the expected 100000001.0f rounds to that same float. In the typed exponent case,
// Backspace turns 1E+08 into 1E+0, the digits 3 and 1 make it 1E+031, and Enter replaces that with
// zero and one beep.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CalculatorKeys,
    ::testing::Values(
        KeyCase{"each operator applies the one before it",
                "12+3*2<Enter>",
                {" 1", " 12", " 12", " 3", " 15", " 2", " 30"},
                30},
        KeyCase{"a second operator only replaces the pending one",
                "5++3<Enter>",
                {" 5", " 5", " 5", " 3", " 8"},
                8},
        KeyCase{"operator replaced by another", "7+*2<Enter>", {" 7", " 7", " 7", " 2", " 14"}, 14},
        KeyCase{"subtraction to a negative", "3-5<Enter>", {" 3", " 3", " 5", "-2"}, -2},
        KeyCase{"division", "7/2<Enter>", {" 7", " 7", " 2", " 3.5"}, 3.5f},
        KeyCase{"a fraction has no zero before its point",
                "1/3<Enter>",
                {" 1", " 1", " 3", " .3333333"},
                1.0f / 3},
        KeyCase{"Enter clears the pending operator",
                "4*2<Enter>3<Enter>",
                {" 4", " 4", " 2", " 8", " 3", " 3"},
                3},
        KeyCase{"division by zero beeps and keeps the zero", "5/0<Enter>", {" 5", " 5", " 0", " 0"}, 0, 1},
        KeyCase{"the operator after a division by zero goes on",
                "5/0+4<Enter>",
                {" 5", " 5", " 0", " 0", " 4", " 4"},
                4,
                1},
        KeyCase{"square root", "9k", {" 9", " 3"}, 3},
        KeyCase{"square root, capital key", "2K", {" 2", " 1.414214"}, 1.4142135f},
        KeyCase{"no square root of zero", "0k", {" 0", " 0"}, 0},
        KeyCase{"no square root of a negative", "5sK", {" 5", "-5", "-5"}, -5},
        KeyCase{"no square root leaves a typed point", "0.k", {" 0", " 0.", " 0."}, 0},
        KeyCase{"sign change twice", "8ss", {" 8", "-8", " 8"}, 8},
        KeyCase{"sign change of zero shows no minus", "0s", {" 0", " 0"}, 0},
        KeyCase{"blank clears", "12 ", {" 1", " 12", " 0"}, 0},
        KeyCase{"C clears", "12c", {" 1", " 12", " 0"}, 0},
        KeyCase{"decimal point", "1.5*2<Enter>", {" 1", " 1.", " 1.5", " 1.5", " 2", " 3"}, 3},
        KeyCase{"a point after an operator is dropped by the next digit",
                "2+.5<Enter>",
                {" 2", " 2", " 2.", " 5", " 7"},
                7},
        KeyCase{"a comma ends the reading of the number",
                "1,5+1<Enter>",
                {" 1", " 1,", " 1,5", " 1", " 1", " 2"},
                2},
        KeyCase{"Backspace drops characters down to two",
                "123<Bksp><Bksp><Bksp>",
                {" 1", " 12", " 123", " 12", " 1", " 1"},
                1},
        KeyCase{"Backspace reads the edited text without reshaping it",
                "1.50<Bksp><Bksp>",
                {" 1", " 1.", " 1.5", " 1.50", " 1.5", " 1."},
                1},
        KeyCase{"Backspace on a result",
                "1000000*1000000*1000000<Enter><Bksp>",
                {" 1",   " 10",   " 100",   " 1000",   " 10000",   " 100000",  " 1000000", " 1000000", " 1",
                 " 10",  " 100",  " 1000",  " 10000",  " 100000",  " 1000000", " 1E+12",   " 1",       " 10",
                 " 100", " 1000", " 10000", " 100000", " 1000000", " 1E+18",   " 1E+1"},
                10},
        KeyCase{"at most eight digits",
                "123456789",
                {" 1", " 12", " 123", " 1234", " 12345", " 123456", " 1234567", " 12345678", " 12345678"},
                12345678},
        KeyCase{"points count towards the entry limit",
                "1234567..",
                {" 1", " 12", " 123", " 1234", " 12345", " 123456", " 1234567", " 1234567.", " 1234567."},
                1234567},
        KeyCase{"eight digits then a sum in scientific form",
                "99999999+1<Enter>",
                {" 9", " 99", " 999", " 9999", " 99999", " 999999", " 9999999", " 99999999", " 1E+08", " 1",
                 " 1E+08"},
                100000001.0f},
        KeyCase{"a result reaching 1E+30 becomes zero with the beep",
                "1000000*1000000*1000000*1000000*1000000<Enter>",
                {" 1", " 10", " 100", " 1000", " 10000", " 100000", " 1000000", " 1000000",
                 " 1", " 10", " 100", " 1000", " 10000", " 100000", " 1000000", " 1E+12",
                 " 1", " 10", " 100", " 1000", " 10000", " 100000", " 1000000", " 1E+18",
                 " 1", " 10", " 100", " 1000", " 10000", " 100000", " 1000000", " 1E+24",
                 " 1", " 10", " 100", " 1000", " 10000", " 100000", " 1000000", " 0"},
                0,
                1},
        KeyCase{
            "a product beyond single precision is zero, not a fault",
            "1000000*1000000*1000000*1000000<Enter>W*R<Enter>",
            {" 1",    " 10",    " 100",    " 1000",    " 10000",   " 100000",  " 1000000", " 1000000", " 1",
             " 10",   " 100",   " 1000",   " 10000",   " 100000",  " 1000000", " 1E+12",   " 1",       " 10",
             " 100",  " 1000",  " 10000",  " 100000",  " 1000000", " 1E+18",   " 1",       " 10",      " 100",
             " 1000", " 10000", " 100000", " 1000000", " 1E+24",   " 1E+24",   " 1E+24",   " 1E+24",   " 0"},
            0,
            1},
        KeyCase{
            "a digit on a shown exponent beyond single precision is zero, not a fault",
            "1000000*1000000*1000000*1000000<Enter>WR5",
            {" 1",    " 10",    " 100",    " 1000",    " 10000",   " 100000",  " 1000000", " 1000000", " 1",
             " 10",   " 100",   " 1000",   " 10000",   " 100000",  " 1000000", " 1E+12",   " 1",       " 10",
             " 100",  " 1000",  " 10000",  " 100000",  " 1000000", " 1E+18",   " 1",       " 10",      " 100",
             " 1000", " 10000", " 100000", " 1000000", " 1E+24",   " 1E+24",   " 1E+24",   " 0"},
            0,
            1},
        KeyCase{"a typed exponent of 1E+30 or more is zeroed by the next operator",
                "99999999+WR<Bksp>31<Enter>",
                {" 9", " 99", " 999", " 9999", " 99999", " 999999", " 9999999", " 99999999", " 1E+08",
                 " 1E+08", " 1E+08", " 1E+0", " 1E+03", " 1E+031", " 0"},
                0,
                1},
        KeyCase{"memory write leaves the display, read brings it back",
                "7w+c3r",
                {" 7", " 7", " 7", " 0", " 3", " 7"},
                7},
        // Clearing does not end an entry: the next digit is appended.
        KeyCase{"clearing keeps the entry going", "7 3", {" 7", " 0", " 03"}, 3},
        KeyCase{"a digit after a read value continues it",
                "4W+R5<Enter>",
                {" 4", " 4", " 4", " 4", " 45", " 49"},
                49},
        KeyCase{"a read value takes part in the next operation",
                "6W+1<Enter>*R<Enter>",
                {" 6", " 6", " 6", " 1", " 7", " 7", " 6", " 42"},
                42},
        KeyCase{"other keys do nothing", "4x<F1><Tab>ю5", {" 4", " 4", " 4", " 4", " 4", " 45"}, 45}));

TEST(Calculator, RefusesBadArgumentsBeforeDrawing) {
  // Rows with several bad arguments fix the order of the checks: row 0, column 0 and foreground 16
  // together give 1, and with valid colours the same position gives 2. Column 65 is refused with
  // 3, while 64 is accepted in the edge test.
  struct Case {
    int row, col, fg, bg, status;
  } cases[] = {
      {0, 0, 16, 0, 1}, {0, 0, -1, 3, 1},   {1, 64, 1, 8, 1}, {1, 64, 1, -1, 1},  // colours first
      {0, 0, 1, 3, 2},  {26, 64, 1, 3, 2},                                        // then the row
      {1, 0, 1, 3, 3},  {25, 65, 15, 7, 3},
  };
  for (const Case& c : cases) {
    Bench b("1<Esc>");
    // A copy taken before the call, so that any cell drawn by a refused call shows up as a
    // difference.
    const TextScreen::Page before = b.pc.text.page(0);
    EXPECT_EQ(run_calculator(b.cx, c.row, c.col, c.fg, c.bg), c.status)
        << c.row << " " << c.col << " " << c.fg << " " << c.bg;
    EXPECT_TRUE(b.pc.text.page(0) == before);
    // Both scripted keys, the 1 and the Esc, must still be waiting: a refused call reads no input.
    EXPECT_EQ(b.fe.keys_left(), 2u);
  }
}

TEST(Calculator, BoxAndCursorAtTheEdges) {
  struct Case {
    int row, col, fg, bg;
  } cases[] = {{1, 64, 1, 3}, {25, 64, 15, 7}, {25, 1, 0, 0}, {12, 30, 14, 4}};
  for (const Case& c : cases) {
    Bench b("12<Esc>");
    // The position is set by hand and run_calculator is called directly, because open() would
    // replace the frontend and always use row 1, column 64.
    b.fe.row = c.row;
    b.fe.column = c.col;
    b.pc.text.set_colour(7, 0);
    b.pc.text.clear();
    // Filling the row with a known character and attribute exposes any write to the left or right
    // of the box.
    for (int col = 1; col <= 80; ++col) b.pc.text.put_cell(c.row, col, 'x', 0x07);
    ASSERT_EQ(run_calculator(b.cx, c.row, c.col, c.fg, c.bg), -1);
    const uint8_t attr = TextScreen::make_attribute(c.fg, c.bg);
    for (int col = 1; col <= 80; ++col) {
      const Cell cell = b.pc.text.read_cell(c.row, col);
      // The box is 16 columns wide, borders included: from c.col to c.col + 15, so column 64 ends
      // at 79.
      if (col < c.col || col > c.col + 15) {
        EXPECT_EQ(cell, (Cell{'x', 0x07})) << "outside the box, column " << col;
      } else {
        EXPECT_EQ(cell.attr, attr) << col;
      }
    }
    EXPECT_EQ(b.pc.text.read_cell(c.row, c.col).ch, kBar);
    EXPECT_EQ(b.pc.text.read_cell(c.row, c.col + 15).ch, kBar);
    // Row 25 has no row below it in this test, so the row above is examined there instead.
    EXPECT_EQ(b.pc.text.read_cell(c.row + (c.row < 25 ? 1 : -1), c.col).ch, ' ') << "one row only";
    // The colours were set to 7 on 0 before the call, so this shows that the box colours remain
    // current after closing.
    EXPECT_EQ(b.pc.text.foreground(), c.fg);
    EXPECT_EQ(b.pc.text.background(), c.bg);
    // Cursor just after the display text, each time a key is awaited.
    ASSERT_EQ(b.fe.shots.size(), 3u);
    // Offsets from the left border: one for the border plus the text length, so " 12" gives 1 + 3
    // = 4.
    const int after[] = {3, 3, 4};  // " 0", " 1", " 12"
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(b.fe.shots[i].cursor.visible);
      EXPECT_EQ(b.fe.shots[i].cursor.row, c.row);
      EXPECT_EQ(b.fe.shots[i].cursor.col, c.col + after[i]);
    }
  }
}

TEST(Calculator, LongestDisplayFitsTheBox) {
  Bench b("");
  // Seeding the value directly gives the fullest text: a sign, seven digits with a point, and a
  // four-character exponent make 13 characters.
  b.cx.calc_value = -1.2345678e-29f;
  ASSERT_EQ(b.open("<Esc>"), -1);
  ASSERT_EQ(b.fe.shots.size(), 1u);
  EXPECT_EQ(b.fe.shots[0].display, "-1.234568E-29");
  // The text fills columns 65 to 77, which leaves the cursor on 78, the last cell before the
  // border.
  EXPECT_EQ(b.fe.shots[0].cursor.col, 64 + 14);
  EXPECT_EQ(b.pc.text.read_cell(1, 79).ch, kBar);
}

TEST(Calculator, ValueAndMemoryOutliveTheCall) {
  Bench b("");
  ASSERT_EQ(b.open("12+3<Enter>W<Esc>"), -1);
  EXPECT_EQ(b.cx.calc_value, 15);
  EXPECT_EQ(b.cx.calc_memory, 15);

  // Reopened: the last value shows at once; the accumulator and the pending
  // operator start afresh, so Enter changes nothing.
  ASSERT_EQ(b.open("<Enter>2*4<Enter>R<Esc>"), -1);
  // Seven waits, one for each key including Esc. Index 5 follows the second Enter (2*4 = 8), and
  // index 6 follows R, which brings back the 15 stored in the first call.
  ASSERT_EQ(b.fe.shots.size(), 7u);
  EXPECT_EQ(b.fe.shots[0].display, " 15");
  EXPECT_EQ(b.fe.shots[1].display, " 15");
  EXPECT_EQ(b.fe.shots[5].display, " 8");
  EXPECT_EQ(b.fe.shots[6].display, " 15");

  // A typed entry does not continue the shown value after reopening.
  ASSERT_EQ(b.open("7<Esc>"), -1);
  EXPECT_EQ(b.fe.shots[0].display, " 15");
  // The digit replaces the shown 15 instead of making 157, unlike a digit typed right after R
  // within one call, where 4 becomes 45.
  EXPECT_EQ(b.fe.shots[1].display, " 7");
  EXPECT_EQ(b.cx.calc_value, 7);
  EXPECT_EQ(b.cx.calc_memory, 15);
}

TEST(Calculator, WaitsForKeysWithoutEnd) {
  Bench b("");
  EXPECT_THROW(b.open("12"), SessionEnd);  // no Esc: still open when the keys ran out
  // The value is already in the context when the exception leaves the call, so it is updated as
  // digits are typed and not on closing.
  EXPECT_EQ(b.cx.calc_value, 12);
}

}  // namespace
}  // namespace torva
