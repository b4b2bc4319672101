// juld: a calendar date and its day number, either way. The calendar keeps
// a leap day every fourth year; the 13 days of its offset make the number
// the astronomical Julian Day from 1 March 1900 to 28 February 2100.
#include <cmath>
#include <cstdint>

#include "commands/handlers.h"
#include "core/context.h"
#include "lang/error_report.h"
#include "lang/numbers.h"
#include "lang/operands.h"

namespace torva {

namespace {

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

// floor(306 x / 10), the whole days of x months of 30.6 days; 306 x is
// exact in a double, the quotient is put right where division rounded.
double month_days(double x) {
  const double t = 306 * x;
  double q = std::floor(t / 10);
  if (q * 10 > t) q -= 1;
  else if ((q + 1) * 10 <= t) q += 1;
  return q;
}

// Day number of a date; -1 for a date that does not exist.
double day_number(double d, double m, double y) {
  if (d < 1 || m < 1 || m > 12 || d > 31 || y < 1 || y > 3000) return -1;
  if (d == 31 && (m == 2 || m == 4 || m == 6 || m == 9 || m == 11)) return -1;
  if (m == 2 && (d > 29 || (d == 29 && round_even(y) % 4 != 0))) return -1;
  const double a = m <= 2 ? 1 : 0;  // January and February count with the year before
  return std::floor(365.25 * (y - a)) + month_days(m + 1 + 12 * a) + d + 1720981.5;
}

struct Date {
  double d, m, y;
};

// Date of a day number j > 0; a fraction of the day stays in d.
Date calendar_date(double j) {
  // j + 0.5 split into its whole part z and fraction, exactly for any float.
  const double whole = std::floor(j), part = j - whole;
  const double z = part >= 0.5 ? whole + 1 : whole;
  const double fraction = part >= 0.5 ? part - 0.5 : part + 0.5;
  // Every 1461 days (four years) the date repeats four years on, so the
  // exact integer steps run on the remainder; past 2^53 the year is as near
  // as a double gets, closer than the float it goes into.
  const double rest = std::fmod(z, 1461);
  const double cycles = (z - rest) / 1461;
  const int64_t k = int64_t(rest) + 1537;
  const int64_t dy = floor_div(20 * k - 2442, 7305);  // floor((k - 122.1) / 365.25)
  const int64_t e0 = k - floor_div(1461 * dy, 4);     // day within the year from March
  const int64_t e = floor_div(10 * e0 - 1, 306);      // largest e with e * 30.6 < e0
  int64_t month = e - 1;
  if (month > 12) month -= 12;
  double year = 4 * cycles + double(dy - 4715);
  if (month > 2) year -= 1;
  return {double(e0 - floor_div(306 * e, 10)) + fraction, double(month), year};
}

}  // namespace

void cmd_juld(Context& cx) {
  const size_t len = line_length(cx);
  if (len != 12) {
    raise_error(cx, err::syntax, int(len));
    return;
  }
  LetterList names;
  if (!read_letter_list(cx, 4, names)) return;
  const int dn = names.letter[0], mn = names.letter[1], yn = names.letter[2], jn = names.letter[3];
  double d = cx.mem.var[dn], m = cx.mem.var[mn], y = cx.mem.var[yn];
  const double j0 = cx.mem.var[jn];
  const double j = j0 == 0 ? day_number(d, m, y) : j0;
  if (!(j > 0)) {
    raise_error(cx, err::bad_date, 5);
    return;
  }
  if (j0 > 0) {
    const Date date = calendar_date(j0);
    d = date.d;
    m = date.m;
    y = date.y;
  }
  const float results[4] = {single(d), single(m), single(y), single(j)};
  cx.mem.var[dn] = results[0];
  cx.mem.var[mn] = results[1];
  cx.mem.var[yn] = results[2];
  cx.mem.var[jn] = results[3];
}

}  // namespace torva
