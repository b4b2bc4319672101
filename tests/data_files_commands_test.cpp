// read and type on real files in a scratch folder: every form, the errors
// and their columns, round trips, and file faults down to the run's report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/file_channel.h"
#include "file_test_dir.h"
#include "pc/fault.h"
#include "shell/run_control.h"

namespace torva {
namespace {

using test::CommandBench;
using test::ScratchDir;

// Letters index the memory tables from 1: L('A') is 1 and L('Z') is 26, so index 0 is not reached
// by a capital letter. Small letters would give indexes from 33 up.
int L(char c) { return c - 'A' + 1; }

// Google Test builds a new fixture for each test, so files, arrays and the text table do not carry
// over. The tests write a file through dir and then name it in a command without a path, so
// relative names must lead into the scratch folder.
struct DataFiles : ::testing::Test {
  ScratchDir dir;
  CommandBench b;

  // The ASSERT leaves this helper and not the calling test, so a test goes on after a failed
  // command and may report further mismatches that follow from it.
  void ok(const std::string& line) {
    b.run(line);
    ASSERT_FALSE(b.failed()) << line << ": error " << b.error() << " at " << b.column();
  }
  // The slot is looked up again on each call, because a size or read command between two calls may
  // change the array block.
  float& el(char letter, int i) { return b.cx.mem.a1.at(b.cx.mem.a1.slot[size_t(L(letter))], i); }
  float& el2(char letter, int r, int c) { return b.cx.mem.a2.at(b.cx.mem.a2.slot[size_t(L(letter))], r, c); }
  // Copies exactly a1.length elements, so comparing the result with a literal list checks the
  // length left by a command as well as the values.
  std::vector<float> array(char letter) {
    std::vector<float> v;
    for (int i = 1; i <= b.cx.mem.a1.length; ++i) v.push_back(el(letter, i));
    return v;
  }
  // Takes a line number from 1, while the table itself counts from 0. For a line of blanks
  // find_last_not_of gives npos, npos + 1 wraps to 0, and the erase leaves an empty string.
  std::string table_line(int i) {
    std::string s = b.cx.mem.text_table[size_t(i - 1)];
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  // File faults arrive as exceptions, whereas command errors are recorded in the bench. A result
  // of 0 therefore means that no Fault was thrown; the command may still have ended in an error
  // that b.error() holds.
  int fault_of(const std::string& line) {
    try {
      b.run(line);
    } catch (const Fault& f) {
      return f.code;
    }
    return 0;
  }
};

TEST_F(DataFiles, ReadIntoTheTextTable) {
  ok("size 10");
  // Marks all ten lines, so that a line the read fills can be told from one it leaves alone.
  for (auto& l : b.cx.mem.text_table) l.replace(0, 3, "old");
  // Five lines with different ends: CR LF, an overlong line, an empty line, a bare LF, and a last
  // line with no end at all.
  dir.put("f.txt", "one\r\n" + std::string(80, 'x') + "\r\n\r\nlf only\nlast");
  ok("read 'f.txt' $");
  EXPECT_EQ(b.cx.mem.text_count, 5);
  EXPECT_EQ(b.cx.mem.text_capacity, 10);
  EXPECT_EQ(table_line(1), "one");
  EXPECT_EQ(b.cx.mem.text_table[1], std::string(75, 'x'));  // cut to the line width
  EXPECT_EQ(b.cx.mem.text_table[2], std::string(75, ' '));
  EXPECT_EQ(table_line(4), "lf only");
  EXPECT_EQ(table_line(5), "last");  // the last line may lack its end
  for (int i = 6; i <= 10; ++i) EXPECT_EQ(table_line(i), "old") << i;
  // The channel is shared by the whole program, so a command that left it open would make the next
  // file command fail.
  EXPECT_FALSE(file_channel_open());
}

TEST_F(DataFiles, ReadStopsAtTheCapacityOfTheTextTable) {
  ok("size 2");
  // Three lines for a table of two: "c" is dropped without an error.
  dir.put("f.txt", "a\r\nb\r\nc\r\n");
  ok("read 'f.txt' $");
  EXPECT_EQ(b.cx.mem.text_count, 2);
  EXPECT_EQ(table_line(2), "b");
  dir.put("e.txt", "");
  ok("read 'e.txt' $");  // an empty file leaves no line in use
  EXPECT_EQ(b.cx.mem.text_count, 0);
  // Reading an empty file sets the count to 0 but does not wipe the table, so the "a" of the
  // previous read is still there.
  EXPECT_EQ(table_line(1), "a");
}

TEST_F(DataFiles, LongLinesAreCutToTheLineWidthWhereverTheyEnd) {
  struct Case {
    std::string first;  // a line before, to move the case across the read chunks
    std::string line;   // as in the file, line end included
    std::string want;   // text-table line 2, blanks removed
  };
  const std::string x74(74, 'x'), x75(75, 'x');
  // In the third case the CR is character 76, past the line width, so it goes with the tail and
  // does not end the line. In the last case 65460 letters and CR LF make 65462 bytes, and 73 more
  // make 65535, which puts the CR at byte 65536 and the LF at 65537.
  const Case cases[] = {
      {"a", x74 + "\r\n", x74},
      {"a", x75 + "\r\n", x75},
      {"a", x75 + "\rtail\r\n", x75},
      {"a", "a\rb\r\n", "a\rb"},  // a CR inside the line is text
      {"a", std::string(200000, 'y') + "\r\n", std::string(75, 'y')},
      // The CR ends the first read chunk and the LF begins the next one.
      {std::string(65536 - 74 - 2, 'a'), std::string(73, 'b') + "\r\n", std::string(73, 'b')},
  };
  ok("size 3");
  for (const Case& c : cases) {
    // The closing "z" line shows where reading resumes: the cut part of a long line must be
    // skipped up to its line end, not delivered as the next line.
    dir.put("l.txt", c.first + "\r\n" + c.line + "z\r\n");
    ok("read 'l.txt' $");
    EXPECT_EQ(b.cx.mem.text_count, 3) << c.want;
    // Checked on the raw string because table_line strips blanks and would hide a line stored too
    // short.
    EXPECT_EQ(b.cx.mem.text_table[1].size(), 75u) << c.want;
    EXPECT_EQ(table_line(2), c.want);
    EXPECT_EQ(table_line(3), "z") << c.want;
  }
  // With 74 letters the CR would still fit as character 75, so its absence from the result shows
  // that it was taken as a line end and not merely cut off.
  dir.put("l.txt", "a\r\n" + x74 + "\r");  // the last line ends on its CR alone
  ok("read 'l.txt' $");
  EXPECT_EQ(b.cx.mem.text_count, 2);
  EXPECT_EQ(table_line(2), x74);
}

TEST_F(DataFiles, ReadColumnsIntoOneDimensionalArrays) {
  ok("size [5] X,Y,Z");
  // Y starts at 9 to expose fields that the file lacks, and Z gets a different value in each
  // element to expose any shift.
  for (int i = 1; i <= 5; ++i) {
    el('Y', i) = 9;
    el('Z', i) = float(i * 10);
  }
  dir.put("xy.dat", "1,2\r\n3\r\n5,6\r\n");
  ok("read 'xy.dat' X,Y");
  // All one-dimensional arrays share this length, so three rows shorten X, Y and also the unlisted
  // Z from 5 to 3.
  EXPECT_EQ(b.cx.mem.a1.length, 3);
  EXPECT_EQ(array('X'), (std::vector<float>{1, 3, 5}));
  // The second row, "3", has no second field, so Y[2] keeps its 9 instead of becoming 0.
  EXPECT_EQ(array('Y'), (std::vector<float>{2, 9, 6}));
  // An array that was not listed keeps its first elements where they were.
  EXPECT_EQ(array('Z'), (std::vector<float>{10, 20, 30}));

  // More rows than elements: the length stays and the rest is not read.
  dir.put("long.dat", "1\r\n2\r\n3\r\n4\r\n5\r\n");
  ok("read 'long.dat' Z");
  EXPECT_EQ(array('Z'), (std::vector<float>{1, 2, 3}));
}

TEST_F(DataFiles, ANumberTooLargeIsTheOverflowFaultAndClosesTheFile) {
  ok("size [3] X");
  // 1e99 is beyond the range of a float, whose largest value is about 3.4e38.
  dir.put("big.dat", "1\r\n1e99\r\n");
  EXPECT_EQ(fault_of("read 'big.dat' X"), fault::kOverflow);
  EXPECT_FALSE(file_channel_open());
  EXPECT_EQ(el('X', 1), 1);  // what was read before stays
  // The length is not cut to the one row that was read before the fault.
  EXPECT_EQ(b.cx.mem.a1.length, 3);
}

TEST_F(DataFiles, RowSplitting) {
  struct Case {
    const char* row;
    std::vector<float> xyz;  // start values are 7
  };
  // A field gives the number it begins with, or 0 if there is none: "3x" is 3 and "abc" is 0.
  // Comma and tab both separate, and blanks around a number do not count. A field that is missing
  // altogether leaves the element at 7, so "8" changes X alone, while the empty row still has one
  // empty field and sets X to 0.
  const Case cases[] = {
      {"1.5,,2", {1.5f, 0, 2}}, {"4\t5,6", {4, 5, 6}}, {"  -2.5E1 , 3x\t.5", {-25, 3, .5f}},
      {"8", {8, 7, 7}},         {"", {0, 7, 7}},  // an empty field gives 0
      {"1,2,3,4,5", {1, 2, 3}},                   // fields beyond the letters are ignored
      {"abc,2", {0, 2, 7}},
  };
  for (const Case& c : cases) {
    ok("size [1] X,Y,Z");
    // The start value differs from 0, which separates "set to 0 by an empty field" from "not
    // touched".
    for (char l : {'X', 'Y', 'Z'}) el(l, 1) = 7;
    dir.put("r.dat", std::string(c.row) + "\r\n");
    ok("read 'r.dat' X,Y,Z");
    EXPECT_EQ((std::vector<float>{el('X', 1), el('Y', 1), el('Z', 1)}), c.xyz) << c.row;
  }
}

TEST_F(DataFiles, ReadOfAnEmptyFileIntoArraysIsADataError) {
  ok("size [4] X");
  dir.put("e.dat", "");
  // This is a command error and not a thrown fault, so plain run is enough. The length must stay
  // at 4, whereas the two-dimensional form accepts an empty file and sets the rows to 0.
  b.run("read 'e.dat' X");
  EXPECT_EQ(b.error(), 22);
  EXPECT_EQ(b.cx.mem.a1.length, 4);
  EXPECT_FALSE(file_channel_open());
}

TEST_F(DataFiles, ReadRowsIntoATwoDimensionalArray) {
  ok("size [4,3] M,N");
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) {
      el2('M', r, c) = -1;
      // The value spells its own position, as 23 does for row 2, column 3, so an element moved
      // while the row count shrinks from 4 to 3 would show up.
      el2('N', r, c) = float(r * 10 + c);
    }
  dir.put("m.txt", "1\t2\t3\r\n4,5\r\n7,8,9,10\r\n");
  ok("read 'm.txt' 2M");
  EXPECT_EQ(b.cx.mem.a2.rows, 3);
  EXPECT_EQ(b.cx.mem.a2.cols, 3);
  // The short second row leaves its third element at -1, and the fourth field of the last row, 10,
  // is dropped because the array has three columns.
  const float want[3][3] = {{1, 2, 3}, {4, 5, -1}, {7, 8, 9}};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) {
      EXPECT_EQ(el2('M', r, c), want[r - 1][c - 1]) << r << "," << c;
      EXPECT_EQ(el2('N', r, c), float(r * 10 + c)) << r << "," << c;
    }
  dir.put("e.txt", "");
  ok("read 'e.txt' 2M");  // no rows is no error
  EXPECT_EQ(b.cx.mem.a2.rows, 0);
}

TEST_F(DataFiles, ReadAndTypeErrorsComeBeforeTheFileIsOpened) {
  struct Case {
    const char* line;
    int error, column;
  };
  // Columns count from 1 over the whole command line. In "read 'no.txt' X,Q" the Q is character
  // 17; an unclosed quote is reported one past the end, so the 12 characters of "read 'no.txt"
  // give 13. Error 15 marks a letter that has no array of the wanted kind, and X[9] gives 14 at
  // its index because X has two elements.
  const Case cases[] = {
      {"read x", 11, 5},
      {"read ''", 11, 8},
      {"read 'no.txt", 11, 13},
      {"read #no.txt' $", 11, 6},
      {"read $a $", 3, 7},
      {"read $1", 11, 8},
      {"read 'no.txt'", 11, 14},
      {"read 'no.txt' ", 11, 15},
      {"read 'no.txt' #", 11, 15},
      {"read 'no.txt' 2", 11, 16},
      {"read 'no.txt' 2m", 11, 16},
      {"read 'no.txt' 2Q", 15, 16},
      {"read 'no.txt' Q", 15, 15},
      {"read 'no.txt' X,", 11, 17},
      {"read 'no.txt' X,q", 11, 17},
      {"read 'no.txt' X,Q", 15, 17},
      {"read 'no.txt' X,Y,", 11, 19},
      {"type 'no.txt'", 11, 14},
      {"type 'no.txt' $$1", 11, 17},
      {"type 'no.txt' $$", 11, 17},
      {"type 'no.txt' 1", 11, 16},
      {"type 'no.txt' 1x", 11, 16},
      {"type 'no.txt' 1Q", 15, 16},
      {"type 'no.txt' 2Q", 15, 16},
      {"type 'no.txt' 2X", 15, 16},  // X is a 1-D array only
      {"type 'no.txt' 'a';X;#", 11, 21},
      {"type 'no.txt' 'a';X!", 11, 20},
      {"type 'no.txt' 'open", 11, 19},
      {"type 'no.txt' $x", 3, 16},
      {"type 'no.txt' X[9]", 14, 17},
  };
  ok("size [2] X,Y");
  ok("size [2,2] M");
  for (const Case& c : cases) {
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    // A type command that opened its file too early would leave no.txt behind. For read, an early
    // open would throw the missing-file fault out of run and fail the test.
    EXPECT_FALSE(dir.exists("no.txt")) << c.line;
  }
}

TEST_F(DataFiles, ReadListsAtMostTwentySixLetters) {
  std::string letters;
  for (char c = 'A'; c <= 'Z'; ++c) letters += std::string(letters.empty() ? "" : ",") + c;
  ok("size [2] " + letters);
  dir.put("f.dat", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26\r\n");
  ok("read 'f.dat' " + letters);
  EXPECT_EQ(el('Z', 1), 26);
  b.run("read 'f.dat' " + letters + ",A");
  EXPECT_EQ(b.error(), 11);
  // "read 'f.dat' " takes 13 characters, so the list starts at column 14. The 26 letters and 25
  // commas take 51 more, then comes a comma, and the 27th letter stands at 14 + 52 = 66.
  EXPECT_EQ(b.column(), 14 + 52);
}

TEST_F(DataFiles, MissingFilesAndDirectoriesAreFaults) {
  ok("size 3");
  ok("size [3] X");
  EXPECT_EQ(fault_of("read 'none.txt' $"), fault::kFileNotFound);
  EXPECT_EQ(fault_of("read 'none.txt' X"), fault::kFileNotFound);
  // A missing folder or drive is a different fault from a file that is missing in an existing
  // folder.
  EXPECT_EQ(fault_of("type 'nodir/f.txt' 1X"), fault::kPathNotFound);
  EXPECT_EQ(fault_of("read 'D:\\f.txt' $"), fault::kPathNotFound);
  b.cx.mem.str[1] = "";
  EXPECT_EQ(fault_of("read $1 $"), fault::kBadFileName);
  EXPECT_FALSE(file_channel_open());
  // The failed opens left the text table alone, so the count is still the one from "size 3".
  EXPECT_EQ(b.cx.mem.text_count, 3);
}

TEST_F(DataFiles, TypeOneDimensionalArrayOneNumberALine) {
  dir.put("out.txt", "head\r\n");
  b.make_array('A', {2.5f, -1, 1e7f});
  ok("type 'out.txt' 1A");
  // Output goes after the existing "head" line. In this form each number carries a blank after it,
  // and a positive one also has a blank in place of the sign.
  EXPECT_EQ(dir.get("out.txt"), "head\r\n 2.5 \r\n-1 \r\n 1E+07 \r\n");
}

TEST_F(DataFiles, TypeTwoDimensionalArrayOneRowALine) {
  ok("size [2,3] M");
  const float v[2][3] = {{1, .5f, -3}, {12345678, 0, 7}};
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) el2('M', r, c) = v[r - 1][c - 1];
  ok("type 'm.txt' 2M");
  // Here tabs separate the numbers and no blank follows them. Values are rounded to seven digits,
  // so 12345678 becomes 1.234568E+07, and .5 is written without a leading zero.
  EXPECT_EQ(dir.get("m.txt"), " 1\t .5\t-3\r\n 1.234568E+07\t 0\t 7\r\n");
}

TEST_F(DataFiles, TypeTheTextTable) {
  ok("size 3");
  b.cx.mem.text_table[0].replace(0, 5, "first");
  b.cx.mem.text_table[2].replace(0, 2, " x");
  struct Case {
    const char* flags;
    std::string out;
  };
  const std::string blank(75, ' ');
  // With the first flag set, trailing blanks are dropped and the second flag decides whether empty
  // lines are written. With the first flag 0, all lines go out at their full 75 characters, the
  // blank one included, although the second flag is 0 too. The 9 acts like a 1, and the leading
  // blank of " x" is kept.
  const Case cases[] = {
      {"$$;1;0", "first\r\n x\r\n"},
      {"$$;1;1", "first\r\n\r\n x\r\n"},
      {"$$;0;0", b.cx.mem.text_table[0] + "\r\n" + blank + "\r\n" + b.cx.mem.text_table[2] + "\r\n"},
      {"$$;a;b", b.cx.mem.text_table[0] + "\r\n" + blank + "\r\n" + b.cx.mem.text_table[2] + "\r\n"},
      {"$$;9", "first\r\n x\r\n"},  // a missing empty-line flag counts as 0
  };
  for (const Case& c : cases) {
    // type appends, so without the removal each case would find the output of the one before it.
    std::filesystem::remove(dir.root + "/t.txt");
    ok(std::string("type 't.txt' ") + c.flags);
    EXPECT_EQ(dir.get("t.txt"), c.out) << c.flags;
  }
}

TEST_F(DataFiles, TypeOutputItems) {
  b.cx.mem.var[size_t(L('X'))] = 3;
  b.cx.mem.var[size_t(L('Y'))] = 4;
  b.cx.mem.str[2] = ru("тест");
  b.make_array('A', {10, -20});
  ok("type 'out.txt' 'X=';X;' Y=';Y");
  ok("type 'out.txt' $2;'|';A[2];X");
  // The semicolon adds nothing between items: the gap in "X= 3" is the sign place of the number.
  // Unlike in the 1A form, no blank follows a number here.
  EXPECT_EQ(dir.get("out.txt"), "X= 3 Y= 4\r\n" + ru("тест") + "|-20 3\r\n");
  // The name may come from a string variable.
  b.cx.mem.str[3] = "out.txt";
  ok("type $3 'z'");
  EXPECT_EQ(dir.get("out.txt").substr(dir.get("out.txt").size() - 3), "z\r\n");
}

TEST_F(DataFiles, AFailingItemWritesNothing) {
  dir.put("out.txt", "keep\r\n");
  // The first two items are good and the third names a missing array. All items have to be worked
  // out before anything is written, or the file would gain a partial line.
  b.run("type 'out.txt' 'ok';X;Q[1]");
  EXPECT_EQ(b.error(), 15);
  EXPECT_EQ(dir.get("out.txt"), "keep\r\n");
}

TEST_F(DataFiles, TypeEndsAnUnfinishedLastLineFirst) {
  dir.put("out.txt", "no end");
  ok("type 'out.txt' 'next'");
  ok("type 'out.txt' 'more'");
  // The first command completes "no end" with CR LF before writing. The second finds a finished
  // line and must not add an empty one.
  EXPECT_EQ(dir.get("out.txt"), "no end\r\nnext\r\nmore\r\n");
}

TEST_F(DataFiles, TypeIntoAFullDiskIsTheDiskFullFault) {
  b.make_array('A', {1, 2});
  // On Linux /dev/full can be opened, but writes to it fail for lack of space, so the fault has to
  // come from the write and not from the open.
  EXPECT_EQ(fault_of("type '/dev/full' 1A"), fault::kDiskFull);
  EXPECT_EQ(fault_of("type '/dev/full' 'x'"), fault::kDiskFull);
  EXPECT_FALSE(file_channel_open());
}

TEST_F(DataFiles, RoundTrips) {
  b.make_array('A', {1.5f, -2, 1e-3f, 123456.7f});
  ok("type 'a.txt' 1A");
  // Made longer than the file, so the four elements compared below also show that the read set the
  // length.
  ok("size [6] B");
  ok("read 'a.txt' B");
  EXPECT_EQ(array('B'), (std::vector<float>{1.5f, -2, 1e-3f, 123456.7f}));

  ok("size [2,2] M,N");
  el2('M', 1, 1) = 1;
  el2('M', 1, 2) = -.25f;
  el2('M', 2, 1) = 3e9f;
  el2('M', 2, 2) = 4;
  ok("type 'm.txt' 2M");
  ok("read 'm.txt' 2N");
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(el2('N', r, c), el2('M', r, c)) << r << "," << c;

  ok("size 3");
  b.cx.mem.text_table[0].replace(0, 3, "abc");
  b.cx.mem.text_table[2].replace(0, 1, "z");
  ok("type 't.txt' $$;1;1");
  ok("size 5");
  ok("read 't.txt' $");
  EXPECT_EQ(b.cx.mem.text_count, 3);
  EXPECT_EQ(table_line(1), "abc");
  EXPECT_EQ(table_line(2), "");
  EXPECT_EQ(table_line(3), "z");
}

TEST_F(DataFiles, TheChannelIsOneAndASecondOpenIsRefused) {
  dir.put("f.txt", "x");
  // This object stays in scope to the end of the test, so its destructor runs after
  // close_file_channel has already closed its file.
  FileChannel first("f.txt", FileChannel::Access::Read);
  EXPECT_TRUE(file_channel_open());
  try {
    FileChannel second("f.txt", FileChannel::Access::Read);
    ADD_FAILURE() << "second open accepted";
  } catch (const Fault& f) {
    EXPECT_EQ(f.code, fault::kFileAlreadyOpen);
  }
  close_file_channel();  // as the fault handler does
  EXPECT_FALSE(file_channel_open());
  FileChannel again("f.txt", FileChannel::Access::Read);
  EXPECT_EQ(again.read_line(), "x");
}

// Whole runs: a file fault is reported at its line like any other fault.
struct FileFaultRun : ::testing::Test {
  ScratchDir dir;
  HeadlessFrontend fe = HeadlessFrontend::from_text("<Esc>");
  // The order of the members matters: pc takes the address of fe and cx takes pc, and members are
  // initialised in the order they are declared.
  Machine pc{&fe};
  Context cx{pc};
  int editor_line = 0;
  FileFaultRun() {
    fe.attach(pc);
    // Stands in for the editor: it records the line at which the editor would open and returns at
    // once, so the run can be checked without editing.
    cx.services.edit_program = [this](Context& c) {
      editor_line = c.sh.editor_line;
      return -1;
    };
  }
  // Reads row 25 of page 0 cell by cell and turns it into UTF-8, so the expected message can be an
  // ordinary literal.
  std::string bottom_row() {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += char(pc.text.cell(0, 25, c).ch);
    s.erase(s.find_last_not_of(' ') + 1);
    return cp866_to_utf8(s);
  }
};

TEST_F(FileFaultRun, MissingFileStopsTheRun) {
  cx.sh.program.set(1, "size 4");
  cx.sh.program.set(2, "read 'missing.txt' $");
  cx.sh.program.set(3, "A=1");
  run_program(cx);
  EXPECT_EQ(bottom_row(), "файл не найден в строке 2 , столбец 6");
  EXPECT_EQ(cx.sh.stop_message, ru("файл не найден"));
  EXPECT_EQ(cx.mem.var[1], 0);  // line 3 never ran
  EXPECT_EQ(editor_line, 2);
  EXPECT_FALSE(file_channel_open());
}

TEST_F(FileFaultRun, FullDiskStopsTheRun) {
  cx.sh.program.set(1, "  type '/dev/full' 'x'");
  run_program(cx);
  // The two leading blanks count: "type" takes columns 3 to 6 and the file name starts at 8.
  EXPECT_EQ(bottom_row(), "нет места на диске в строке 1 , столбец 8");
}

}  // namespace
}  // namespace torva
