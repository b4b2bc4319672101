#include <gtest/gtest.h>

#include <string>

#include "command_fixture.h"
#include "pc/fault.h"

namespace torva {
namespace {

using test::CommandBench;

// A text table of the given lines, padded to 75 characters.
void fill_table(CommandBench& b, std::initializer_list<const char*> lines) {
  // Capacity and count are both set to the number of lines given, so the table is exactly full.
  // MenuCommand relies on that count when it asks for more items than there are.
  auto& m = b.cx.mem;
  m.text_table.clear();
  for (const char* l : lines) {
    std::string s = l;
    // Pads with blanks; a line longer than 75 characters would be cut.
    s.resize(75, ' ');
    m.text_table.push_back(s);
  }
  m.text_capacity = m.text_count = int(lines.size());
}

TEST(ClscCommand, ClearsInTheCurrentColoursAndHomesTheCursor) {
  CommandBench b;
  b.pc.text.locate(10, 10);
  b.pc.text.print("text");
  b.pc.text.set_colour(14, 1);
  // The words after the command are ignored and cause no error.
  b.run("clsc and anything");
  EXPECT_FALSE(b.failed());
  EXPECT_EQ(b.row_text(10), "");
  // The last cell of the page proves that the clearing reached the far corner: background 1 and
  // foreground 14 make 0x1E.
  EXPECT_EQ(b.attr(25, 80), 0x1E);
  EXPECT_EQ(b.pc.text.row(), 1);
  EXPECT_EQ(b.pc.text.col(), 1);
}

TEST(CursorPlacement, RowsAndColumns) {
  struct Case {
    const char* line;
    int row, col;  // afterwards; the cursor starts at 10, 7
    int error, column;
  } cases[] = {
      {"stro 5", 5, 7, 0, 0},     {"stro 5;", 5, 7, 0, 0},   {"stro 25", 25, 7, 0, 0},
      {"stro 1", 1, 7, 0, 0},     {"stro 2.5", 2, 7, 0, 0},  {"stro 3.5", 4, 7, 0, 0},
      {"stro 0", 10, 7, 13, 6},   {"stro 26", 10, 7, 13, 7}, {"stro 25.4", 10, 7, 13, 9},
      {"stro 0.9", 10, 7, 13, 8}, {"stro", 10, 7, 19, 5},    {"stro x", 10, 7, 3, 6},
      {"stlb 80", 10, 80, 0, 0},  {"stlb 1", 10, 1, 0, 0},   {"stlb 40.5", 10, 40, 0, 0},
      {"stlb 81", 10, 7, 13, 7},  {"stlb 0", 10, 7, 13, 6},  {"stlb 2*50", 10, 7, 13, 9},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.pc.text.locate(10, 7);
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    if (c.error) {
      EXPECT_EQ(b.column(), c.column) << c.line;
    }
    EXPECT_EQ(b.pc.text.row(), c.row) << c.line;
    EXPECT_EQ(b.pc.text.col(), c.col) << c.line;
  }
}

// The lower limit follows message_row instead of being fixed at 25. The second run on the same
// bench also shows that a success clears the earlier failure.
TEST(CursorPlacement, RowLimitIsTheMessageRow) {
  CommandBench b;
  b.cx.gfx.message_row = 20;
  b.run("stro 21");
  EXPECT_EQ(b.error(), 13);
  b.run("stro 20");
  EXPECT_FALSE(b.failed());
  EXPECT_EQ(b.pc.text.row(), 20);
}

// A number that isn't negative prints with a blank in the place of its sign, so "X = " followed by
// 3 has two blanks and leaves the cursor in column 4 + 2 + 1 = 7. A closing backslash, doubled in
// the C++ text, moves to the start of the next row.
TEST(ListCommand, PrintsItemsAtTheCursor) {
  struct Case {
    const char* line;
    const char* row;  // row 3 afterwards
    int cursor_row, cursor_col;
  } cases[] = {
      {"list 'X = ';X", "X =  3", 3, 7},
      {"list A", "-1.5", 3, 5},
      {"list $1;' and ';$2\\", "one and two", 4, 1},
      {"list B[3]", " 30", 3, 4},
      {"list X;A;X", " 3-1.5 3", 3, 9},
  };
  for (const Case& c : cases) {
    CommandBench b;
    // Variables are indexed by letter from A = 1, so X, character 88, is number 24.
    b.cx.mem.var['X' - 64] = 3;
    b.cx.mem.var[1] = -1.5f;
    b.cx.mem.str[1] = "one";
    b.cx.mem.str[2] = "two";
    // Array elements count from 1 in the language: B[3] reads 30, the last value.
    b.make_array('B', {10, 20, 30});
    b.pc.text.locate(3, 1);
    b.pc.text.set_cursor_visible(true);
    b.run(c.line);
    EXPECT_FALSE(b.failed()) << c.line;
    EXPECT_EQ(b.row_text(3), c.row) << c.line;
    EXPECT_EQ(b.pc.text.row(), c.cursor_row) << c.line;
    EXPECT_EQ(b.pc.text.col(), c.cursor_col) << c.line;
  }
}

TEST(ListCommand, LineBreakHidesTheCursor) {
  CommandBench b;
  b.pc.text.set_cursor_visible(true);
  b.run("list 'a'\\");
  EXPECT_FALSE(b.pc.text.cursor().visible);
  EXPECT_EQ(b.pc.text.row(), 2);
  b.pc.text.set_cursor_visible(true);
  // Without the backslash the cursor keeps its visibility, so the hiding belongs to the line break
  // and not to printing.
  b.run("list 'b'");
  EXPECT_TRUE(b.pc.text.cursor().visible);
}

TEST(ListCommand, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  CommandBench b;
  b.pc.text.locate(1, 1);
  b.pc.text.print("top");
  b.pc.text.locate(25, 78);
  // Three letters fit in columns 78 to 80. The wrap then scrolls the page, which moves them to row
  // 24 and pushes "top" off the screen.
  b.run("list 'abcde'");
  EXPECT_FALSE(b.failed());
  EXPECT_EQ(b.row_text(24), std::string(77, ' ') + "abc");
  EXPECT_EQ(b.row_text(25), "de");
  EXPECT_EQ(b.row_text(1), "") << "the screen scrolled up by one row";
}

// Unlike a wrap, which scrolls, an explicit line break on row 25 throws. The items before it are
// already on the screen by then.
TEST(ListCommand, LineBreakOnTheBottomRowIsAForbiddenAction) {
  CommandBench b;
  b.pc.text.locate(25, 1);
  try {
    b.run("list 'last'\\");
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.code, 5);
  }
  EXPECT_EQ(b.row_text(25), "last") << "the items are printed first";
}

TEST(ListCommand, Faults) {
  struct Case {
    const char* line;
    const char* printed;  // what row 1 shows: items before the faulty one
    int error, column;
  } cases[] = {
      {"list", "", 11, 5},         {"list\\", "", 11, 5},           {"list ", "", 11, 5},
      {"list AB", "", 11, 7},      {"list 'abc", "", 11, 9},        {"list 'a';AB", "a", 11, 11},
      {"list 'a';$x", "a", 3, 11}, {"list 'ok';x\\", "ok", 11, 11},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.pc.text.locate(1, 1);
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(b.row_text(1), c.printed) << c.line;
    EXPECT_EQ(b.pc.text.row(), 1) << c.line << ": no line break after a fault";
  }
}

// The number is taken from the start of the typed text, so "12abc" gives 12 and "abc" gives 0.
// Enter on an empty field keeps the old value, and Esc empties the field first.
TEST(VvodCommand, ReadsStringsAndNumbers) {
  struct Case {
    const char* keys;
    const char* line;
    float a;         // A afterwards (starts at 7)
    const char* s1;  // $1 afterwards (starts as "old")
    const char* row;
  } cases[] = {
      {"12abc<Enter>", "vvod A", 12, "old", "12abc"},
      {"<Enter>", "vvod A", 7, "old", ""},
      {"-1.5E2<Enter>", "vvod A", -150, "old", "-1.5E2"},
      {"abc<Enter>", "vvod A", 0, "old", "abc"},
      {"<Enter>", "vvod $1", 7, "old", ""},
      {"Bob<Enter>42<Enter>", "vvod 'Name: ';$1;'Age: ';A", 42, "Bob", "Name: BobAge: 42"},
      {"x<Esc><Enter>", "vvod $1", 7, "old", ""},
      {"5<Enter>", "vvod A?", 5, "old", "5"},  // the character after a letter is not examined
  };
  for (const Case& c : cases) {
    CommandBench b(c.keys);
    b.cx.mem.var[1] = 7;
    b.cx.mem.str[1] = "old";
    b.pc.text.locate(2, 1);
    b.run(c.line);
    EXPECT_FALSE(b.failed()) << c.line;
    EXPECT_EQ(b.cx.mem.var[1], c.a) << c.line << " " << c.keys;
    EXPECT_EQ(b.cx.mem.str[1], c.s1) << c.line << " " << c.keys;
    EXPECT_EQ(b.row_text(2), c.row) << c.line;
    // Every scripted key must be used up, the closing Enter included.
    EXPECT_EQ(b.fe.keys_left(), 0u);
  }
}

TEST(VvodCommand, LineBreakAfterTheItems) {
  CommandBench b("9<Enter>");
  b.pc.text.locate(4, 10);
  // The prompt, the input and the line break share row 4, so the cursor ends at the start of row
  // 5.
  b.run("vvod 'N? ';N\\");
  EXPECT_FALSE(b.failed());
  EXPECT_EQ(b.cx.mem.var['N' - 64], 9.0f);
  EXPECT_EQ(b.pc.text.row(), 5);
  EXPECT_EQ(b.pc.text.col(), 1);
  EXPECT_FALSE(b.pc.text.cursor().visible);
}

TEST(VvodCommand, LineBreakOnTheBottomRowIsAForbiddenAction) {
  CommandBench b("41<Enter>");
  b.pc.text.locate(25, 1);
  try {
    b.run("vvod 'N? ';N\\");
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.code, fault::kIllegalCall);
  }
  // The typed number is stored before the break is attempted, so the exception doesn't undo it.
  EXPECT_EQ(b.cx.mem.var['N' - 64], 41.0f) << "the items took effect first";
  EXPECT_EQ(b.row_text(25), "N? 41");
  EXPECT_EQ(b.pc.text.row(), 25);
}

TEST(VvodCommand, Faults) {
  struct Case {
    const char* keys;
    const char* line;
    int error, column;
    float a;  // A afterwards (starts at 7)
  } cases[] = {
      {"", "vvod", 11, 5, 7},        {"", "vvod\\", 11, 5, 7},           {"", "vvod $", 11, 6, 7},
      {"", "vvod $x", 3, 7, 7},      {"", "vvod 'abc", 11, 9, 7},        {"", "vvod 'abc'x'", 11, 12, 7},
      {"", "vvod a", 11, 6, 7},      {"", "vvod 5", 11, 6, 7},           {"", "vvod 'a';$", 11, 10, 7},
      {"", "vvod 'a';'", 11, 10, 7}, {"3<Enter>", "vvod A;x", 11, 8, 3},  // items before the fault took
                                                                          // effect
  };
  for (const Case& c : cases) {
    CommandBench b(c.keys);
    b.cx.mem.var[1] = 7;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(b.cx.mem.var[1], c.a) << c.line;
  }
}

// Reading a key also resets last_key to 0, so a second read gives 0 until another key is stored.
// The product, 18432, is exact in a float.
TEST(KeysCommand, TakesTheLastKeyOnce) {
  CommandBench b;
  b.cx.sh.last_key = 72 * 256;
  b.run("keys K");
  EXPECT_FALSE(b.failed());
  EXPECT_EQ(b.cx.mem.var['K' - 64], 72.0f * 256);
  EXPECT_EQ(b.cx.sh.last_key, 0.0f);
  b.run("keys K");
  EXPECT_EQ(b.cx.mem.var['K' - 64], 0.0f);
}

TEST(KeysCommand, Faults) {
  struct Case {
    const char* line;
    int error, column;
  } cases[] = {{"keys", 11, 1}, {"keys KK", 11, 1}, {"keys ", 11, 1}, {"keys k", 3, 6}, {"keys 1", 3, 6}};
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.sh.last_key = 65;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(b.cx.sh.last_key, 65.0f) << c.line;
  }
}

TEST(MenuCommand, PicksATextTableLine) {
  struct Case {
    const char* keys;
    const char* line;
    float code;
  } cases[] = {
      {"<Down><Enter>", "menu 3;5;3;10;K", 2},
      {"<Esc>", "menu 3;5;3;10;K", 0},
      {"<Up><Enter>", "menu 2;5;3;10;K", 2},  // only the first n lines are offered
      {"<Enter>", "menu 1+2;2;0;0;K", 1},
      {"<Down><Down><Enter>", "menu 3;2;0;0;K", 1},  // two rows a page: wraps on the first page
      {"<Enter>", "menu 1;1;1;1;K", 1},              // fourteen characters are enough
      {"<Down><Enter>", "menu 2.4;5;2.5;9.5;K", 2},  // counts and offsets are rounded
  };
  for (const Case& c : cases) {
    CommandBench b(c.keys);
    fill_table(b, {"alpha", "beta", "gamma"});
    b.run(c.line);
    EXPECT_FALSE(b.failed()) << c.line;
    EXPECT_EQ(b.cx.mem.var['K' - 64], c.code) << c.line << " " << c.keys;
  }
}

TEST(MenuCommand, RestoresTheProgramColoursAndBlanksItsBox) {
  CommandBench b("<Enter>");
  fill_table(b, {"alpha", "be"});
  b.cx.gfx.drawing_colour = 14;
  b.cx.gfx.background_colour = 1;
  // Differs from the program's colours, so the test can tell whether the menu sets them.
  b.pc.text.set_colour(7, 0);
  b.run("menu 2;5;3;10;K");
  EXPECT_FALSE(b.failed());
  // Trailing blanks are not part of the items: the box is 5 + 2 columns wide.
  for (int c = 11; c <= 17; ++c) EXPECT_EQ(b.attr(4, c), 0x1E) << c;
  // The offsets 3 and 10 put the first cell at row 4, column 11; seven columns end at 17, and this
  // neighbour must keep its old attribute.
  EXPECT_EQ(b.attr(4, 18), 0x07);
  EXPECT_EQ(b.pc.text.foreground(), 14);
  EXPECT_EQ(b.pc.text.background(), 1);
}

TEST(MenuCommand, Faults) {
  struct Case {
    const char* line;
    int error, column;
    float k;  // K afterwards (starts at 99)
  } cases[] = {
      {"menu 3;2;2;2;K", 18, 6, 99},  // more items than the table has lines
      {"menu 1;1;1;K", 11, 12, 99},   // shorter than 14
      {"menu 1;1;1;1K", 11, 13, 99},   {"menu 2.6;5;3;10;K", 18, 6, 99},  // compared before it is rounded
      {"menu 1;1;1;10K", 19, 13, 99},  // the letter is gone before the values are read
      {"menu 1;1;1;1;k", 3, 14, 99},   {"menu 1;1;1;1;1", 3, 14, 99},
      {"menu 1;1;1;1 K", 19, 13, 99},   // each value needs its ';'
      {"menu 2;5;24;10;K", 19, 5, -2},  // the window does not fit
      {"menu 2;5;3;77;K", 19, 5, -3},  {"menu 0;5;3;10;K", 19, 5, -1},
      {"menu 2;a;3;10;K", 3, 8, 99},
  };
  for (const Case& c : cases) {
    CommandBench b("<Enter>");
    fill_table(b, {"alpha", "beta"});
    b.cx.mem.var['K' - 64] = 99;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    EXPECT_EQ(b.cx.mem.var['K' - 64], c.k) << c.line;
    EXPECT_EQ(b.fe.keys_left(), 1u) << c.line;
  }
}

TEST(MenuCommand, RefusedOnTheGraphicsScreen) {
  CommandBench b("<Enter>");
  fill_table(b, {"alpha"});
  b.cx.gfx.graphics_flag = true;
  // The x and the small k would be faults of their own; error 26 at column 1 shows that the screen
  // mode is checked before the rest of the line.
  b.run("menu 1;1;1;x;k");
  EXPECT_EQ(b.error(), 26);
  EXPECT_EQ(b.column(), 1);
  EXPECT_EQ(b.fe.keys_left(), 1u);
}

}  // namespace
}  // namespace torva
