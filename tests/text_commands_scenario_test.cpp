// The string, text-table and calendar commands in whole sessions of the
// built program: a program searches, counts, copies and converts dates, and
// a refused layout stops it at its line and column.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "scenario.h"

namespace torva {
namespace {

using scenario::Session;

TEST(TextCommandSessions, AProgramSearchesCopiesAndCountsDays) {
  Session s;
  s.write("prog.mrt",
          "$1='abcab'\r\n"
          "find $1 'ab';2;P\r\n"
          "dlin $1 N\r\n"
          "size 3\r\n"
          "data 1;2;@words\r\n"
          "goto @go\r\n"
          "@words\r\n"
          "first line\r\n"
          "second line\r\n"
          "@go\r\n"
          "curr 3T\r\n"
          "A=2\r\n"
          "find $A 'line';1;Q\r\n"
          "$2=$A\r\n"
          "D=1\r\nM=1\r\nY=2000\r\nJ=0\r\n"
          "juld D,M,Y,J\r\n"
          "E=J\r\n"
          "D=20\r\nM=12\r\nY=2026\r\nJ=0\r\n"
          "juld D,M,Y,J\r\n"
          "K=J-E\r\n"
          "J=2451544.5\r\n"
          "juld D,M,Y,J\r\n"
          "list P;N;T;Q;K\\\r\n"
          "list D;M;Y;' ';$2\\\r\n"
          "umem 3\r\n"
          "memc\r\n"
          "curr 3T\r\n"
          "list T;P\r\n"
          "wait\r\n");
  auto r = s.run("", {"/R", "PROG"});
  ASSERT_TRUE(r.has_dump) << r.err;
  EXPECT_EQ(r.status, 3);  // waiting at the last line
  // Days from 1 January 2000 to 20 December 2026, counted by the library.
  using namespace std::chrono;
  const long days = (sys_days(year{2026} / 12 / 20) - sys_days(year{2000} / 1 / 1)).count();
  EXPECT_EQ(r.dump.row(0, 1), " 4 5 3 8 " + std::to_string(days)) << r.dump.text(0);
  EXPECT_EQ(r.dump.row(0, 2), " 1 1 2000 second line") << r.dump.text(0);
  EXPECT_EQ(r.dump.row(0, 3), " 0 0") << r.dump.text(0);
}

TEST(TextCommandSessions, ARefusedLayoutStopsAtItsColumn) {
  struct Case {
    const char* program;
    const char* report;
  } cases[] = {
      {"D=1\r\n   juld D,M,Y\r\nlist 'not here'\r\n", "синтаксическая ошибка в строке 2 , столбец 13"},
      {"D=31\r\nM=4\r\nY=2000\r\njuld D,M,Y,J\r\nlist 'not here'\r\n",
       "ошибка в значении даты в строке 4 , столбец 5"},
      {"$1='abcab'\r\n  find $1 'ab';6;P\r\nlist 'not here'\r\n",
       "недопустимое значение переменной в строке 2 , столбец 16"},
      {"size 4\r\ndata 1;2;999\r\ndata 1;3;999\r\nlist 'not here'\r\n",
       "недопустимый номер строки в строке 3 , столбец 12"},
  };
  for (const Case& c : cases) {
    Session s;
    s.write("prog.mrt", c.program);
    auto r = s.run("<Esc>", {"/R", "PROG"});
    ASSERT_TRUE(r.has_dump) << r.err;
    EXPECT_EQ(r.dump.row(0, 25), c.report) << r.dump.text(0);
    EXPECT_FALSE(r.dump.contains(0, "not here")) << c.program;
  }
}

}  // namespace
}  // namespace torva
