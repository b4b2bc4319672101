// lira, dtrm and poli driven line by line: their checks in order with
// number and column, their results, and what a failure leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fault_of.h"
#include "lang/memory.h"
#include "numeric_fixture.h"
#include "numerics/linear_systems.h"

namespace torva {
namespace {

using test::fault_of;
using test::NumericBench;

// Columns count from 1 over the whole line, command word included: in "lira X;A" the X stands at 6
// and the A at 8.
struct Refusal {
  const char* line;
  int error, column;
};

// All cases run in turn on one bench, so a refused line must also leave the next one able to run.
// The two letters name the arrays to compare afterwards, and result names a variable that must
// keep result_value. A letter of 0 skips its check, and the vector passed with it is then not
// looked at.
void expect_refusals(NumericBench& b, std::initializer_list<Refusal> cases,
                     const std::vector<float>& untouched_1d, const std::vector<float>& untouched_2d,
                     char letter1d, char letter2d, char result = 0, float result_value = 0) {
  for (const Refusal& c : cases) {
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line;
    EXPECT_EQ(b.column(), c.column) << c.line;
    if (letter1d) {
      EXPECT_EQ(b.elements(letter1d), untouched_1d) << c.line;
    }
    if (letter2d) {
      EXPECT_EQ(b.elements2(letter2d), untouched_2d) << c.line;
    }
    if (result) {
      EXPECT_EQ(b.var(result), result_value) << c.line;
    }
  }
}

// ---- lira ----

TEST(Lira, SolvesSystemsOfEveryShape) {
  // The length n of X sets the number of equations. The array must hold at least n rows and n+1
  // columns, with the right-hand side in column n+1, not in the last column. In the 3 by 5 case
  // with n = 2 the equations are x+y=3 and x-y=1, and any 99 taken into the work would spoil the
  // result 2, 1. In the last case, clearing column 1 leaves 0 0 1 3 above 0 1 2 8, so a swap is
  // needed in the middle of the elimination too.
  struct Case {
    const char* what;
    int n, rows, cols;
    std::vector<std::vector<float>> a;
    std::vector<float> x;
  } cases[] = {
      {"one equation", 1, 1, 2, {{4, 2}}, {0.5f}},
      {"zero leading coefficient: rows swapped", 2, 2, 3, {{0, 1, 3}, {2, 1, 7}}, {2, 3}},
      {"three unknowns", 3, 3, 4, {{2, 1, -1, 8}, {-3, -1, 2, -11}, {-2, 1, 2, -3}}, {2, 3, -1}},
      {"only the leading block of a larger array",
       2,
       3,
       5,
       {{1, 1, 3, 99, 99}, {1, -1, 1, 99, 99}, {99, 99, 99, 99, 99}},
       {2, 1}},
      {"zero pivot below the diagonal later on",
       3,
       3,
       4,
       {{1, 1, 1, 6}, {1, 1, 2, 9}, {1, 2, 3, 14}},
       {1, 2, 3}},
  };
  for (const Case& c : cases) {
    NumericBench b;
    b.declare("size [" + std::to_string(c.n) + "] X");
    b.declare("size [" + std::to_string(c.rows) + "," + std::to_string(c.cols) + "] A");
    for (size_t r = 0; r < c.a.size(); ++r)
      for (size_t col = 0; col < c.a[r].size(); ++col) b.at('A', int(r + 1), int(col + 1)) = c.a[r][col];
    // Elimination overwrites the coefficients it works on, so comparing with this copy shows that
    // the work is done outside the program's array.
    const std::vector<float> before = b.elements2('A');
    b.run("lira X;A");
    ASSERT_FALSE(b.failed()) << c.what << ": " << b.error();
    std::vector<float> x = b.elements('X');
    // The sizes must agree before the loop below indexes both vectors.
    ASSERT_EQ(x.size(), c.x.size());
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-5) << c.what << " x" << i + 1;
    EXPECT_EQ(b.elements2('A'), before) << c.what << ": the matrix is left as it was";
  }
}

TEST(Lira, RefusesInOrderAndChangesNothing) {
  NumericBench b;
  b.declare("size [2] X");
  b.declare("size [2,3] A");
  // The second row is twice the first, so the matrix is singular for every line below. Only the
  // last line gets as far as error 17, which shows that the form of the line, the names and the
  // kinds of array are checked before any solving.
  b.fill('A', {{1, 2, 3}, {2, 4, 6}});  // two proportional rows
  b.fill('X', {7, 8});
  expect_refusals(b,
                  {{"lira X;A;", 11, 9},
                   {"lira X;", 11, 7},
                   {"lira x;A", 3, 6},
                   {"lira X;a", 3, 8},
                   {"lira B;A", 15, 6},
                   {"lira X;B", 15, 8},
                   {"lira X;A", 17, 8}},
                  {7, 8}, b.elements2('A'), 'X', 'A');
}

// One case for each way of being too small: 2x2 lacks the third column that two equations need,
// 2x4 lacks a row for three unknowns, and 1x3 lacks a row for two. The column reported is that of
// the matrix, not of X.
TEST(Lira, NeedsRoomForTheRightHandSide) {
  struct Case {
    int n, rows, cols;
  } cases[] = {{2, 2, 2}, {3, 2, 4}, {2, 1, 3}};
  for (const Case& c : cases) {
    NumericBench b;
    b.declare("size [" + std::to_string(c.n) + "] X");
    b.declare("size [" + std::to_string(c.rows) + "," + std::to_string(c.cols) + "] A");
    b.run("lira X;A");
    EXPECT_EQ(b.error(), 18) << c.n << " " << c.rows << "x" << c.cols;
    EXPECT_EQ(b.column(), 8);
  }
}

// The work storage is measured against what the pool still has free, so the
// check falls exactly where the arrays leave too little.
TEST(Lira, RefusesAWorkStorageThePoolCannotHold) {
  // Both flags must be set by the end. Otherwise the test could pass with every size falling on
  // the same side of the limit.
  bool solved = false, refused = false;
  for (int n : {300, 500, 600, 700}) {
    NumericBench b;
    b.cx.sh.memory_budget = 2000000;
    b.declare("size [" + std::to_string(n) + "] X");
    b.declare("size [" + std::to_string(n) + "," + std::to_string(n + 1) + "] A");
    // Ones on the diagonal make the system solvable, so lack of room is the only reason left to
    // refuse it.
    for (int i = 1; i <= n; ++i) b.at('A', i, i) = 1;
    // This has to be worked out after the arrays are declared, because they use up the same pool,
    // and before the line runs. The need is 8 bytes for each of n(n+1) coefficients, 8 more per
    // row and a reserve of 65000. For n = 300 that is 300 * 2416 + 65000 = 789800, while n = 500
    // gives 2073000, more than the whole budget.
    const bool fits = double(n) * (8.0 * n + 16) + 65000 <= double(free_memory(b.cx));
    b.run("lira X;A");
    if (fits) {
      EXPECT_FALSE(b.failed()) << n;
      solved = true;
    } else {
      EXPECT_EQ(b.error(), 21) << n;
      EXPECT_EQ(b.column(), 1) << n;
      EXPECT_EQ(b.elements('X'), std::vector<float>(size_t(n), 0.0f)) << n;
      refused = true;
    }
  }
  EXPECT_TRUE(solved && refused);
}

// The quotient 1e30 / 1e-30 = 1e60 fits a double but not a float, whose limit is about 3.4e38. It
// comes out as a raised fault, caught by fault_of, and not as an error with a column. X still
// holds 5, so the range is checked before the store.
TEST(Lira, AnOverflowingSolutionIsAFaultAndStoresNothing) {
  NumericBench b;
  b.declare("size [1] X");
  b.declare("size [1,2] A");
  b.fill('A', {{1e-30f, 1e30f}});
  b.fill('X', {5});
  EXPECT_EQ(fault_of([&] { b.run("lira X;A"); }), 6);
  EXPECT_EQ(b.elements('X'), std::vector<float>{5});
}

// The routine itself: the first non-zero entry is the pivot (not the
// largest), and the unknowns are rounded to single precision one by one.
// The routine itself: the first non-zero entry is the pivot, not the
// largest, and each unknown is rounded to single precision before it is
// substituted. 1e-8 x + y = 1, x + y = 2: y = 0.99999999 rounds to 1, and
// then x = 1e8 - 1e8 = 0, where partial pivoting would have given 1.
TEST(SolveAugmentedSystem, TakesTheFirstNonZeroPivotAndSingleUnknowns) {
  // The argument is the last row index, one less than the number of unknowns: 1 gives two rows of
  // three columns, and 2 below gives three rows of four.
  AugmentedSystem s(1);
  const double m[2][3] = {{1e-8, 1, 1}, {1, 1, 2}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) s.at(r, c) = m[r][c];
  std::vector<float> x;
  ASSERT_EQ(solve_augmented_system(s, x), kSolved);
  // Floats just below 1 lie about 6e-8 apart, so 0.99999999 has no float of its own and becomes
  // exactly 1. That is why both unknowns can be compared for equality here.
  EXPECT_EQ(x[1], 1.0f);
  EXPECT_EQ(x[0], 0.0f);

  AugmentedSystem z(2);
  // Row two is twice row one, right-hand side included, so elimination leaves column two without a
  // pivot. The equations do not contradict each other, yet the answer is still kSingular, because
  // no single solution exists.
  const double zm[3][4] = {{1, 2, 3, 1}, {2, 4, 6, 2}, {0, 0, 1, 5}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) z.at(r, c) = zm[r][c];
  EXPECT_EQ(solve_augmented_system(z, x), kSingular);
}

// ---- dtrm ----

// Determinant by the permutation expansion in double: an independent model.
double leibniz(const std::vector<std::vector<double>>& a) {
  const int n = int(a.size());
  std::vector<int> p(static_cast<size_t>(n));
  // The ascending order is the first permutation. Starting anywhere else, next_permutation would
  // return false before all n! of them had been visited.
  for (int i = 0; i < n; ++i) p[size_t(i)] = i;
  double sum = 0;
  do {
    // An odd number of inversions makes the sign negative. For n = 2 the order {1, 0} has one
    // inversion and adds -a[0][1]*a[1][0], while {0, 1} has none and adds a[0][0]*a[1][1].
    int inversions = 0;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) inversions += p[size_t(i)] > p[size_t(j)];
    double term = inversions % 2 ? -1 : 1;
    for (int i = 0; i < n; ++i) term *= a[size_t(i)][size_t(p[size_t(i)])];
    sum += term;
  } while (std::next_permutation(p.begin(), p.end()));
  return sum;
}

TEST(Dtrm, ComputesTheDeterminantOfTheLeadingBlock) {
  struct Case {
    const char* what;
    // The order is a float because it reaches the command through the variable N. 2.9 is cut to 2,
    // not rounded to 3, so only {1, 2}, {3, 4} counts: 1*4 - 2*3 = -2.
    float order;
    std::vector<std::vector<float>> a;
    float det;
  } cases[] = {
      {"swapped identity", 2, {{0, 1}, {1, 0}}, -1},
      {"zero column", 3, {{1, 0, 2}, {3, 0, 4}, {5, 0, 6}}, 0},
      {"three by three", 3, {{2, -1, 0}, {1, 3, 2}, {0, 1, 4}}, 24},
      {"fractional order acts as its integer part", 2.9f, {{1, 2, 9}, {3, 4, 9}, {9, 9, 9}}, -2},
      {"leading block of a larger array", 2, {{3, 1, 7}, {1, 2, 7}, {7, 7, 7}}, 5},
  };
  for (const Case& c : cases) {
    NumericBench b;
    b.declare("size [3,3] A");
    for (size_t r = 0; r < c.a.size(); ++r)
      for (size_t col = 0; col < c.a[r].size(); ++col) b.at('A', int(r + 1), int(col + 1)) = c.a[r][col];
    const std::vector<float> before = b.elements2('A');
    b.var('N') = c.order;
    b.run("dtrm A;N;D");
    ASSERT_FALSE(b.failed()) << c.what;
    EXPECT_FLOAT_EQ(b.var('D'), c.det) << c.what;
    EXPECT_EQ(b.elements2('A'), before) << c.what;
  }
}

TEST(Dtrm, AgreesWithThePermutationExpansion) {
  // The fixed seed gives the same matrices on every run, so a failure reported by order and trial
  // can be repeated.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> digit(-9, 9);
  for (int order = 2; order <= 6; ++order)
    for (int trial = 0; trial < 5; ++trial) {
      NumericBench b;
      b.declare("size [6,6] A");
      const size_t sz = size_t(order);
      std::vector<std::vector<double>> m(sz, std::vector<double>(sz));
      for (int r = 0; r < order; ++r)
        for (int c = 0; c < order; ++c) b.at('A', r + 1, c + 1) = float(m[size_t(r)][size_t(c)] = digit(rng));
      b.var('N') = float(order);
      b.run("dtrm A;N;D");
      ASSERT_FALSE(b.failed());
      const double want = leibniz(m);
      // The tolerance is relative for large determinants and never falls below 1e-4, since a
      // purely relative one would shrink to nothing when the expected value is 0. A determinant of
      // 5000 may be off by 0.5.
      EXPECT_NEAR(b.var('D'), want, 1e-4 * std::max(1.0, std::fabs(want))) << order << "/" << trial;
    }
}

// The order, cut to an integer, must be at least 2 and no more than the number of rows. K = 4
// would fit the four columns but not the three rows, and H = 1.99 becomes 1 and is refused just as
// N = 1 is. D keeps its 42 through every refusal.
TEST(Dtrm, RefusesInOrderAndChangesNothing) {
  NumericBench b;
  b.declare("size [3,4] A");
  b.declare("size [5] V");
  b.var('D') = 42;
  b.var('N') = 1;
  b.var('K') = 4;  // more than the 3 rows
  b.var('H') = 1.99f;
  expect_refusals(b,
                  {{"dtrm A;N;D;", 11, 11},
                   {"dtrm A;N", 11, 8},
                   {"dtrm a;N;D", 3, 6},
                   {"dtrm A;N;d", 3, 10},
                   {"dtrm V;N;D", 15, 6},
                   {"dtrm A;N;D", 18, 8},
                   {"dtrm A;K;D", 18, 8},
                   {"dtrm A;H;D", 18, 8}},
                  {}, b.elements2('A'), 0, 'A', 'D', 42);
}

TEST(Dtrm, RefusesAWorkStorageThePoolCannotHold) {
  for (int n : {400, 500, 600}) {
    NumericBench b;
    b.cx.sh.memory_budget = 2000000;
    b.declare("size [" + std::to_string(n) + "," + std::to_string(n) + "] A");
    b.var('N') = float(n);
    // There is no right-hand side here, so the need is n*n coefficients of 8 bytes plus the same
    // reserve: 1345000 for n = 400, and 2065000 for n = 500.
    const bool fits = double(n) * n * 8 + 65000 <= double(free_memory(b.cx));
    b.run("dtrm A;N;D");
    if (fits) {
      EXPECT_FALSE(b.failed()) << n;
    } else {
      EXPECT_EQ(b.error(), 21) << n;
      EXPECT_EQ(b.column(), 1) << n;
    }
  }
}

// Each entry fits a float but their product 1e60 does not. D must still hold 3, so the value is
// checked before it is assigned.
TEST(Dtrm, AnOverflowingDeterminantIsAFault) {
  NumericBench b;
  b.declare("size [2,2] A");
  b.fill('A', {{1e30f, 0}, {0, 1e30f}});
  b.var('N') = 2;
  b.var('D') = 3;
  EXPECT_EQ(fault_of([&] { b.run("dtrm A;N;D"); }), 6);
  EXPECT_EQ(b.var('D'), 3);
}

// ---- poli ----

TEST(Poli, EvaluatesByHorner) {
  // A degree k uses the k+1 coefficients P(1) to P(k+1), the constant term first. For t = 2 and k
  // = 2, Horner's scheme gives (3*2 + 2)*2 + 1 = 17.
  struct Case {
    float t, k, v;
  } cases[] = {
      {2, 2, 17},        // 1 + 2*2 + 3*4
      {2, 1, 5},         // 1 + 2*2
      {-1, 3, -2},       // 1 - 2 + 3 - 4
      {0.5f, 2, 2.75f},  // 1 + 1 + .75
      {2, 1.5f, 17},     // the degree rounds halves to even: 2
      {2, 2.5f, 17},     // 2
      {2, 3.4f, 49},     // 3: 1 + 4 + 12 + 32
  };
  for (const Case& c : cases) {
    NumericBench b;
    b.declare("size [5] P");
    b.fill('P', {1, 2, 3, 4, 5});
    b.var('T') = c.t;
    b.var('K') = c.k;
    b.run("poli T;P;K;V");
    ASSERT_FALSE(b.failed()) << c.t << " " << c.k;
    EXPECT_FLOAT_EQ(b.var('V'), c.v) << c.t << " " << c.k;
  }
}

// The rounded degree must lie between 1 and the number of coefficients less one, here 2. So N = 3,
// Z = 0 and H = 0.5 all give error 13 at the degree's column. P was never filled and must still be
// all zeros, and V must keep its 9.
TEST(Poli, RefusesInOrderAndChangesNothing) {
  NumericBench b;
  b.declare("size [3] P");
  b.declare("size [3,3] Q");
  b.var('V') = 9;
  b.var('N') = 3;  // K = n: one coefficient too many
  b.var('Z') = 0;
  b.var('H') = 0.5f;  // rounds to 0
  b.var('K') = 2;
  expect_refusals(b,
                  {{"poli T;P;K;V;", 11, 13},
                   {"poli T;P;K", 11, 10},
                   {"poli t;P;K;V", 3, 6},
                   {"poli T;p;K;V", 3, 8},
                   {"poli T;Q;K;V", 15, 8},
                   {"poli T;P;k;V", 3, 10},
                   {"poli T;P;N;V", 13, 10},
                   {"poli T;P;Z;V", 13, 10},
                   {"poli T;P;H;V", 13, 10},
                   {"poli T;P;K;v", 3, 12}},
                  {0, 0, 0}, {}, 'P', 0, 'V', 9);
}

// 1e20 squared is 1e40, beyond the range of a float, although T and every coefficient are well
// inside it.
TEST(Poli, AnOverflowingValueIsAFault) {
  NumericBench b;
  b.declare("size [3] P");
  b.fill('P', {0, 0, 1});
  b.var('T') = 1e20f;
  b.var('K') = 2;
  b.var('V') = 1;
  EXPECT_EQ(fault_of([&] { b.run("poli T;P;K;V"); }), 6);
  EXPECT_EQ(b.var('V'), 1);
}

}  // namespace
}  // namespace torva
