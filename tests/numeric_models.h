// Independent models of the least-squares fits, in long double with a
// solver of their own, to check the commands' figures against.
#pragma once
#include <cmath>
#include <utility>
#include <vector>

namespace torva::test {

// Solves a small dense system (n rows of n + 1 entries) by elimination with
// partial pivoting.
inline std::vector<double> model_solve(std::vector<std::vector<long double>> a) {
  const size_t n = a.size();
  for (size_t c = 0; c < n; ++c) {
    size_t p = c;
    for (size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    std::swap(a[c], a[p]);
    for (size_t r = c + 1; r < n; ++r) {
      long double f = a[r][c] / a[c][c];
      for (size_t k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
    }
  }
  std::vector<long double> x(n);
  for (size_t r = n; r-- > 0;) {
    long double s = a[r][n];
    for (size_t k = r + 1; k < n; ++k) s -= a[r][k] * x[k];
    x[r] = s / a[r][r];
  }
  return std::vector<double>(x.begin(), x.end());
}

struct ModelQuality {
  double r, e;  // correlation of data and fit, relative root-mean-square error
};
inline ModelQuality model_quality(const std::vector<float>& y, const std::vector<double>& f) {
  long double n = y.size(), q = 0, sy = 0, sf = 0, syf = 0, syy = 0, sff = 0;
  for (size_t i = 0; i < y.size(); ++i) {
    q += (y[i] - f[i]) * (y[i] - f[i]);
    sy += y[i];
    sf += f[i];
    syf += y[i] * f[i];
    syy += (long double)y[i] * y[i];
    sff += f[i] * f[i];
  }
  return {double((n * syf - sf * sy) / std::sqrt((n * sff - sf * sf) * (n * syy - sy * sy))),
          double(std::sqrt(q / syy))};
}

// y = A x^B e^(-D x) through ln y = ln A + B ln x - D x, the logarithms of
// |value| + 1e-6.
struct PowerExpFit {
  double a, b, d;
  ModelQuality quality;
};
inline PowerExpFit model_power_exp_fit(const std::vector<float>& x, const std::vector<float>& y) {
  long double s[9] = {};
  const long double tiny = 1e-6f;
  for (size_t i = 0; i < x.size(); ++i) {
    long double lx = std::log(std::fabs((long double)x[i]) + tiny);
    long double ly = std::log(std::fabs((long double)y[i]) + tiny);
    s[1] += lx, s[2] += ly, s[3] += lx * lx, s[4] += lx * ly;
    s[5] += x[i] * lx, s[6] += x[i] * ly, s[7] += x[i], s[8] += (long double)x[i] * x[i];
  }
  const long double n = x.size();
  std::vector<double> u =
      model_solve({{s[1], n, -s[7], s[2]}, {s[3], s[1], -s[5], s[4]}, {s[5], s[7], -s[8], s[6]}});
  PowerExpFit fit{std::exp(u[1]), u[0], u[2], {}};
  std::vector<double> f;
  for (float xi : x) f.push_back(std::pow(double(xi), fit.b) * std::exp(-fit.d * xi) * fit.a);
  fit.quality = model_quality(y, f);
  return fit;
}

// The least-squares polynomial of degree m; c[k] is the coefficient of x^k.
struct PolynomialFit {
  std::vector<double> c;
  ModelQuality quality;
};
inline PolynomialFit model_polynomial_fit(const std::vector<float>& x, const std::vector<float>& y, int m) {
  const size_t w = size_t(m) + 1;
  std::vector<std::vector<long double>> a(w, std::vector<long double>(w + 1, 0));
  for (size_t i = 0; i < x.size(); ++i)
    for (size_t r = 0; r < w; ++r) {
      for (size_t j = 0; j < w; ++j) a[r][j] += std::pow((long double)x[i], (long double)(r + j));
      a[r][w] += y[i] * std::pow((long double)x[i], (long double)r);
    }
  PolynomialFit fit{model_solve(a), {}};
  std::vector<double> f;
  for (float xi : x) {
    double v = 0;
    for (size_t k = w; k-- > 0;) v = v * xi + fit.c[k];
    f.push_back(v);
  }
  fit.quality = model_quality(y, f);
  return fit;
}

}  // namespace torva::test
