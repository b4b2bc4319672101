// juld through the command table, its day numbers checked against the
// standard library's Gregorian calendar and a Julian-calendar day count.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <string>

#include "command_fixture.h"

namespace torva {
namespace {

using test::CommandBench;
namespace chr = std::chrono;

int L(char c) { return c - 'A' + 1; }

struct Values {
  float d, m, y, j;
  bool operator==(const Values&) const = default;
};

struct Juld {
  CommandBench b;
  Values run(Values in, const char* line = "juld D,M,Y,J") {
    auto& v = b.cx.mem.var;
    v[L('D')] = in.d, v[L('M')] = in.m, v[L('Y')] = in.y, v[L('J')] = in.j;
    b.run(line);
    return {v[L('D')], v[L('M')], v[L('Y')], v[L('J')]};
  }
};

// Midnight at the start of a Gregorian date as an astronomical Julian Day:
// the standard library counts days from 1 January 1970, which is 2440587.5.
double gregorian_jd(int d, int m, int y) {
  return double(chr::sys_days(chr::year{y} / m / d).time_since_epoch().count()) + 2440587.5;
}

// Julian-calendar day number at noon (integer arithmetic of the classic
// formula); this calendar runs 13 days behind it and starts at midnight.
double julian_calendar_number(int d, int m, int y) {
  long jdn = 367L * y - (7L * (y + 5001 + (m - 9) / 7)) / 4 + (275L * m) / 9 + d + 1729777;
  return double(jdn) - 13.5;
}

std::string date_text(int d, int m, int y) {
  return std::to_string(d) + "." + std::to_string(m) + "." + std::to_string(y);
}

TEST(JuldCommand, KnownDatesAndDayNumbers) {
  struct Case {
    Values in, out;
  } cases[] = {
      {{1, 1, 2000, 0}, {1, 1, 2000, 2451544.5f}},
      {{20, 12, 2026, 0}, {20, 12, 2026, 2461394.5f}},
      {{31, 3, 1900, 0}, {31, 3, 1900, 2415109.5f}},
      {{29, 2, 1900, 0}, {29, 2, 1900, 2415078.5f}},  // a leap day every fourth year
      {{31, 5, 2000, 0}, {31, 5, 2000, 2451695.5f}},
      {{29, 2, 2000, 0}, {29, 2, 2000, 2451603.5f}},
      {{1.25f, 1, 2000, 0}, {1.25f, 1, 2000, 2451544.75f}},  // a fraction of the day is kept
      // The leap check rounds the year; the days count its fraction too.
      {{29, 2, 2000.4f, 0}, {29, 2, 2000.4f, 2451749.5f}},
      {{0, 0, 0, 2451544.5f}, {1, 1, 2000, 2451544.5f}},
      {{0, 0, 0, 2451544.75f}, {1.25f, 1, 2000, 2451544.75f}},
      {{0, 0, 0, 2451545}, {1.5f, 1, 2000, 2451545}},  // noon
      {{0, 0, 0, 2415109.5f}, {31, 3, 1900, 2415109.5f}},
      {{0, 0, 0, 2461394.5f}, {20, 12, 2026, 2461394.5f}},
  };
  for (const Case& c : cases) {
    Juld t;
    Values got = t.run(c.in);
    EXPECT_FALSE(t.b.failed()) << c.in.d << " " << c.in.m << " " << c.in.y << " " << c.in.j;
    EXPECT_EQ(got, c.out) << c.in.d << " " << c.in.m << " " << c.in.y << " " << c.in.j << " gave " << got.d
                          << " " << got.m << " " << got.y << " " << got.j;
  }
}

TEST(JuldCommand, DatesThatDoNotExistChangeNothing) {
  const Values bad[] = {
      {29, 2, 1901, 0},    {30, 2, 2000, 0}, {31, 4, 2000, 0},     {31, 6, 2000, 0}, {31, 9, 2000, 0},
      {31, 11, 2000, 0},   {31, 2, 2000, 0}, {29.5f, 2, 2000, 0},  {1, 1, 3001, 0},  {1, 1, 0, 0},
      {0, 1, 2000, 0},     {32, 1, 2000, 0}, {1, 0, 2000, 0},      {1, 13, 2000, 0}, {0.9f, 1, 2000, 0},
      {1, 12.5f, 2000, 0}, {3, 4, 2000, -5}, {3, 4, 2000, -0.25f},
  };
  for (const Values& in : bad) {
    Juld t;
    Values got = t.run(in);
    EXPECT_EQ(t.b.error(), 25) << in.d << " " << in.m << " " << in.y << " " << in.j;
    EXPECT_EQ(t.b.column(), 5);
    EXPECT_EQ(got, in);
  }
}

TEST(JuldCommand, LayoutErrors) {
  struct Case {
    const char* line;
    int error, column;
  } cases[] = {
      {"juld D,M,Y", 11, 10}, {"juld D,M,Y,J ", 11, 13}, {"juld D,M,Y,JK", 11, 13}, {"juld", 11, 4},
      {"juld d,m,y,j", 3, 6}, {"juld D,M,Y,j", 3, 12},   {"juld D,M,7,J", 3, 10},   {"juld D,m,Y,J", 3, 8},
  };
  for (const Case& c : cases) {
    Juld t;
    Values got = t.run({1, 1, 2000, 0}, c.line);
    EXPECT_EQ(t.b.error(), c.error) << c.line;
    EXPECT_EQ(t.b.column(), c.column) << c.line;
    EXPECT_EQ(got, (Values{1, 1, 2000, 0})) << c.line;
  }
}

TEST(JuldCommand, AnyLettersInAnyOrderAndAnySeparators) {
  Juld t;
  auto& v = t.b.cx.mem.var;
  v[L('A')] = 20, v[L('B')] = 12, v[L('C')] = 2026, v[L('Q')] = 0;
  t.b.run("juld A;B C/Q");
  EXPECT_FALSE(t.b.failed());
  EXPECT_EQ(v[L('Q')], 2461394.5f);
  v[L('A')] = v[L('B')] = v[L('C')] = 0;
  v[L('Q')] += 9850;  // days from 20 December 2026 on
  t.b.run("juld A,B,C,Q");
  EXPECT_EQ(v[L('A')], 8);
  EXPECT_EQ(v[L('B')], 12);
  EXPECT_EQ(v[L('C')], 2053);
}

// Within its range the day number is the astronomical Julian Day, both ways.
TEST(JuldCommand, EveryGregorianDateFrom1900To2100) {
  Juld t;
  int checked = 0;
  for (chr::sys_days day = chr::sys_days(chr::year{1900} / 3 / 1);
       day <= chr::sys_days(chr::year{2100} / 2 / 28); day += chr::days{1}) {
    const chr::year_month_day ymd{day};
    const int d = int(unsigned(ymd.day())), m = int(unsigned(ymd.month())), y = int(ymd.year());
    const float jd = float(gregorian_jd(d, m, y));
    Values got = t.run({float(d), float(m), float(y), 0});
    ASSERT_EQ(got.j, jd) << date_text(d, m, y);
    got = t.run({0, 0, 0, jd});
    ASSERT_EQ(got, (Values{float(d), float(m), float(y), jd})) << date_text(d, m, y);
    ++checked;
  }
  EXPECT_EQ(checked, 73049);
}

// Outside that range the calendar keeps one leap day every fourth year: the
// Julian calendar, 13 days behind it. Whole dates of years 1 to 3000 come
// back as they were.
TEST(JuldCommand, YearsOneTo3000FollowTheFourYearRule) {
  static const int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  Juld t;
  for (int y = 1; y <= 3000; y += 7) {
    for (int m = 1; m <= 12; ++m) {
      const int last = m == 2 && y % 4 != 0 ? 28 : kMonthDays[m - 1];
      for (int d : {1, 13, last}) {
        const float expected = float(julian_calendar_number(d, m, y));
        Values got = t.run({float(d), float(m), float(y), 0});
        ASSERT_EQ(got.j, expected) << date_text(d, m, y);
        got = t.run({0, 0, 0, expected});
        ASSERT_EQ(got, (Values{float(d), float(m), float(y), expected})) << date_text(d, m, y);
      }
    }
  }
  // The ends of the range and leap days the Gregorian calendar does not have.
  for (auto [d, m, y] : {std::array{1, 1, 1}, {31, 12, 3000}, {29, 2, 1700}, {29, 2, 2100}, {29, 2, 2900}}) {
    Values got = t.run({float(d), float(m), float(y), 0});
    EXPECT_FALSE(t.b.failed()) << date_text(d, m, y);
    EXPECT_EQ(got.j, float(julian_calendar_number(d, m, y))) << date_text(d, m, y);
  }
}

// However large the day number, the date repeats every 1461 days four years
// on: the month and day of a huge number are those of a small one.
TEST(JuldCommand, HugeDayNumbersGiveADate) {
  Juld t;
  const Values base = t.run({0, 0, 0, 1461});
  const float huge = std::ldexp(1461.0f, 60);  // 2^60 four-year cycles later
  const Values big = t.run({0, 0, 0, huge});
  EXPECT_FALSE(t.b.failed());
  EXPECT_EQ(big.d, base.d);
  EXPECT_EQ(big.m, base.m);
  EXPECT_EQ(big.y, float(std::ldexp(4.0, 60) + double(base.y) - 4));
  EXPECT_EQ(big.j, huge);
  const Values largest = t.run({0, 0, 0, FLT_MAX});
  EXPECT_FALSE(t.b.failed());
  EXPECT_GE(largest.m, 1);
  EXPECT_LE(largest.m, 12);
  EXPECT_GE(largest.d, 1);
  EXPECT_LE(largest.d, 32);
}

}  // namespace
}  // namespace torva
