// apro and reak driven line by line: fits against exact data and against a
// double-precision model of the least-squares problem, each check with its
// number and column, and the faults of impossible arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fault_of.h"
#include "lang/memory.h"
#include "numeric_fixture.h"
#include "numeric_models.h"

namespace torva {
namespace {

using test::fault_of;
using test::NumericBench;

// X and Y are filled one-based from the vectors, and P is declared with them at the same length as
// a place for the coefficients. y must hold at least as many values as x, since the loop runs to
// the size of x.
void set_points(NumericBench& b, const std::vector<float>& x, const std::vector<float>& y) {
  b.declare("size [" + std::to_string(x.size()) + "] X,Y,P");
  for (size_t i = 0; i < x.size(); ++i) {
    b.at('X', int(i + 1)) = x[i];
    b.at('Y', int(i + 1)) = y[i];
  }
}

// ---- apro ----

TEST(Apro, RecoversTheCoefficientsOfExactData) {
  NumericBench b;
  std::vector<float> x, y;
  for (int i = 1; i <= 10; ++i) {
    x.push_back(float(i));
    // The points lie on y = 2 * x^1.5 * e^(-0.1x), so A is the factor, B the exponent and D the
    // rate of decay, which comes back as +0.1: the minus sign belongs to the model and not to D.
    y.push_back(float(2 * std::pow(i, 1.5) * std::exp(-0.1 * i)));
  }
  set_points(b, x, y);
  b.run("apro X;Y;A;B;D;R;E");
  ASSERT_FALSE(b.failed()) << b.error();
  EXPECT_NEAR(b.var('A'), 2, 1e-3);
  EXPECT_NEAR(b.var('B'), 1.5, 1e-3);
  EXPECT_NEAR(b.var('D'), 0.1, 1e-4);
  EXPECT_NEAR(b.var('R'), 1, 1e-5);
  EXPECT_NEAR(b.var('E'), 0, 1e-4);
  // Compared exactly and not within a tolerance, because the fit may not write its logarithms or
  // any other scratch value into the point arrays.
  EXPECT_EQ(b.elements('X'), x);
  EXPECT_EQ(b.elements('Y'), y);
}

// Scattered points: the figures agree with the same least-squares problem
// set up and solved in long double.
TEST(Apro, AgreesWithADoublePrecisionModel) {
  const std::vector<float> x = {0.5f, 1, 1.5f, 2, 3, 4, 5.5f, 7};
  const std::vector<float> y = {1.1f, 2.3f, 2.9f, 3.8f, 4.1f, 4.6f, 4.2f, 3.9f};
  NumericBench b;
  set_points(b, x, y);
  b.run("apro X;Y;A;B;D;R;E");
  ASSERT_FALSE(b.failed()) << b.error();
  const test::PowerExpFit m = test::model_power_exp_fit(x, y);
  // The tolerance of A is scaled by the model's own value, while the exponents, R and E are held
  // to absolute bounds.
  EXPECT_NEAR(b.var('A'), m.a, 1e-4 * m.a);
  EXPECT_NEAR(b.var('B'), m.b, 1e-4);
  EXPECT_NEAR(b.var('D'), m.d, 1e-4);
  EXPECT_NEAR(b.var('R'), m.quality.r, 1e-5);
  EXPECT_NEAR(b.var('E'), m.quality.e, 1e-5);
}

TEST(Apro, ZerosInTheDataKeepTheLogarithmsFinite) {
  NumericBench b;
  // The first y is 0, whose logarithm would be minus infinity. The test asks just for a finite A
  // and R, without fixing what a zero point contributes to the fit.
  set_points(b, {1, 2, 3, 4}, {0, 1.5f, 2.5f, 3});
  b.run("apro X;Y;A;B;D;R;E");
  EXPECT_FALSE(b.failed()) << b.error();
  EXPECT_TRUE(std::isfinite(b.var('A')) && std::isfinite(b.var('R')));
}

// Columns count from 1 over the whole line. In "apro X;Y;A;B;D;R;E" X stands at 6, Y at 8 and D at
// 14, so a small d gives error 3 at 14. An undeclared Q and the two-dimensional M are refused
// alike, with error 15 at their own letter.
TEST(Apro, RefusesInOrderAndChangesNothing) {
  struct Case {
    const char* line;
    int error, column;
  } cases[] = {{"apro X;Y;A;B;D;R;E;", 11, 19}, {"apro X;Y;A;B;D;R", 11, 16},  {"apro X;Y;A;B;d;R;E", 3, 14},
               {"apro Q;Y;A;B;D;R;E", 15, 6},   {"apro X;Q;A;B;D;R;E", 15, 8}, {"apro X;M;A;B;D;R;E", 15, 8}};
  for (const Case& c : cases) {
    NumericBench b;
    set_points(b, {1, 2, 3}, {2, 4, 6});
    b.declare("size [2,2] M");
    // The sevens are markers: a refused line that had already stored one of its five results would
    // show here.
    for (char v : {'A', 'B', 'D', 'R', 'E'}) b.var(v) = 7;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    for (char v : {'A', 'B', 'D', 'R', 'E'}) EXPECT_EQ(b.var(v), 7) << c.line << " " << v;
  }
}

// Every x is 0: the column of x in the normal equations is empty.
TEST(Apro, AFitWithoutAPivotIsErrorTwenty) {
  NumericBench b;
  set_points(b, {0, 0, 0}, {1, 2, 3});
  // A is given a known value so that the last check can tell a refusal from a fit that stored
  // something before it failed.
  b.var('A') = 7;
  b.run("apro X;Y;A;B;D;R;E");
  EXPECT_EQ(b.error(), 20);
  EXPECT_EQ(b.column(), 5);
  EXPECT_EQ(b.var('A'), 7);
}

// Unlike the refusals above, these cases leave run as a fault, so fault_of is needed to get the
// number. In the second case 0 is raised to a negative power, which is a division by zero; equal y
// values end in the same fault, 11.
TEST(Apro, ImpossibleArithmeticIsAFaultAndStoresNothing) {
  struct Case {
    const char* what;
    std::vector<float> x, y;
    int fault;
  } cases[] = {
      {"negative x with a fractional exponent", {-1, 1, 2, 3}, {1, 2, 3, 4}, 5},
      {"zero x with a negative exponent", {0, 1, 2, 4}, {1e6f, 1, 0.5f, 0.25f}, 11},
      {"all y equal", {1, 2, 3, 4}, {5, 5, 5, 5}, 11},
  };
  for (const Case& c : cases) {
    NumericBench b;
    set_points(b, c.x, c.y);
    for (char v : {'A', 'B', 'D', 'R', 'E'}) b.var(v) = 7;
    EXPECT_EQ(fault_of([&] { b.run("apro X;Y;A;B;D;R;E"); }), c.fault) << c.what;
    for (char v : {'A', 'B', 'D', 'R', 'E'}) EXPECT_EQ(b.var(v), 7) << c.what;
  }
}

// ---- reak ----

TEST(Reak, FitsPolynomials) {
  struct Case {
    const char* what;
    std::vector<float> x, y;
    float degree;
    // Shorter than x when the degree is below n - 1. For degree 2 on five points it lists three
    // coefficients, the constant first: at x = 2 the polynomial 1 + 2x + 3x^2 gives 1 + 4 + 12 =
    // 17.
    std::vector<float> p;  // leading coefficients expected
  } cases[] = {
      {"points on 1 + 2x + 3x^2", {1, 2, 3, 4, 5}, {6, 17, 34, 57, 86}, 2, {1, 2, 3}},
      {"m = n - 1 interpolates", {0, 1, 2}, {1, 3, 7}, 2, {1, 1, 1}},
      {"a straight line", {-2, -1, 0, 1, 2, 3}, {-1, 1, 3, 5, 7, 9}, 1, {3, 2}},
      {"degree 1.5 rounds to 2", {1, 2, 3, 4, 5}, {6, 17, 34, 57, 86}, 1.5f, {1, 2, 3}},
      {"degree 2.5 rounds to 2", {1, 2, 3, 4, 5}, {6, 17, 34, 57, 86}, 2.5f, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    NumericBench b;
    set_points(b, c.x, c.y);
    // The degree reaches reak through the variable M as a float, and halves round to the even
    // neighbour: 1.5 and 2.5 both become 2.
    b.var('M') = c.degree;
    b.run("reak X;Y;P;M;R;E");
    ASSERT_FALSE(b.failed()) << c.what << ": " << b.error();
    for (size_t k = 0; k < c.p.size(); ++k)
      EXPECT_NEAR(b.at('P', int(k + 1)), c.p[k], 2e-3) << c.what << " P" << k + 1;
    // Elements past the last coefficient still hold the zero they were declared with; reak does
    // not write there.
    for (size_t k = c.p.size(); k < c.x.size(); ++k) EXPECT_EQ(b.at('P', int(k + 1)), 0) << c.what;
    EXPECT_NEAR(b.var('R'), 1, 1e-5) << c.what;
    EXPECT_NEAR(b.var('E'), 0, 1e-4) << c.what;
    EXPECT_EQ(b.elements('X'), c.x) << c.what;
  }
}

TEST(Reak, AgreesWithADoublePrecisionModel) {
  const std::vector<float> x = {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4};
  const std::vector<float> y = {1.2f, 0.7f, 0.9f, 1.6f, 2.4f, 3.9f, 5.1f, 7.2f, 9.0f};
  for (int m : {1, 2, 3}) {
    NumericBench b;
    set_points(b, x, y);
    b.var('M') = float(m);
    b.run("reak X;Y;P;M;R;E");
    ASSERT_FALSE(b.failed()) << b.error();
    const test::PolynomialFit fit = test::model_polynomial_fit(x, y, m);
    // Coefficient k belongs to x^k and sits in P[k + 1], so degree m fills m + 1 elements.
    for (int k = 0; k <= m; ++k) EXPECT_NEAR(b.at('P', k + 1), fit.c[size_t(k)], 1e-4) << m << " " << k;
    EXPECT_NEAR(b.var('R'), fit.quality.r, 1e-5) << m;
    EXPECT_NEAR(b.var('E'), fit.quality.e, 1e-5) << m;
  }
}

// The points are copied first, so the coefficients may go into X itself.
TEST(Reak, TheCoefficientArrayMayBeAPointArray) {
  NumericBench b;
  // The points lie on y = 3 + 2x. Degree 1 yields two coefficients, so X[1] and X[2] are replaced
  // by 3 and 2 while X[3] and X[4] keep their old abscissas.
  set_points(b, {1, 2, 3, 4}, {5, 7, 9, 11});
  b.var('M') = 1;
  b.run("reak X;Y;X;M;R;E");
  ASSERT_FALSE(b.failed()) << b.error();
  EXPECT_NEAR(b.at('X', 1), 3, 1e-4);
  EXPECT_NEAR(b.at('X', 2), 2, 1e-4);
  EXPECT_EQ(b.at('X', 3), 3);
  EXPECT_EQ(b.at('X', 4), 4);
  EXPECT_NEAR(b.var('R'), 1, 1e-6);
}

// With four points the rounded degree must lie in 1 to 3. Hence 0.5 is refused, since it rounds to
// the even 0, and so is 3.5, which rounds to 4; both give error 13 at column 12, where M stands.
TEST(Reak, RefusesInOrderAndChangesNothing) {
  struct Case {
    const char* line;
    float degree;
    int error, column;
  } cases[] = {
      {"reak X;Y;P;M;R;E;", 2, 11, 17}, {"reak X;Y;P;M;R", 2, 11, 14},     {"reak X;Y;P;M;r;E", 2, 3, 14},
      {"reak Q;Y;P;M;R;E", 2, 15, 6},   {"reak X;Q;P;M;R;E", 2, 15, 8},    {"reak X;Y;Q;M;R;E", 2, 15, 10},
      {"reak X;Y;P;M;R;E", 4, 13, 12},  {"reak X;Y;P;M;R;E", 0, 13, 12},   {"reak X;Y;P;M;R;E", 0.5f, 13, 12},
      {"reak X;Y;P;M;R;E", -1, 13, 12}, {"reak X;Y;P;M;R;E", 3.5f, 13, 12}};
  for (const Case& c : cases) {
    NumericBench b;
    set_points(b, {1, 2, 3, 4}, {1, 4, 9, 16});
    b.fill('P', {8, 8, 8, 8});
    b.var('M') = c.degree;
    b.var('R') = b.var('E') = 7;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line << " " << c.degree;
    EXPECT_EQ(b.column(), c.column) << c.line << " " << c.degree;
    EXPECT_EQ(b.elements('P'), (std::vector<float>{8, 8, 8, 8})) << c.line;
    EXPECT_EQ(b.var('R'), 7) << c.line;
  }
}

TEST(Reak, EqualAbscissasAreErrorTwenty) {
  NumericBench b;
  // With x = 1 throughout, the column of x equals the column of ones, so no single straight line
  // is determined and the elimination finds no pivot.
  set_points(b, {1, 1, 1, 1}, {1, 2, 3, 4});
  b.fill('P', {8, 8, 8, 8});
  b.var('M') = 1;
  b.run("reak X;Y;P;M;R;E");
  EXPECT_EQ(b.error(), 20);
  EXPECT_EQ(b.column(), 5);
  EXPECT_EQ(b.elements('P'), (std::vector<float>{8, 8, 8, 8}));
}

// ---- both ----

TEST(LeastSquares, RefuseAWorkStorageThePoolCannotHold) {
  // Both flags must end up true, or the chosen sizes would have tried one side of the limit alone.
  bool fitted = false, refused = false;
  for (int n : {100, 4000, 8000, 9000, 12000}) {
    NumericBench b;
    b.cx.sh.memory_budget = 2000000;
    b.declare("size [1000,1000] M");
    b.declare("size [" + std::to_string(n) + "] X,Y,P");
    for (int i = 1; i <= n; ++i) {
      b.at('X', i) = float(i);
      b.at('Y', i) = float(2 * i + 1 + (i % 3));
    }
    // Measured after the arrays are declared and before either command runs. The expectation for
    // reak therefore also relies on apro having given its work storage back.
    const double free = double(free_memory(b.cx));
    b.var('K') = 1;
    for (const char* line : {"apro X;Y;A;B;D;R;E", "reak X;Y;P;K;R;E"}) {
      // Work storage in bytes: 8 for a point, and 4 more for reak at degree 1. For n = 4000 that
      // is 32000 and 32004. The line is expected to run if at least 65000 bytes would still be
      // free beyond this, and to give error 21 at column 1 otherwise.
      const double need = std::string(line).starts_with("apro") ? 8.0 * n : 8.0 * n + 4;
      b.run(line);
      if (need + 65000 <= free) {
        EXPECT_FALSE(b.failed()) << line << " " << n << ": " << b.error();
        fitted = true;
      } else {
        EXPECT_EQ(b.error(), 21) << line << " " << n;
        EXPECT_EQ(b.column(), 1);
        refused = true;
      }
    }
  }
  EXPECT_TRUE(fitted && refused);
}

// Sums past single precision in apro, power sums past double in reak.
TEST(LeastSquares, OverflowIsAFaultNeverAnInfinity) {
  NumericBench b;
  // 3e38 is just under the largest float, about 3.4e38, so sums of its products leave single
  // precision at once. Degree 5 on six points is the highest allowed, and its power sums reach
  // x^10, about 6e384, beyond the double limit of about 1.8e308.
  set_points(b, {1, 2, 3, 4, 5, 3e38f}, {1, 2, 3, 4, 5, 6});
  b.var('M') = 5;
  b.var('R') = 7;
  b.var('A') = 7;
  b.fill('P', {8, 8, 8, 8, 8, 8});
  EXPECT_EQ(fault_of([&] { b.run("apro X;Y;A;B;D;R;E"); }), 6);
  EXPECT_EQ(fault_of([&] { b.run("reak X;Y;P;M;R;E"); }), 6);
  EXPECT_EQ(b.var('R'), 7);
  EXPECT_EQ(b.var('A'), 7);
  EXPECT_EQ(b.elements('P'), std::vector<float>(6, 8.0f));
}

}  // namespace
}  // namespace torva
