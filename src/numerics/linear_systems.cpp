// lira, dtrm and poli: the arrays as matrices and coefficient vectors; and
// the elimination routine that lira shares with the least-squares fits.
#include "numerics/linear_systems.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "core/context.h"
#include "lang/error_report.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "numerics/numeric_commands.h"
#include "numerics/work_storage.h"
#include "pc/fault.h"

namespace torva {

int solve_augmented_system(AugmentedSystem& s, std::vector<float>& x) {
  const int m = s.m;
  auto row = [&s](int r) { return &s.at(r, 0); };
  for (int i = 0; i <= m; ++i) {
    int j = i;
    while (row(j)[i] == 0)
      if (++j > m) return kSingular;
    double* ri = row(i);
    if (j != i) {
      double* rj = row(j);
      for (int l = i; l <= m + 1; ++l) std::swap(ri[l], rj[l]);
    }
    // The diagonal is divided last, so it ends as 1.
    for (int l = m + 1; l >= i; --l) ri[l] /= ri[i];
    // Every coefficient the back substitution reads passes through here
    // once; one that overflowed must not turn into a finite wrong answer.
    for (int l = i; l <= m + 1; ++l)
      if (!std::isfinite(ri[l])) raise_fault(fault::kOverflow);
    // Rows i+1..j already hold 0 in column i: row j received the old row i.
    for (int k = j + 1; k <= m; ++k) {
      double* rk = row(k);
      const double f = rk[i];
      for (int l = i + 1; l <= m + 1; ++l) rk[l] -= f * ri[l];
    }
  }
  x.assign(size_t(m + 1), 0.0f);
  for (int r = m; r >= 0; --r) {
    x[size_t(r)] = single(row(r)[m + 1]);
    const double xr = x[size_t(r)];
    for (int k = r - 1; k >= 0; --k) row(k)[m + 1] -= xr * row(k)[r];
  }
  return kSolved;
}

void cmd_lira(Context& cx) {
  LetterList l;
  if (!read_letter_layout(cx, 8, 4, l)) return;
  const int xm = array_1d_member(cx, l.letter[0], 6);
  if (xm == 0) return;
  const int am = array_2d_member(cx, l.letter[1], 8);
  if (am == 0) return;
  ArrayGroup1D& a1 = cx.mem.a1;
  ArrayGroup2D& a2 = cx.mem.a2;
  const int n = a1.length;
  if (a2.rows < n || a2.cols < n + 1) {
    raise_error(cx, err::array_too_small, 8);
    return;
  }
  if (!work_storage_fits(cx, double(n) * (8.0 * n + 16))) return;

  AugmentedSystem s(n - 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= n; ++j) s.at(i, j) = a2.at(am, i + 1, j + 1);
  std::vector<float> x;
  if (solve_augmented_system(s, x) == kSingular) {
    raise_error(cx, err::no_solution, 8);
    return;
  }
  for (int i = 0; i < n; ++i) a1.at(xm, i + 1) = x[size_t(i)];
}

namespace {

// Determinant of an order x order matrix (row-major, overwritten) by
// elimination with partial pivoting, every value kept in single precision.
float determinant(std::vector<float>& w, int order) {
  auto at = [&w, order](int r, int c) -> float& { return w[size_t(r - 1) * order + (c - 1)]; };
  float det = 1;
  for (int p = 1; p <= order; ++p) {
    // The first of the largest entries: ties keep the upper row.
    int d = p;
    float h = 0, largest = 0;
    for (int r = p; r <= order; ++r)
      if (std::fabs(at(r, p)) > largest) {
        largest = std::fabs(at(r, p));
        h = at(r, p);
        d = r;
      }
    if (h == 0) return 0;
    if (d != p) {
      det = -det;
      for (int v = p; v <= order; ++v) std::swap(at(d, v), at(p, v));
    }
    for (int r = p + 1; r <= order; ++r) {
      const float q = single(double(at(r, p)) / h);
      for (int v = p + 1; v <= order; ++v) at(r, v) = single(double(at(r, v)) - double(at(p, v)) * q);
    }
    det = single(double(at(p, p)) * det);
  }
  return det;
}

}  // namespace

void cmd_dtrm(Context& cx) {
  LetterList l;
  if (!read_letter_layout(cx, 10, 4, l)) return;
  const int am = array_2d_member(cx, l.letter[0], 6);
  if (am == 0) return;
  ArrayGroup2D& a2 = cx.mem.a2;
  const float n = cx.mem.var[size_t(l.letter[1])];
  if (!(n <= float(a2.rows) && n <= float(a2.cols) && n >= 2)) {
    raise_error(cx, err::array_too_small, 8);
    return;
  }
  if (!work_storage_fits(cx, double(n) * n * 8)) return;

  const int order = int(n);  // a fractional order acts as its integer part
  std::vector<float> w(size_t(order) * order);
  for (int r = 1; r <= order; ++r)
    for (int c = 1; c <= order; ++c) w[size_t(r - 1) * order + (c - 1)] = a2.at(am, r, c);
  cx.mem.var[size_t(l.letter[2])] = determinant(w, order);
}

void cmd_poli(Context& cx) {
  LetterList l;
  if (!read_letter_layout(cx, 12, 4, l)) return;
  const float t = cx.mem.var[size_t(l.letter[0])];
  const int pm = array_1d_member(cx, l.letter[1], 8);
  if (pm == 0) return;
  ArrayGroup1D& a1 = cx.mem.a1;
  const int64_t k = round_even(cx.mem.var[size_t(l.letter[2])]);
  if (!(k >= 1 && k < a1.length)) {
    raise_error(cx, err::bad_value, 10);
    return;
  }
  // Horner's scheme from the highest coefficient P(K+1) down to P(1).
  float s = a1.at(pm, int(k) + 1);
  for (int j = int(k); j >= 1; --j) s = single(double(s) * t + a1.at(pm, j));
  cx.mem.var[size_t(l.letter[3])] = s;
}

}  // namespace torva
