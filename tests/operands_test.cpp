/*
 * Drives the readers that take a command's operands out of the current line, checking the values
 * they return, the column they record and the fault they report. Columns count from 1, so a
 * four-letter command and a blank put the first operand at column 6. The readers that work from
 * cx.sh.operand_cursor carry on where the previous call stopped, which is why set_line comes
 * before each new line given to them. A failed read returns false, and the error number and column
 * are then taken from the bench.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "lang/operands.h"

namespace torva {
namespace {

using test::CommandBench;

// Puts a line in the buffer with the operand cursor at column 6.
void set_line(CommandBench& b, const std::string& line) {
  b.cx.sh.line = line;
  b.cx.sh.operand_cursor = 6;
  // Cleared so that a fault left by an earlier line on the same bench cannot pass for one from
  // this line.
  b.cx.sh.error_number = 0;
  b.cx.sh.stop_message.clear();
}

// The expression fills columns 6 to 10 and its ';' is column 11, so the cursor moves to 12. The
// second read relies on that and takes the 7 without a new set_line.
TEST(ExpressionOperand, ReadsUpToTheSemicolon) {
  CommandBench b;
  // Variables are indexed by letter with A at 1, so X is 24 and the expression gives 2+4*3 = 14.
  b.cx.mem.var['X' - 64] = 4;
  set_line(b, "xxxx 2+X*3;7;");
  float v = 0;
  ASSERT_TRUE(read_expression(b.cx, v));
  EXPECT_EQ(v, 14.0f);
  EXPECT_EQ(b.column(), 10);  // last character of the expression
  EXPECT_EQ(b.cx.sh.operand_cursor, 12u);
  ASSERT_TRUE(read_expression(b.cx, v));
  EXPECT_EQ(v, 7.0f);
  EXPECT_EQ(b.column(), 12);
}

// The evaluator's faults are given as columns of the whole line, not of the expression: in "xxxx
// (1;" the bracket is found unclosed at column 8, where the ';' stands.
TEST(ExpressionOperand, Faults) {
  struct Case {
    const char* line;
    int error, column;
  } cases[] = {
      {"xxxx 12", 19, 7},   // no ';': at the line length
      {"xxxx 2+a;", 3, 8},  // the evaluator's own column in the line
      {"xxxx (1;", 6, 8},
      {"xxxx 1/0;2", 9, 9},
  };
  for (const Case& c : cases) {
    CommandBench b;
    set_line(b, c.line);
    float v = 0;
    EXPECT_FALSE(read_expression(b.cx, v)) << c.line;
    EXPECT_TRUE(b.failed()) << c.line;
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
  }
}

TEST(SingleArgument, AppendsTheSemicolon) {
  for (const char* line : {"stro 12", "stro 12;"}) {
    CommandBench b;
    b.cx.sh.line = line;
    float v = 0;
    ASSERT_TRUE(read_single_argument(b.cx, v)) << line;
    EXPECT_EQ(v, 12.0f);
    EXPECT_EQ(b.column(), 7) << line;
    // The ';' is added even when the line already ends in one, so both lines grow by one
    // character.
    EXPECT_EQ(b.cx.sh.line.size(), std::string(line).size() + 1);
  }
  CommandBench b;
  b.cx.sh.line = "slep";
  float v = 0;
  EXPECT_FALSE(read_single_argument(b.cx, v));
  EXPECT_EQ(b.error(), 19);
  // With the added ';' the line is five characters long, and the missing operand is reported at
  // that length.
  EXPECT_EQ(b.column(), 5);
}

// A value's column is that of its last character: 10 stands in columns 12 and 13 and records 13.
TEST(ExpressionList, KeepsTheColumnOfEveryValue) {
  CommandBench b;
  b.cx.sh.line = "menu 5;5;3;10;";
  ExpressionList e;
  ASSERT_TRUE(read_expression_list(b.cx, 4, e, false));
  EXPECT_EQ(e.count, 4);
  EXPECT_EQ((std::vector<float>(e.value.begin(), e.value.begin() + 4)), (std::vector<float>{5, 5, 3, 10}));
  EXPECT_EQ((std::vector<int>(e.column.begin(), e.column.begin() + 4)), (std::vector<int>{6, 8, 10, 13}));

  // The cursor is not reset here, so the list reader has to start again at the first operand by
  // itself. The final true lets the last value end with the line.
  b.cx.sh.line = "line 1;22;333;4";
  ASSERT_TRUE(read_expression_list(b.cx, 4, e, true));
  EXPECT_EQ(e.value[3], 4.0f);
  EXPECT_EQ(e.column[3], 15);

  b.cx.sh.line = "menu 5;5;3;10";  // the last value needs its ';'
  EXPECT_FALSE(read_expression_list(b.cx, 4, e, false));
  EXPECT_EQ(b.error(), 19);
  EXPECT_EQ(b.column(), 13);
  // The count starts afresh on each call and, after a fault, holds the values read before it.
  EXPECT_EQ(e.count, 3);
}

// Letters are taken from columns 6, 8, 10 and so on, and what lies between is not examined.
// Reading stops after nine letters without a fault, so A to U gives A, C, E up to Q, which is 17.
TEST(LetterList, ReadsEverySecondColumn) {
  struct Case {
    const char* line;
    std::vector<int> letters;
    int error, column;
  } cases[] = {
      {"juld D,M,Y,J", {4, 13, 25, 10}, 0, 0},
      {"juld d,m,y,j", {}, 3, 6},
      {"juld D,m", {}, 3, 8},
      {"juld A", {1}, 0, 0},
      {"juld A,", {}, 3, 8},  // the column after a trailing separator is read too
      {"juld ABCDEFGHIJKLMNOPQRSTU", {1, 3, 5, 7, 9, 11, 13, 15, 17}, 0, 0},
      {"juld A;B;C;D;E;F;G;H;I;J;", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0},
  };
  for (const Case& c : cases) {
    CommandBench b;
    set_line(b, c.line);
    LetterList l;
    bool ok = read_letter_list(b.cx, 4, l);
    EXPECT_EQ(ok, c.error == 0) << c.line;
    if (ok) {
      EXPECT_EQ(std::vector<int>(l.letter.begin(), l.letter.begin() + l.count), c.letters) << c.line;
    } else {
      EXPECT_EQ(b.error(), c.error) << c.line;
      EXPECT_EQ(b.column(), c.column) << c.line;
    }
  }
}

TEST(FileOperand, QuotedNameOrStringVariable) {
  struct Case {
    const char* line;
    const char* name;
    // Cursor after a successful read: two past the name's last column, which skips one separator
    // and may lie beyond the end of the line. For 'a b' the closing quote is column 10, so it is
    // 12.
    size_t next;
    int error, column;
  } cases[] = {
      {"read 'notes.txt' $", "notes.txt", 18, 0, 0},
      {"read 'a b'", "a b", 12, 0, 0},
      {"read $3 X,Y", "DATA.TXT", 9, 0, 0},
      {"read 'x", nullptr, 0, 11, 8},     // no closing quote: line length + 1
      {"read '' X", nullptr, 0, 11, 10},  // empty name: line length + 1
      {"read $", nullptr, 0, 11, 5},      // shorter than 7
      {"read", nullptr, 0, 11, 5},
      {"read f.txt", nullptr, 0, 11, 6},
      {"read $x X", nullptr, 0, 3, 7},
      {"read $3", "DATA.TXT", 9, 0, 0},  // seven characters are enough
      {"read 'x'", "x", 10, 0, 0},
      {"read ''", nullptr, 0, 11, 8},
      {"read  'x'", nullptr, 0, 11, 6},  // the name must start at column 6
      {"read 'x''y'", "x", 10, 0, 0},    // the first quote after the name closes it
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.str[3] = "DATA.TXT";
    set_line(b, c.line);
    std::string name;
    bool ok = read_file_operand(b.cx, name);
    EXPECT_EQ(ok, c.name != nullptr) << c.line;
    if (ok) {
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(b.cx.sh.operand_cursor, c.next) << c.line;
    } else {
      EXPECT_EQ(b.error(), c.error) << c.line;
      EXPECT_EQ(b.column(), c.column) << c.line;
    }
  }
}

// Reads all output items of a line; returns their texts joined by "|".
std::string items_of(CommandBench& b, const std::string& line, bool& ok) {
  set_line(b, line);
  std::string all, text;
  ok = true;
  // Each successful read must move the cursor on, or this loop would not end.
  while (output_items_left(b.cx)) {
    if (!read_output_item(b.cx, text)) {
      ok = false;
      break;
    }
    all += text + "|";
  }
  return all;
}

TEST(OutputItems, TextsOfLettersElementsQuotesAndStrings) {
  struct Case {
    const char* line;
    const char* texts;  // items joined by "|"; nullptr when an item fails
    // An unclosed quote is reported here at the line length, where the file operand reports one
    // column further.
    int error, column;
  } cases[] = {
      {"list A", " 3|", 0, 0},          {"list A;B", " 3|-1.5|", 0, 0},
      {"list A;", " 3|", 0, 0},         {"list 'x = ';A", "x = | 3|", 0, 0},
      {"list 'a'x'b'", "a|b|", 0, 0},  // one separator after each item, unexamined
      {"list ''", "|", 0, 0},           {"list $1;'!';$2", "hi|!||", 0, 0},
      {"list A[2]", " 20|", 0, 0},      {"list A[1+1];B", " 20|-1.5|", 0, 0},
      {"list B[3];A", " 30| 3|", 0, 0},  // the array is B's
      {"list AB", nullptr, 11, 7},      {"list A+", nullptr, 11, 7},
      {"list 'abc", nullptr, 11, 9},    {"list A;'", nullptr, 11, 8},
      {"list A[2", nullptr, 11, 7},     {"list $", nullptr, 11, 6},
      {"list A;$", nullptr, 11, 8},     {"list $x", nullptr, 3, 7},
      {"list a", nullptr, 11, 6},       {"list 5", nullptr, 11, 6},
      {"list A;;", nullptr, 11, 8},
  };
  for (const Case& c : cases) {
    CommandBench b;
    b.cx.mem.var[1] = 3;
    b.cx.mem.var[2] = -1.5f;
    b.cx.mem.str[1] = "hi";
    b.make_array('B', {10, 20, 30});
    b.cx.mem.a1.slot[1] = 1;  // A shares the one array
    bool ok = false;
    std::string texts = items_of(b, c.line, ok);
    EXPECT_EQ(ok, c.texts != nullptr) << c.line;
    if (ok) {
      EXPECT_EQ(texts, c.texts) << c.line;
    } else {
      EXPECT_EQ(b.error(), c.error) << c.line;
      EXPECT_EQ(b.column(), c.column) << c.line;
    }
  }
}

TEST(OutputItems, ElementFaultsComeFromTheArrayReader) {
  CommandBench b;
  b.make_array('B', {10, 20, 30});
  bool ok = true;
  items_of(b, "list B[4]", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(b.error(), 14);
  // No array was made for C, which gives a different error from an index past the end of B.
  items_of(b, "list C[1]", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(b.error(), 15);
}

}  // namespace
}  // namespace torva
