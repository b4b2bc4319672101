// apro and reak: least-squares fits of measured points (X[i], Y[i]) through
// normal equations solved by solve_augmented_system, each judged by the
// correlation of data and fit and by the relative root-mean-square error.
#include <cmath>
#include <vector>

#include "core/context.h"
#include "lang/error_report.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "numerics/linear_systems.h"
#include "numerics/numeric_commands.h"
#include "numerics/work_storage.h"
#include "pc/fault.h"

namespace torva {

namespace {

// The points copied out of the program's arrays, so that a result array
// that is also a point array cannot change the fit; indices 1..n.
struct Points {
  Points(ArrayGroup1D& a, int xm, int ym) : n(a.length), x(size_t(n) + 1), y(size_t(n) + 1) {
    for (int i = 1; i <= n; ++i) {
      x[size_t(i)] = a.at(xm, i);
      y[size_t(i)] = a.at(ym, i);
    }
  }
  int n;
  std::vector<float> x, y;
};

// A single-precision running sum: each addition rounds once.
void add(float& sum, double term) { sum = single(double(sum) + term); }

struct Quality {
  float r = 0, e = 0;
};

// Pearson's correlation between data and fitted values, and sqrt(Q / Syy);
// the sums in single precision, in point order.
Quality fit_quality(const Points& pt, const std::vector<float>& f) {
  float q = 0, sy = 0, sf = 0, syf = 0, syy = 0, sff = 0;
  for (int i = 1; i <= pt.n; ++i) {
    const double y = pt.y[size_t(i)], fi = f[size_t(i)];
    add(q, (y - fi) * (y - fi));
    add(sy, y);
    add(sf, fi);
    add(syf, y * fi);
    add(syy, y * y);
    add(sff, fi * fi);
  }
  const double n = pt.n;
  const double spread = (n * sff - double(sf) * sf) * (n * syy - double(sy) * sy);
  if (spread < 0) raise_fault(fault::kIllegalCall);  // root of a negative value
  const double root = std::sqrt(spread);
  if (root == 0 || syy == 0) raise_fault(fault::kDivisionByZero);
  Quality out;
  out.r = single((n * syf - double(sf) * sy) / root);
  out.e = single(std::sqrt(double(q) / syy));
  return out;
}

}  // namespace

void cmd_apro(Context& cx) {
  LetterList l;
  if (!read_letter_layout(cx, 18, 4, l)) return;
  const int xm = array_1d_member(cx, l.letter[0], 6);
  if (xm == 0) return;
  const int ym = array_1d_member(cx, l.letter[1], 8);
  if (ym == 0) return;
  if (!work_storage_fits(cx, 8.0 * cx.mem.a1.length)) return;
  const Points pt(cx.mem.a1, xm, ym);

  // ln y = ln A + B ln x - D x, the logarithms kept off zero by a millionth.
  const float tiny = 1e-6f;
  float s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0, s8 = 0;
  for (int i = 1; i <= pt.n; ++i) {
    const double x = pt.x[size_t(i)];
    const double lx = single(std::log(double(single(std::fabs(x) + tiny))));
    const double ly = single(std::log(double(single(std::fabs(double(pt.y[size_t(i)])) + tiny))));
    add(s1, lx);
    add(s2, ly);
    add(s3, lx * lx);
    add(s4, lx * ly);
    add(s5, x * lx);
    add(s6, x * ly);
    add(s7, x);
    add(s8, x * x);
  }
  AugmentedSystem s(2);
  const double rows[3][4] = {
      {s1, double(pt.n), -double(s7), s2}, {s3, s1, -double(s5), s4}, {s5, s7, -double(s8), s6}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) s.at(r, c) = rows[r][c];
  std::vector<float> u;
  if (solve_augmented_system(s, u) == kSingular) {
    raise_error(cx, err::no_fit, 5);
    return;
  }
  const float a = single(std::exp(double(u[1])));
  const float b = u[0], d = u[2];

  std::vector<float> f(size_t(pt.n) + 1);
  for (int i = 1; i <= pt.n; ++i) {
    const double x = pt.x[size_t(i)];
    if (x < 0 && b != std::trunc(b)) raise_fault(fault::kIllegalCall);
    if (x == 0 && b < 0) raise_fault(fault::kDivisionByZero);
    f[size_t(i)] = single(std::pow(x, double(b)) * std::exp(-double(d) * x) * a);
  }
  const Quality fit = fit_quality(pt, f);
  float* var = cx.mem.var.data();
  var[l.letter[2]] = a;
  var[l.letter[3]] = b;
  var[l.letter[4]] = d;
  var[l.letter[5]] = fit.r;
  var[l.letter[6]] = fit.e;
}

void cmd_reak(Context& cx) {
  LetterList l;
  if (!read_letter_layout(cx, 16, 4, l)) return;
  const int xm = array_1d_member(cx, l.letter[0], 6);
  if (xm == 0) return;
  const int ym = array_1d_member(cx, l.letter[1], 8);
  if (ym == 0) return;
  const int pm = array_1d_member(cx, l.letter[2], 10);
  if (pm == 0) return;
  ArrayGroup1D& a1 = cx.mem.a1;
  const int64_t degree = round_even(cx.mem.var[size_t(l.letter[3])]);
  if (!(degree >= 1 && degree <= a1.length - 1)) {
    raise_error(cx, err::bad_value, 12);
    return;
  }
  const int m = int(degree);
  if (!work_storage_fits(cx, 8.0 * a1.length + 4.0 * m)) return;
  const Points pt(a1, xm, ym);

  // Power sums in double precision: S(k) = sum x^k, T(k) = sum y x^k.
  std::vector<double> sx(size_t(2 * m + 1), 0.0), ty(size_t(m + 1), 0.0);
  for (int i = 1; i <= pt.n; ++i) {
    const double x = pt.x[size_t(i)], y = pt.y[size_t(i)];
    double power = 1;
    for (int k = 0; k <= 2 * m; ++k) {
      sx[size_t(k)] += power;
      if (k <= m) ty[size_t(k)] += y * power;
      power *= x;
    }
  }
  AugmentedSystem s(m);
  for (int r = 0; r <= m; ++r) {
    for (int j = 0; j <= m; ++j) s.at(r, j) = sx[size_t(r + j)];
    s.at(r, m + 1) = ty[size_t(r)];
  }
  std::vector<float> c;
  if (solve_augmented_system(s, c) == kSingular) {
    raise_error(cx, err::no_fit, 5);
    return;
  }

  std::vector<float> f(size_t(pt.n) + 1);
  for (int i = 1; i <= pt.n; ++i) {
    const double x = pt.x[size_t(i)];
    float v = c[size_t(m)];
    for (int t = m - 1; t >= 0; --t) v = single(x * v + c[size_t(t)]);
    f[size_t(i)] = v;
  }
  const Quality fit = fit_quality(pt, f);
  for (int k = 0; k <= m; ++k) a1.at(pm, k + 1) = c[size_t(k)];
  cx.mem.var[size_t(l.letter[4])] = fit.r;
  cx.mem.var[size_t(l.letter[5])] = fit.e;
}

}  // namespace torva
