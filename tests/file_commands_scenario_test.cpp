// The file commands in whole sessions of the built program: a program writes
// and reads its data files, and a missing file stops it with the report.
#include <gtest/gtest.h>

#include "scenario.h"

namespace torva {
namespace {

using scenario::Session;

TEST(FileCommandSessions, AProgramWritesAndReadsItsFiles) {
  Session s;
  s.write("prog.mrt",
          "size [3] A,B\r\nA[1]=1.5\r\nA[2]=-2\r\nA[3]=7\r\n"
          "type 'data.txt' 1A\r\nread 'data.txt' B\r\nlist B[1];B[2];B[3]\r\n"
          "putf 'bin.dat' 1A;4;0;4\r\ngetf 'bin.dat' X;4;4\r\nlist ' ';X\r\nvvod $9\r\n");
  auto r = s.run("", {"/R", "PROG"});
  ASSERT_TRUE(r.has_dump) << r.err;
  EXPECT_EQ(r.status, 3);  // waiting in vvod
  EXPECT_EQ(r.dump.row(0, 1), " 1.5-2 7 -2");
  EXPECT_EQ(s.read("data.txt"), " 1.5 \r\n-2 \r\n 7 \r\n");
  EXPECT_EQ(s.read("bin.dat").size(), 12u);
}

TEST(FileCommandSessions, AMissingFileIsReportedAtItsLine) {
  Session s;
  s.write("prog.mrt", "size 2\r\n   read 'none.txt' $\r\nlist 'not here'\r\n");
  auto r = s.run("<Esc>", {"/R", "PROG"});
  ASSERT_TRUE(r.has_dump) << r.err;
  EXPECT_EQ(r.dump.row(0, 25), "файл не найден в строке 2 , столбец 9") << r.dump.text(0);
  EXPECT_FALSE(r.dump.contains(0, "not here"));
  EXPECT_FALSE(s.exists("none.txt"));
}

}  // namespace
}  // namespace torva
