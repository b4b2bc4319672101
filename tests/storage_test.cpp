/*
 * Checks the functions that release array groups and the text table, parse references and indexes
 * out of a command line, and report remaining memory. Each test gets a fresh context, writes the
 * fields of cx.mem and cx.sh directly, calls a function, then reads the result and the error
 * fields back. The parser tests run tables of rows through one context, so each row sets the line,
 * column and error number again before its call.
 */
#include "lang/storage.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "lang/memory.h"

namespace torva {
namespace {

class StorageTest : public ::testing::Test {
 protected:
  // Must stay above cx: members are initialised in declaration order, and cx is built from pc.
  Machine pc;
  Context cx{pc};

  // Fills the fields by hand, keeping block sizes consistent: 2 members of length 3 give 6
  // elements, one 2 by 2 member gives 4. Slots hold member numbers from 1, so 0 can mean none.
  void declare_arrays() {
    cx.mem.a1.length = 3;
    cx.mem.a1.members = 2;
    cx.mem.a1.slot[1] = 1;
    cx.mem.a1.slot[2] = 2;
    cx.mem.a1.block.assign(6, 1.0f);
    cx.mem.a2.rows = 2;
    cx.mem.a2.cols = 2;
    cx.mem.a2.members = 1;
    cx.mem.a2.slot[3] = 1;
    cx.mem.a2.block.assign(4, 2.0f);
  }
};

TEST_F(StorageTest, ResetsReleaseEverything) {
  declare_arrays();
  cx.mem.text_capacity = 4;
  cx.mem.text_count = 2;
  // The table is sized by text_capacity, not text_count: 4 lines here although only 2 are in use.
  blank_text_table(cx);
  ASSERT_EQ(cx.mem.text_table.size(), 4u);
  for (const std::string& l : cx.mem.text_table) EXPECT_EQ(l, std::string(75, ' '));

  reset_1d_group(cx);
  EXPECT_EQ(cx.mem.a1.length, 0);
  EXPECT_EQ(cx.mem.a1.members, 0);
  EXPECT_TRUE(cx.mem.a1.block.empty());
  // empty() would also hold after clear(), which keeps the allocation; zero capacity shows the
  // memory was given back.
  EXPECT_EQ(cx.mem.a1.block.capacity(), 0u);
  for (int s : cx.mem.a1.slot) EXPECT_EQ(s, 0);
  EXPECT_EQ(cx.mem.a2.slot[3], 1);  // the other group is untouched

  reset_2d_group(cx);
  EXPECT_EQ(cx.mem.a2.rows, 0);
  EXPECT_EQ(cx.mem.a2.cols, 0);
  EXPECT_EQ(cx.mem.a2.members, 0);
  EXPECT_EQ(cx.mem.a2.block.capacity(), 0u);
  for (int s : cx.mem.a2.slot) EXPECT_EQ(s, 0);

  reset_text_table(cx);
  EXPECT_EQ(cx.mem.text_capacity, 0);
  EXPECT_EQ(cx.mem.text_count, 0);
  EXPECT_TRUE(cx.mem.text_table.empty());
}

TEST_F(StorageTest, BlankTextTableOverwritesLines) {
  cx.mem.text_capacity = 2;
  cx.mem.text_table = {"abc", std::string(75, 'x')};
  blank_text_table(cx);
  EXPECT_EQ(cx.mem.text_table, std::vector<std::string>(2, std::string(75, ' ')));
}

TEST_F(StorageTest, BlankTextTableWithoutCapacityIsEmpty) {
  cx.mem.text_table = {"abc"};
  // The first pass has an old line to drop. The negative one matters because -3 converted to
  // size_t would be a huge line count.
  for (int capacity : {0, -3}) {
    cx.mem.text_capacity = capacity;
    blank_text_table(cx);
    EXPECT_TRUE(cx.mem.text_table.empty()) << capacity;
  }
}

TEST_F(StorageTest, ParseStringVariable) {
  struct Case {
    const char* line;
    // Columns count from 1, so 2 is the character after "$". Failure is -1 because 0 is a valid
    // result, from "$0".
    int column, result, error;
  } cases[] = {{"$5=1", 2, 5, 0}, {"$0", 2, 0, 0},  {"$9", 2, 9, 0}, {"$a", 2, -1, 3},
               {"$A", 2, -1, 3},  {"$$", 2, -1, 3}, {"$", 2, -1, 3}, {"$1", 0, -1, 3}};
  for (auto c : cases) {
    cx.sh.line = c.line;
    cx.sh.error_column = c.column;
    // A 3 left by the previous row would hide a failure that set no error.
    cx.sh.error_number = 0;
    EXPECT_EQ(parse_string_variable(cx), c.result) << c.line;
    EXPECT_EQ(cx.sh.error_number, c.error) << c.line;
    EXPECT_EQ(cx.sh.error_column, c.column) << c.line;  // never moved
  }
}

TEST_F(StorageTest, ParseTextRef) {
  cx.mem.text_capacity = 5;
  struct Case {
    const char* line;
    float a;
    // A digit gives its own number, a letter the negated line number held in that variable. Halves
    // round to even (2.5 to 2, 3.5 to 4), but the range 1 to 5 is tested before rounding: 0.6 and
    // 5.4 are refused.
    int result, error;
  } cases[] = {
      {"$7", 0, 7, 0},     {"$A", 1, -1, 0},    {"$a", 5, -5, 0},    {"$A", 2.5f, -2, 0},
      {"$A", 3.5f, -4, 0}, {"$A", 4.5f, -4, 0}, {"$A", 1.5f, -2, 0}, {"$A", 0.6f, 0, 13},
      {"$A", 0, 0, 13},    {"$A", -1, 0, 13},   {"$A", 5.4f, 0, 13}, {"$A", 6, 0, 13},
      {"$%", 1, 0, 3},     {"$", 1, 0, 3},      {"$\xa0", 1, 0, 3},  // a Cyrillic letter is not a name
  };
  for (auto c : cases) {
    cx.sh.line = c.line;
    cx.sh.error_column = 2;
    cx.sh.error_number = 0;
    cx.mem.var[1] = c.a;
    int r = parse_text_ref(cx);
    EXPECT_EQ(cx.sh.error_number, c.error) << c.line << " " << c.a;
    // The result of a failed parse is not compared, so the 0 in those rows is filler.
    if (c.error == 0) {
      EXPECT_EQ(r, c.result) << c.line << " " << c.a;
    }
    EXPECT_EQ(cx.sh.error_column, 2);
  }
}

TEST_F(StorageTest, ParseTextRefBeforeAnyDeclaration) {
  cx.sh.line = "$A";
  cx.sh.error_column = 2;
  cx.mem.var[1] = 1;
  parse_text_ref(cx);
  EXPECT_EQ(cx.sh.error_number, 13);
}

TEST_F(StorageTest, ParseIndex) {
  cx.mem.var[2] = 4;  // B
  struct Case {
    const char* line;
    int column;
    // Where the index text starts, counted from 1. The search for "]" starts at the error column
    // instead, which is why the two differ in one row.
    size_t open_after;
    int kind;
    float first, second;
    size_t after;
    int error, error_column;
  } cases[] = {
      // evaluate_simple moves the column one per character and end marker.
      {"A[3]=1", 3, 3, 1, 3, 0, 5, 0, 5},
      {"A[B*2]=1", 3, 3, 1, 8, 0, 7, 0, 7},
      {"A[1,2]=7", 3, 3, 2, 1, 2, 7, 0, 7},
      {"A[ 2 , B ]=7", 3, 3, 2, 2, 4, 11, 0, 11},
      {"A[1,2,3]=7", 3, 3, 2, 1, 0, 9, 3, 7},  // the second text is "2,3"
      {"A[]=1", 3, 3, 1, 0, 0, 4, 0, 4},
      {"A[1=5", 3, 3, 0, 0, 0, 0, 11, 5},  // no "]": column is the length
      {"A[1]", 5, 3, 0, 0, 0, 0, 11, 4},   // "]" only before the column
      {"A[x]=1", 3, 3, 1, 0, 0, 5, 3, 4},  // the index text's own error
      {"A[1,x]=1", 3, 3, 2, 1, 0, 7, 3, 6},
      {"A[5/0]=1", 3, 3, 1, 0, 0, 7, 9, 7},
      {"A[x,1]=1", 3, 3, 2, 0, 0, 7, 3, 4},    // the first index stops it
      {"A[1,2/0]=1", 3, 3, 2, 1, 0, 9, 9, 9},  // the second index counts on
      {"A[B,B*B]=1", 3, 3, 2, 4, 16, 9, 0, 9},
      {"A[,]=1", 3, 3, 2, 0, 0, 5, 0, 5},  // two empty texts are two zeros
  };
  for (auto c : cases) {
    cx.sh.line = c.line;
    cx.sh.error_column = c.column;
    cx.sh.error_number = 0;
    IndexResult r = parse_index(cx, cx.sh.line, c.open_after);
    EXPECT_EQ(cx.sh.error_number, c.error) << c.line;
    EXPECT_EQ(cx.sh.error_column, c.error_column) << c.line;
    // After an error only its number and column are checked; kind, values and after in such rows
    // are not.
    if (c.error != 0) continue;
    EXPECT_EQ(r.kind, c.kind) << c.line;
    EXPECT_EQ(r.first, c.first) << c.line;
    EXPECT_EQ(r.second, c.second) << c.line;
    EXPECT_EQ(r.after, c.after) << c.line;
  }
}

TEST_F(StorageTest, MemoryFiguresStartFull) {
  EXPECT_EQ(text_memory(cx), kTextPoolBytes);
  EXPECT_EQ(free_memory(cx), kFarPoolBytes);
  EXPECT_EQ(initial_memory_budget(cx), float((kFarPoolBytes - 100000) / 4));
}

TEST_F(StorageTest, MemoryFiguresFallAsDataGrows) {
  cx.sh.program.set(1, "A=1");
  cx.sh.program.set(1000, std::string(75, 'x'));
  cx.mem.str[3] = "hello";
  cx.mem.text_capacity = 2;
  blank_text_table(cx);
  // Only characters count, not line numbers: 3 + 75 + 5 + 150 = 233.
  long texts = 3 + 75 + 5 + 2 * 75;
  EXPECT_EQ(text_memory(cx), kTextPoolBytes - texts);
  EXPECT_EQ(free_memory(cx), kFarPoolBytes - texts);
  declare_arrays();  // 6 + 4 elements of 4 bytes
  EXPECT_EQ(text_memory(cx), kTextPoolBytes - texts);
  EXPECT_EQ(free_memory(cx), kFarPoolBytes - texts - 40);
  // Gives back 6 elements, 24 of the 40 bytes.
  reset_1d_group(cx);
  EXPECT_EQ(free_memory(cx), kFarPoolBytes - texts - 16);
}

TEST_F(StorageTest, MemoryFiguresNeverGoNegative) {
  // No table is allocated, so the figures must follow text_capacity itself; at 75 bytes a line it
  // exceeds both pools.
  cx.mem.text_capacity = 1000000;
  EXPECT_EQ(text_memory(cx), 0);
  EXPECT_EQ(free_memory(cx), 0);
}

}  // namespace
}  // namespace torva
