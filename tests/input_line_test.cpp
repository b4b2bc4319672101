#include "ui/input_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "pc/cp866.h"

namespace torva {
namespace {

using test::CommandBench;

struct Field {
  std::string result;
  int row, col;  // cursor after Enter
};

// text is taken by value because input_line changes the string it is given; the changed copy is
// returned with the final cursor position.
Field edit(CommandBench& b, int row, int col, std::string text) {
  b.pc.text.locate(row, col);
  input_line(b.cx, text);
  return {text, b.pc.text.row(), b.pc.text.col()};
}

TEST(InputLine, TypingBackspaceAndEsc) {
  struct Case {
    const char* keys;
    const char* initial;
    const char* result;
    const char* row;  // row 10 afterwards, from column 1
    int cursor_col;
  } cases[] = {
      {"<Enter>", "abc", "abc", "abc", 4},
      {"de<Enter>", "abc", "abcde", "abcde", 6},
      {"<Esc><Enter>", "abc", "", "", 1},
      {"<Esc>xy<Enter>", "abc", "xy", "xy", 3},
      {"abc<Bksp><Bksp>x<Enter>", "", "ax", "ax", 3},
      {"<Bksp><Bksp><Bksp><Bksp>z<Enter>", "ab", "z", "z", 2},
      {"ab<Left><Right><Up><F1><Alt+X><Del><Home>c<Enter>", "", "abc", "abc", 4},
      {"a<Tab><Ctrl+A>b<Enter>", "", "ab", "ab", 3},  // control codes are ignored
      {"яа<Enter>", "", "\xEF\xA0", "яа", 3},
      {"a<Ctrl+Bksp><Enter>", "", "a\x7F", "a⌂", 3},     // every code from 32 up is text
      {"ab<Esc><Bksp><Esc>c<Enter>", "x", "c", "c", 2},  // after Esc the field is simply empty
      {"<Bksp><Bksp>d<Enter>", "abc", "ad", "ad", 3},    // Backspace eats into the initial text
  };
  for (const Case& c : cases) {
    CommandBench b(c.keys);
    Field f = edit(b, 10, 1, c.initial);
    EXPECT_EQ(f.result, c.result) << c.keys;
    EXPECT_EQ(b.row_text(10), c.row) << c.keys;
    EXPECT_EQ(f.row, 10);
    EXPECT_EQ(f.col, c.cursor_col) << c.keys;
    EXPECT_TRUE(b.pc.text.cursor().visible);
    EXPECT_EQ(b.fe.keys_left(), 0u);
  }
}

TEST(InputLine, StartsAtTheCursorAndLeavesTheRestAlone) {
  CommandBench b("<Esc>hi<Enter>");
  b.pc.text.locate(5, 1);
  b.pc.text.print("Name: ");
  std::string text = "old";
  input_line(b.cx, text);
  EXPECT_EQ(text, "hi");
  EXPECT_EQ(b.row_text(5), "Name: hi");
  // "Name: " fills columns 1 to 6, so the field starts at 7 and the cursor stands at 9 after "hi".
  EXPECT_EQ(b.pc.text.col(), 9);
}

TEST(InputLine, BackspaceOnAnEmptyFieldChangesNothing) {
  CommandBench b("<Bksp><Enter>");
  b.pc.text.locate(3, 4);
  b.pc.text.print("Q");  // left of the field
  b.pc.text.locate(3, 5);
  std::string text;
  input_line(b.cx, text);
  EXPECT_EQ(text, "");
  // Backspace must not reach past the start of the field, so the Q in column 4 survives.
  EXPECT_EQ(b.row_text(3), "   Q");
  EXPECT_EQ(b.pc.text.col(), 5);
}

TEST(InputLine, AcceptsCharactersUpToColumnSeventyNine) {
  // From column 70 the letters a to j fill the field and k to o are dropped. Backspace removes the
  // j, X takes column 79, and Y and Z find no room.
  CommandBench b("abcdefghijklmno<Bksp>XYZ<Enter>");
  Field f = edit(b, 25, 70, "");
  // Ten characters fit in columns 70..79; Backspace frees one column again.
  EXPECT_EQ(f.result, "abcdefghiX");
  EXPECT_EQ(b.row_text(25), std::string(69, ' ') + "abcdefghiX");
  EXPECT_EQ(f.col, 80);
  // Row 25 is the bottom row: writing past its end would scroll the screen and move text into row
  // 24.
  EXPECT_EQ(b.row_text(24), "") << "nothing scrolled";
}

TEST(InputLine, WritesInTheCurrentColours) {
  CommandBench b("a<Enter>");
  b.pc.text.set_colour(14, 1);
  edit(b, 2, 1, "b");
  // Foreground 14 on background 1 is 1 * 16 + 14 = 0x1E, for the initial letter as well as the
  // typed one.
  EXPECT_EQ(b.attr(2, 1), 0x1E);
  EXPECT_EQ(b.attr(2, 2), 0x1E);
}

// Of the 20 letters, 11 fit in columns 70 to 80 and the rest are kept in the text without being
// shown. The x is refused as there is no room, and Backspace takes one hidden letter: 19 remain,
// with 11 still on the screen.
TEST(InputLine, AnInitialTextPastTheRightEdgeStaysOnItsRow) {
  CommandBench b("x<Bksp><Enter>");
  std::string initial(20, 'w');
  Field f = edit(b, 25, 70, initial);
  EXPECT_EQ(f.result, std::string(19, 'w'));
  EXPECT_EQ(b.row_text(25), std::string(69, ' ') + std::string(11, 'w'));
  EXPECT_EQ(b.row_text(24), "");
  EXPECT_EQ(f.col, 80);
}

// A paste types the first line of the desktop's text; the count of what
// CP866 lacks stands after it until the next key, which then acts as usual.
TEST(InputLine, PasteTypesTheFirstLineAndCountsWhatCp866Lacks) {
  CommandBench b("<Shift+Ins>!<Enter>");
  b.fe.set_clipboard_text("файл € 1.mrt\nsecond line");
  b.pc.text.locate(10, 1);
  b.pc.text.print(std::string(55, 'x'));
  Field f = edit(b, 10, 1, "");
  EXPECT_EQ(cp866_to_utf8(f.result), "файл ? 1.mrt!");
  // The notice covered the row only until the next key; the rest came back.
  EXPECT_EQ(b.row_text(10), "файл ? 1.mrt!" + std::string(42, 'x'));
}

TEST(InputLine, TheNoticeOfAPasteIsShownBesideTheText) {
  struct Probe : HeadlessFrontend {
    using HeadlessFrontend::HeadlessFrontend;
    std::vector<std::string> rows;
    std::optional<Key> next_key(Machine& pc, std::optional<double> timeout) override {
      std::string r;
      for (int c = 1; c <= 40; ++c) r += char(pc.text.read_cell(10, c).ch);
      rows.push_back(cp866_to_utf8(r));
      return HeadlessFrontend::next_key(pc, timeout);
    }
  };
  Probe fe(parse_key_script("<Ctrl+Shift+V><Enter>"));
  Machine pc(&fe);
  Context cx(pc);
  fe.set_clipboard_text("a€b");
  fe.attach(pc);
  pc.text.locate(10, 1);
  std::string text;
  input_line(cx, text);
  EXPECT_EQ(text, "a?b");
  ASSERT_EQ(fe.rows.size(), 2u);
  EXPECT_EQ(fe.rows[1], "a?b  (заменено на ?: 1)                 ");
}

}  // namespace
}  // namespace torva
