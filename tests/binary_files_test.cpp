// getf and putf on real files in a scratch folder: each width and target,
// the argument errors and their columns, offsets at and past the end, and
// round trips.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/file_channel.h"
#include "file_test_dir.h"
#include "pc/fault.h"

namespace torva {
namespace {

using test::CommandBench;
using test::ScratchDir;

int L(char c) { return c - 'A' + 1; }

// Builds the string byte by byte, so zero bytes are kept, where a string made from a plain literal
// would end at the first one. Taking int lets values such as 0xFF be listed without a cast.
std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += char(b);
  return s;
}

// GoogleTest makes a new fixture for each test, so the folder and the bench start afresh there.
// Within one test they persist, and later lines see the files, arrays and strings that earlier
// ones left.
struct BinaryFiles : ::testing::Test {
  ScratchDir dir;
  CommandBench b;

  // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
  void ok(const std::string& line) {
    b.run(line);
    ASSERT_FALSE(b.failed()) << line << ": error " << b.error() << " at " << b.column();
  }
  // A refusal must also leave the file channel closed, whichever step it came from.
  void refused(const std::string& line, int error, int column) {
    b.run(line);
    EXPECT_EQ(b.error(), error) << line;
    EXPECT_EQ(b.column(), column) << line;
    EXPECT_FALSE(file_channel_open()) << line;
  }
  float& var(char c) { return b.cx.mem.var[size_t(L(c))]; }
  // The slot is looked up on each call, so the access stays right after a command has changed the
  // slots or the length. The letter must have an array.
  float& el(char letter, int i) { return b.cx.mem.a1.at(b.cx.mem.a1.slot[size_t(L(letter))], i); }
  float& el2(char letter, int r, int c) { return b.cx.mem.a2.at(b.cx.mem.a2.slot[size_t(L(letter))], r, c); }
  std::vector<float> array(char letter) {
    std::vector<float> v;
    for (int i = 1; i <= b.cx.mem.a1.length; ++i) v.push_back(el(letter, i));
    return v;
  }
  // Gives the code of a thrown Fault. A result of 0 means that nothing was thrown, which includes
  // a line refused with an ordinary error number.
  int fault_of(const std::string& line) {
    try {
      b.run(line);
    } catch (const Fault& f) {
      return f.code;
    }
    return 0;
  }
};

// 65, 255, -2 as a 16-bit integer, then 1.5 as a single.
const std::string kEight = bytes({0x41, 0xFF, 0xFE, 0xFF, 0x00, 0x00, 0xC0, 0x3F});

// Width 1 is read unsigned, width 2 as a signed integer with the low byte first, width 4 as a
// single. Bytes 0x41 0xFF thus make 0xFF41, and 65345 - 65536 = -191. Offset 2.5 becomes 2, where
// the byte is 254; offset 3 would have given 255.
TEST_F(BinaryFiles, GetfDecodesEachWidth) {
  dir.put("f.bin", kEight);
  struct Case {
    const char* line;
    float value;
  };
  const Case cases[] = {
      {"getf 'f.bin' X;1;0", 65},     {"getf 'f.bin' X;1;1", 255},   {"getf 'f.bin' X;2;2", -2},
      {"getf 'f.bin' X;4;4", 1.5f},   {"getf 'f.bin' X;2;6", 16320},  // the last two bytes, 0x3FC0
      {"getf 'f.bin' X;2;0", -191},                                   // 0xFF41
      {"getf 'f.bin' X;1;2.5", 254},                                  // the offset rounds half to even
      {"getf 'f.bin' X;1;1;99", 255},                                 // a step is read and not used
  };
  for (const Case& c : cases) {
    var('X') = 0;
    ok(c.line);
    EXPECT_EQ(var('X'), c.value) << c.line;
  }
  EXPECT_EQ(dir.get("f.bin"), kEight);
}

// Two different failures: a start outside the bytes 0 to 7 is error 19 at column 5, while a start
// inside with too few bytes after it is error 22 at the offset. The 7 in X has to outlast them
// all.
TEST_F(BinaryFiles, GetfOffsetsAndWidthChecks) {
  dir.put("f.bin", kEight);
  var('X') = 7;
  refused("getf 'f.bin' X;4;6", 22, 18);  // only two bytes remain
  refused("getf 'f.bin' X;1;8", 19, 5);
  refused("getf 'f.bin' X;1;-1", 19, 5);
  refused("getf 'f.bin' X;4", 19, 5);  // a missing offset is -1
  refused("getf 'f.bin' X;4;", 19, 5);
  refused("getf 'f.bin' X;3;0", 13, 16);
  refused("getf 'f.bin' X;0;0", 13, 16);
  refused("putf 'f.bin' X;8;0", 13, 16);
  EXPECT_EQ(var('X'), 7);
}

// Reading needs an offset below the file's length, so an empty file refuses even 0. Writing also
// accepts an offset equal to the length, which is how the first byte gets in. getf creates a
// missing file even though the read itself is then refused.
TEST_F(BinaryFiles, AnEmptyFileHasNoOffsetToReadAndAMissingOneIsCreated) {
  dir.put("e.bin", "");
  for (const char* l : {"getf 'e.bin' X;1;0", "getf 'e.bin' $1;1;0", "getf 'e.bin' X;1;1"}) refused(l, 19, 5);
  refused("getf 'new.bin' X;1;0", 19, 5);
  EXPECT_TRUE(dir.exists("new.bin"));
  EXPECT_EQ(dir.get("new.bin"), "");
  var('X') = 66;
  ok("putf 'e.bin' X;1;0");
  ok("putf 'other.bin' X;1;0");
  EXPECT_EQ(dir.get("e.bin"), "B");
  EXPECT_EQ(dir.get("other.bin"), "B");
}

TEST_F(BinaryFiles, ArgumentErrorsComeBeforeTheFileIsOpened) {
  // With A declared, "1A;5;0;5" passes the target check and reaches the width check. Q has no
  // array, and A has none among the 2-D ones, hence error 15 for both.
  b.make_array('A', {1, 2});
  struct Case {
    const char* line;
    int error, column;
  };
  const Case cases[] = {
      {"getf 'n' X", 11, 10},  // at most ten characters
      {"getf 'no.bin' x;1;0", 3, 15},
      {"getf 'no.bin' "
       "\x8f"
       ";1;0",
       3, 15},  // a Cyrillic letter comes after "A"
      {"getf 'no.bin' 1x;1;0", 3, 16},
      {"getf 'no.bin' 1Q;1;0", 15, 16},
      {"getf 'no.bin' 2A;1;0", 15, 16},
      {"getf 'no.bin' $x;1;0", 3, 16},
      {"getf 'no.bin' #X;1;0", 11, 15},
      {"getf 'no.bin' #1;1;0", 3, 16},
      {"getf 'no.bin' X;3;0", 13, 17},
      {"putf 'no.bin' 1A;5;0;5", 13, 18},
      {"putf 'no.bin' X", 19, 16},  // no ";" ends the width
  };
  for (const Case& c : cases) {
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    // Opening would create the file, as a getf on a missing file does, so its absence proves that
    // the refusal came first.
    EXPECT_FALSE(dir.exists("no.bin")) << c.line;
  }
}

// Elements start at bytes 0, 4 and 8, and the last needs no full step behind it: (10 - 0 - 2) / 4
// + 1 = 3. The common length drops from 5 to 3, so B is cut to its first three elements along with
// A.
TEST_F(BinaryFiles, GetfOneDimensionalArrayBySteps) {
  dir.put("t.bin", bytes({1, 0, 9, 9, 2, 0, 9, 9, 3, 0}));
  ok("size [5] A,B");
  for (int i = 1; i <= 5; ++i) el('B', i) = float(i * 100);
  ok("getf 't.bin' 1A;2;0;4");
  EXPECT_EQ(b.cx.mem.a1.length, 3);
  EXPECT_EQ(array('A'), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(array('B'), (std::vector<float>{100, 200, 300}));  // kept in place
  refused("getf 't.bin' 1A;2;0;1", 19, 21);                    // step below the width
  refused("getf 't.bin' 1A;2;0", 19, 19);                      // a missing step is -1
  refused("getf 't.bin' 1A;4;8;4", 22, 21);                    // not one element fits
  EXPECT_EQ(b.cx.mem.a1.length, 3);
  ok("getf 't.bin' 1A;1;4;99999");  // a step past the end reads one element
  EXPECT_EQ(b.cx.mem.a1.length, 1);
  EXPECT_EQ(el('A', 1), 2);
}

// The columns stay as declared and the rows follow the file: four bytes fill two rows of two, so
// the third row is dropped from M and N alike.
TEST_F(BinaryFiles, GetfTwoDimensionalArrayRowByRow) {
  ok("size [3,2] M,N");
  el2('N', 2, 1) = 42;
  dir.put("four.bin", bytes({1, 2, 3, 4}));
  ok("getf 'four.bin' 2M;1;0");
  EXPECT_EQ(b.cx.mem.a2.rows, 2);
  EXPECT_EQ(b.cx.mem.a2.cols, 2);
  EXPECT_EQ((std::vector<float>{el2('M', 1, 1), el2('M', 1, 2), el2('M', 2, 1), el2('M', 2, 2)}),
            (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(el2('N', 2, 1), 42);  // the other array keeps its rows

  ok("size [3,2] M");
  dir.put("five.bin", bytes({1, 2, 3, 4, 5}));
  refused("getf 'five.bin' 2M;1;0", 22, 22);  // the third row breaks off
  // Five bytes end in the middle of row 3, and the refusal leaves the row count as it was.
  EXPECT_EQ(b.cx.mem.a2.rows, 3);
  EXPECT_EQ(el2('M', 3, 1), 5);  // what was read stays
  EXPECT_EQ(el2('M', 2, 2), 4);
}

// For a string the width is its length in bytes. Lengths 0 and 1025 are both refused at the column
// of the offset, so the offset has been read by then.
TEST_F(BinaryFiles, GetfStrings) {
  dir.put("s.bin", "Hello, world");
  ok("getf 's.bin' $1;5;0");
  EXPECT_EQ(b.cx.mem.str[1], "Hello");
  ok("getf 's.bin' $2;5;7");
  EXPECT_EQ(b.cx.mem.str[2], "world");
  refused("getf 's.bin' $1;0;0", 19, 19);
  refused("getf 's.bin' $1;1025;0", 19, 22);
  EXPECT_EQ(b.cx.mem.str[1], "Hello");
}

// Four bytes from offset 8 would reach 12 in a file of 10. For strings this is a thrown fault, not
// the error 22 that numbers get, and the old string stays whole.
TEST_F(BinaryFiles, GetfStringPastTheEndIsRefusedAsAFault) {
  dir.put("s.bin", "abcdefghij");
  b.cx.mem.str[1] = "kept";
  EXPECT_EQ(fault_of("getf 's.bin' $1;4;8"), kReadPastEndFault);
  EXPECT_EQ(b.cx.mem.str[1], "kept");
  EXPECT_FALSE(file_channel_open());
  ok("getf 's.bin' $1;2;8");  // exactly the bytes left
  EXPECT_EQ(b.cx.mem.str[1], "ij");
}

// Integers are rounded, then stored low byte first, negative ones in two's complement: -2 in two
// bytes is 0xFE 0xFF.
TEST_F(BinaryFiles, PutfEncodesEachWidth) {
  struct Case {
    float value;
    const char* line;
    std::string out;
  };
  const Case cases[] = {
      {65.4f, "putf 'p.bin' X;1;0", "A"},
      {2.5f, "putf 'p.bin' X;1;0", bytes({2})},  // halves to even
      {255, "putf 'p.bin' X;1;0", bytes({255})},
      {-2, "putf 'p.bin' X;2;0", bytes({0xFE, 0xFF})},
      {-32768, "putf 'p.bin' X;2;0", bytes({0x00, 0x80})},
      {32767, "putf 'p.bin' X;2;0", bytes({0xFF, 0x7F})},
      {1.5f, "putf 'p.bin' X;4;0", bytes({0, 0, 0xC0, 0x3F})},
      {-1e30f, "putf 'p.bin' X;4;0", bytes({0xCA, 0xF2, 0x49, 0xF1})},
  };
  for (const Case& c : cases) {
    // putf overwrites in place and does not shorten a file, so bytes of an earlier row could
    // otherwise remain in the comparison.
    std::filesystem::remove(dir.root + "/p.bin");
    var('X') = c.value;
    ok(c.line);
    EXPECT_EQ(dir.get("p.bin"), c.out) << c.line << " " << c.value;
  }
}

// The lower limit of width 1 is applied before rounding: -0.4 is refused although it would round
// to 0. The file has four bytes, so offset 5 is out of reach while 4 appends.
TEST_F(BinaryFiles, PutfRangesAndOffsets) {
  dir.put("p.bin", "abcd");
  struct Case {
    float value;
    const char* line;
    int error, column;
  };
  const Case cases[] = {
      {256, "putf 'p.bin' X;1;0", 23, 18},    {-1, "putf 'p.bin' X;1;0", 23, 18},
      {-.4f, "putf 'p.bin' X;1;0", 23, 18},   {32768, "putf 'p.bin' X;2;0", 23, 18},
      {-32769, "putf 'p.bin' X;2;0", 23, 18}, {1, "putf 'p.bin' X;1;5", 19, 5},
      {1, "putf 'p.bin' X;1;-1", 19, 5},      {1, "putf 'p.bin' X;1", 19, 5},
  };
  for (const Case& c : cases) {
    var('X') = c.value;
    refused(c.line, c.error, c.column);
    EXPECT_EQ(dir.get("p.bin"), "abcd") << c.line;
  }
  var('X') = 'Z';
  ok("putf 'p.bin' X;1;1");
  ok("putf 'p.bin' X;1;4");  // at the end: the file grows
  EXPECT_EQ(dir.get("p.bin"), "aZcdZ");
}

TEST_F(BinaryFiles, PutfArrays) {
  b.make_array('A', {1, -1, 300});
  // The refused line has already created the file, now empty, and the next line starts it at
  // offset 0.
  refused("putf 'a.bin' 1A;2;1;3", 19, 5);  // a new file has no byte 1 yet
  ok("putf 'a.bin' 1A;2;0;3");
  // With width 2 and step 3 the elements lie at 0, 3 and 6. The skipped bytes read as zero and
  // nothing follows the last element, so the file has 8 bytes; 300 is 0x012C, stored as 0x2C 0x01.
  EXPECT_EQ(dir.get("a.bin"), bytes({1, 0, 0, 0xFF, 0xFF, 0, 0x2C, 0x01}));
  refused("putf 'a.bin' 1A;2;0;1", 19, 21);
  // An element outside the width stops the writing; the ones before stay.
  refused("putf 'b.bin' 1A;1;0;1", 23, 21);
  EXPECT_EQ(dir.get("b.bin"), bytes({1}));
  b.make_array('C', {7, 8});
  ok("putf 'a.bin' 1C;1;8;2");  // from the end on, with a gap between the elements
  EXPECT_EQ(dir.get("a.bin"), bytes({1, 0, 0, 0xFF, 0xFF, 0, 0x2C, 0x01, 7, 0, 8}));

  ok("size [2,2] M");
  el2('M', 1, 1) = 1;
  el2('M', 1, 2) = 2;
  el2('M', 2, 1) = 3;
  el2('M', 2, 2) = 400;
  // Rows are written one after another, and 400 does not fit a single byte, so the first three
  // elements are already in the file when the line is refused.
  refused("putf 'm.bin' 2M;1;0", 23, 19);
  EXPECT_EQ(dir.get("m.bin"), bytes({1, 2, 3}));
  ok("putf 'm.bin' 2M;2;0");
  EXPECT_EQ(dir.get("m.bin"), bytes({1, 0, 2, 0, 3, 0, 0x90, 0x01}));
}

// The width takes that many characters from the front of the string and may not exceed its length:
// 2 of "abc" writes "ab", 5 is refused. The file's other bytes stay.
TEST_F(BinaryFiles, PutfStrings) {
  dir.put("s.bin", "......");
  b.cx.mem.str[1] = "abc";
  ok("putf 's.bin' $1;2;1");
  EXPECT_EQ(dir.get("s.bin"), ".ab...");
  ok("putf 's.bin' $1;3;6");
  EXPECT_EQ(dir.get("s.bin"), ".ab...abc");
  refused("putf 's.bin' $1;5;0", 19, 19);
  refused("putf 's.bin' $1;0;0", 19, 19);
  b.cx.mem.str[2] = "";
  refused("putf 's.bin' $2;1;0", 19, 19);
  EXPECT_EQ(dir.get("s.bin"), ".ab...abc");
}

TEST_F(BinaryFiles, RoundTripsOfFloatsAndIntegers) {
  b.make_array('A', {1.5f, -2.25f, 3e-5f, 1e20f});
  ok("putf 'r.bin' 1A;4;0;4");
  // Elements are 4 bytes apart, so offset 12 is the fourth, 1e20.
  ok("getf 'r.bin' X;4;12");
  EXPECT_EQ(var('X'), 1e20f);
  ok("size [4] B");
  ok("getf 'r.bin' 1B;4;0;4");
  EXPECT_EQ(array('B'), (std::vector<float>{1.5f, -2.25f, 3e-5f, 1e20f}));

  // The values include both ends of the signed 16-bit range.
  for (float v : {-32768.0f, -1.0f, 0.0f, 12345.0f, 32767.0f}) {
    var('Y') = v;
    ok("putf 'i.bin' Y;2;0");
    // Y is cleared so that the value compared below has to come from the file.
    var('Y') = 0;
    ok("getf 'i.bin' Y;2;0");
    EXPECT_EQ(var('Y'), v);
  }
}

// Low byte first these bytes are 0x7F800000, positive infinity as a single. The fault comes before
// the store, so X keeps its 3.
TEST_F(BinaryFiles, AnInfiniteNumberInAFileIsTheOverflowFault) {
  dir.put("inf.bin", bytes({0, 0, 0x80, 0x7F}));
  var('X') = 3;
  EXPECT_EQ(fault_of("getf 'inf.bin' X;4;0"), fault::kOverflow);
  EXPECT_EQ(var('X'), 3);
  EXPECT_FALSE(file_channel_open());
}

// getf also creates missing files, yet it must still work where writing is not permitted; putf has
// to fail there and leave the content alone.
TEST_F(BinaryFiles, AReadOnlyFileIsReadButNotWritten) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  dir.put("ro.bin", "A");
  std::filesystem::permissions(dir.root + "/ro.bin", std::filesystem::perms::owner_read);
  ok("getf 'ro.bin' X;1;0");
  EXPECT_EQ(var('X'), 65);
  EXPECT_EQ(fault_of("putf 'ro.bin' X;1;0"), fault::kPermissionDenied);
  EXPECT_EQ(dir.get("ro.bin"), "A");
}

TEST_F(BinaryFiles, ARunningProgramCanBeInspected) {
  // The test program itself: the system refuses to open it for writing.
  ok("getf '/proc/self/exe' $1;4;0");
  EXPECT_EQ(b.cx.mem.str[1],
            "\x7f"
            "ELF");
  ok("getf '/proc/self/exe' X;1;1");
  EXPECT_EQ(var('X'), 'E');
}

// A missing folder and a drive-letter path both count as a path not found, whereas naming an
// existing folder as the file is an access fault.
TEST_F(BinaryFiles, PathFaults) {
  EXPECT_EQ(fault_of("getf 'nodir/f.bin' X;1;0"), fault::kPathNotFound);
  EXPECT_EQ(fault_of("putf 'D:\\f.bin' X;1;0"), fault::kPathNotFound);
  std::filesystem::create_directory(dir.root + "/sub");
  EXPECT_EQ(fault_of("putf 'sub' X;1;0"), fault::kPathAccess);
  EXPECT_FALSE(file_channel_open());
}

}  // namespace
}  // namespace torva
