// tran, user and ntgr driven line by line: solutions, fits and integrals,
// every check with its column, the program's $1..$9 after every way out of
// user, and the interrupt key in the long loops.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fault_of.h"
#include "numeric_fixture.h"
#include "pc/cp866.h"

namespace torva {
namespace {

using test::fault_of;
using test::NumericBench;

constexpr const char* kInterrupt = "<Now><Ctrl+Bksp>";

// ---- tran ----

TEST(Tran, SolvesEquationsHeldAsText) {
  struct Case {
    const char* what;
    std::vector<const char*> equations;
    std::vector<float> start, solution;
    float h, limit;
    float tolerance;
  } cases[] = {
      {"a linear equation in one sweep", {"X[1]*2-3"}, {0}, {1.5f}, 0.001f, 10, 2e-4f},
      {"the root of two", {"X[1]*X[1]-2"}, {1}, {1.414214f}, 0.0001f, 100, 1e-4f},
      {"two equations, each updated in turn",
       {"2*X[1]+X[2]-5", "X[1]+3*X[2]-5"},
       {0, 0},
       {2, 1},
       0.0001f,
       100,
       1e-4f},
  };
  for (const Case& c : cases) {
    NumericBench b;
    b.declare("size [" + std::to_string(c.start.size()) + "] X");
    for (size_t i = 0; i < c.equations.size(); ++i) b.cx.mem.str[i + 1] = c.equations[i];
    for (size_t i = 0; i < c.start.size(); ++i) b.at('X', int(i + 1)) = c.start[i];
    b.var('K') = float(c.equations.size());
    b.var('H') = c.h;
    b.var('I') = c.limit;
    b.run("tran X;K;H;I;Z");
    ASSERT_FALSE(b.failed()) << c.what << ": " << b.error();
    for (size_t i = 0; i < c.solution.size(); ++i)
      EXPECT_NEAR(b.at('X', int(i + 1)), c.solution[i], c.tolerance) << c.what << " X" << i + 1;
    EXPECT_EQ(b.var('Z'), 0) << c.what;
    EXPECT_GE(b.var('I'), 0) << c.what;
    EXPECT_LT(b.var('I'), c.limit) << c.what;
  }
}

TEST(Tran, OneSweepOfALinearEquationLeavesTheRestOfTheLimit) {
  NumericBench b;
  b.declare("size [1] X");
  b.cx.mem.str[1] = "X[1]*2-3";
  b.var('K') = 1;
  b.var('H') = 0.001f;
  b.var('I') = 10;
  b.run("tran X;K;H;I;Z");
  EXPECT_EQ(b.var('I'), 9);
  EXPECT_EQ(b.var('Z'), 0);
}

// An equation that holds exactly keeps its unknown; one that can never hold
// moves its unknown by H a sweep and counts every sweep.
TEST(Tran, SatisfiedAndHopelessEquations) {
  NumericBench b;
  b.declare("size [3] X");
  b.cx.mem.str[1] = "X[1]-5";
  b.cx.mem.str[2] = "2*X[2]-X[1]";
  b.cx.mem.str[3] = "1";
  b.fill('X', {5, 0, 0});
  b.var('K') = 3;
  b.var('H') = 0.5f;
  b.var('I') = 4;
  b.run("tran X;K;H;I;Z");
  ASSERT_FALSE(b.failed());
  EXPECT_EQ(b.at('X', 1), 5);
  EXPECT_FLOAT_EQ(b.at('X', 2), 2.5f);
  EXPECT_FLOAT_EQ(b.at('X', 3), 2);  // four sweeps of 0.5
  EXPECT_EQ(b.var('I'), 0);
  EXPECT_EQ(b.var('Z'), 1);
}

TEST(Tran, RefusesInOrderAndChangesNothing) {
  struct Case {
    const char* line;
    float k, h, limit;
    int error, column;
  } cases[] = {
      {"tran X;K;H;I;Z;", 1, 0.5f, 5, 11, 15},     {"tran X;K;H;I", 1, 0.5f, 5, 11, 12},
      {"tran X;K;h;I;Z", 1, 0.5f, 5, 3, 10},       {"tran Q;K;H;I;Z", 1, 0.5f, 5, 15, 6},
      {"tran X;K;H;I;Z", 10, 0.5f, 5, 13, 8},      {"tran X;K;H;I;Z", 0, 0.5f, 5, 13, 8},
      {"tran X;K;H;I;Z", 3, 0.5f, 5, 13, 8},       {"tran X;K;H;I;Z", 9.2f, 0.5f, 5, 13, 8},
      {"tran X;K;H;I;Z", 1, 1, 5, 13, 10},         {"tran X;K;H;I;Z", 1, 0, 5, 13, 10},
      {"tran X;K;H;I;Z", 1, -0.5f, 5, 13, 10},     {"tran X;K;H;I;Z", 1, 0.5f, 0, 13, 12},
      {"tran X;K;H;I;Z", 1, 0.5f, 100000, 13, 12},
  };
  for (const Case& c : cases) {
    NumericBench b;
    b.declare("size [2] X");
    b.cx.mem.str[1] = "X[1]-1";
    b.cx.mem.str[2] = "X[2]-1";
    b.var('K') = c.k;
    b.var('H') = c.h;
    b.var('I') = c.limit;
    b.var('Z') = 7;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line << " K=" << c.k << " H=" << c.h << " I=" << c.limit;
    EXPECT_EQ(b.column(), c.column) << c.line << " K=" << c.k << " H=" << c.h << " I=" << c.limit;
    EXPECT_EQ(b.elements('X'), (std::vector<float>{0, 0})) << c.line;
    EXPECT_EQ(b.var('I'), c.limit) << c.line;
    EXPECT_EQ(b.var('Z'), 7) << c.line;
  }
}

TEST(Tran, AnErrorInAnEquationStopsItWithThatError) {
  NumericBench b;
  b.declare("size [1] X");
  b.cx.mem.str[1] = "X[1]/0";
  b.fill('X', {1});
  b.var('K') = 1;
  b.var('H') = 0.5f;
  b.var('I') = 5;
  b.run("tran X;K;H;I;Z");
  EXPECT_EQ(b.error(), 9);
  EXPECT_EQ(b.var('I'), 5);
}

TEST(Tran, TheInterruptKeyEndsALongSolve) {
  NumericBench b(kInterrupt);
  b.declare("size [1] X");
  b.cx.mem.str[1] = "1";
  b.var('K') = 1;
  b.var('H') = 0.5f;
  b.var('I') = 99999;
  b.run("tran X;K;H;I;Z");
  EXPECT_EQ(b.error(), -1);
  EXPECT_EQ(b.column(), 1);
  EXPECT_EQ(cp866_to_utf8(b.cx.sh.stop_message), "работа программы прервана");
  EXPECT_EQ(b.at('X', 1), 0.5f);  // one sweep was made
  EXPECT_EQ(b.var('I'), 99999);
}

TEST(Tran, AnyOtherKeyIsKeptAsTheLastKey) {
  NumericBench b("<Now>q");
  b.declare("size [1] X");
  b.cx.mem.str[1] = "1";
  b.var('K') = 1;
  b.var('H') = 0.5f;
  b.var('I') = 3;
  b.run("tran X;K;H;I;Z");
  EXPECT_FALSE(b.failed());
  EXPECT_EQ(b.cx.sh.last_key, float('q'));
  EXPECT_EQ(b.var('I'), 0);
}

// ---- user ----

// The program's own string variables, to be found again after every run.
struct UserBench : NumericBench {
  explicit UserBench(std::string_view keys = "") : NumericBench(keys) {
    for (int i = 1; i <= 9; ++i) cx.mem.str[size_t(i)] = "own " + std::to_string(i);
  }
  void points(const std::vector<float>& x, const std::vector<float>& y) {
    declare("size [" + std::to_string(x.size()) + "] A,X,Y");
    for (size_t i = 0; i < x.size(); ++i) {
      at('X', int(i + 1)) = x[i];
      at('Y', int(i + 1)) = y[i];
    }
  }
  // Root-mean-square error of a model of the formula over the points.
  double rms(double (*model)(double x, float a1, float a2)) {
    double sum = 0;
    const int n = cx.mem.a1.length;
    for (int i = 1; i <= n; ++i) sum += std::pow(model(at('X', i), at('A', 1), at('A', 2)) - at('Y', i), 2);
    return std::sqrt(sum / n);
  }
  void expect_strings_back(const std::string& what, int formula_in = 0, const std::string& formula = "") {
    for (int i = 1; i <= 9; ++i) {
      const std::string want = i == formula_in ? formula : "own " + std::to_string(i);
      EXPECT_EQ(cx.mem.str[size_t(i)], want) << what << " $" << i;
    }
  }
};

TEST(User, FitsAFormulaToThePoints) {
  UserBench b;
  std::vector<float> x, y;
  for (int i = 1; i <= 6; ++i) {
    x.push_back(float(i));
    y.push_back(float(2 * std::pow(i, 1.5)));
  }
  b.points(x, y);
  b.fill('A', {1, 1});
  b.cx.mem.str[0] = "A[1]*X^A[2]";
  b.var('K') = 2;
  b.var('H') = 0.0001f;
  b.var('I') = 200;
  b.run("user $0;K;H;I");
  ASSERT_FALSE(b.failed()) << b.error();
  EXPECT_NEAR(b.at('A', 1), 2, 1e-3);
  EXPECT_NEAR(b.at('A', 2), 1.5, 1e-3);
  EXPECT_LT(b.var('H'), 0.0001f);  // the target was reached
  EXPECT_NEAR(b.var('H'), b.rms([](double x, float a1, float a2) { return a1 * std::pow(x, a2); }), 1e-6);
  EXPECT_GT(b.var('I'), 0);
  EXPECT_LE(b.var('I'), 200);
  b.expect_strings_back("after a fit");
  EXPECT_EQ(b.var('X'), 6);  // X was set to every point in turn
}

// Points off the line: the equations give the line through the first and
// the last point (error .2018), and the search lowers the error towards the
// least-squares line's .1806 until the passes run out.
TEST(User, TheCoordinateSearchLowersTheError) {
  UserBench b;
  b.points({1, 2, 3, 4, 5}, {2.2f, 3.9f, 6.3f, 7.8f, 10.1f});
  b.fill('A', {1, 1});
  b.cx.mem.str[0] = "A[2]*X+A[1]";
  b.var('K') = 2;
  b.var('H') = 0.01f;
  b.var('I') = 30;
  b.run("user $0;K;H;I");
  ASSERT_FALSE(b.failed()) << b.error();
  EXPECT_NEAR(b.var('H'), b.rms([](double x, float a1, float a2) { return a2 * x + a1; }), 1e-6);
  EXPECT_LT(b.var('H'), 0.195);
  EXPECT_GT(b.var('H'), 0.1805);
  EXPECT_EQ(b.var('I'), 0);
}

// Negative samples are values in the equations, not operators.
TEST(User, NegativeSamplesMakeSoundEquations) {
  UserBench b;
  b.points({-4, -3, -2, -1}, {-7, -5, -3, -1});
  b.fill('A', {1, 1});
  b.cx.mem.str[0] = "A[1]*X+A[2]";
  b.var('K') = 2;
  b.var('H') = 0.0001f;
  b.var('I') = 100;
  b.run("user $0;K;H;I");
  ASSERT_FALSE(b.failed()) << b.error();
  EXPECT_NEAR(b.at('A', 1), 2, 1e-3);
  EXPECT_NEAR(b.at('A', 2), 1, 1e-3);
  EXPECT_GT(b.var('I'), 90);
}

// The formula may stand in a variable the equations borrow.
TEST(User, AFormulaInABorrowedVariableIsTakenOnEntry) {
  UserBench b;
  b.points({1, 2, 3}, {3, 6, 9});
  b.fill('A', {1, 1});
  b.cx.mem.str[2] = "A[2]*X+A[1]";
  b.var('K') = 2;
  b.var('H') = 0.0001f;
  b.var('I') = 50;
  b.run("user $2;K;H;I");
  ASSERT_FALSE(b.failed()) << b.error();
  EXPECT_NEAR(b.at('A', 1), 0, 1e-3);
  EXPECT_NEAR(b.at('A', 2), 3, 1e-3);
  b.expect_strings_back("formula in $2", 2, "A[2]*X+A[1]");
}

TEST(User, RefusesInOrderAndChangesNothing) {
  struct Case {
    const char* line;
    float k, h, passes;
    int error, column;
  } cases[] = {
      {"user $0;K;H;I;", 2, 0.1f, 5, 11, 14},   {"user $0;K;H", 2, 0.1f, 5, 11, 11},
      {"user '0;K;H;I", 2, 0.1f, 5, 11, 6},     {"user $a;K;H;I", 2, 0.1f, 5, 3, 7},
      {"user $0;K;H;i", 2, 0.1f, 5, 3, 13},     {"user $0;K;H;I", 10, 0.1f, 5, 13, 9},
      {"user $0;K;H;I", 11, 0.1f, 5, 13, 9},    {"user $0;K;H;I", 12, 0.1f, 5, 13, 9},
      {"user $0;K;H;I", 0, 0.1f, 5, 13, 9},     {"user $0;K;H;I", 0.5f, 0.1f, 5, 13, 9},
      {"user $0;K;H;I", 2, 0, 5, 13, 11},       {"user $0;K;H;I", 2, -1, 5, 13, 11},
      {"user $0;K;H;I", 2, 0.1f, 0.5f, 13, 13},
  };
  for (const Case& c : cases) {
    UserBench b;
    std::vector<float> x(11), y(11);
    for (int i = 0; i < 11; ++i) x[size_t(i)] = float(i + 1), y[size_t(i)] = float(2 * i + 2);
    b.points(x, y);
    b.fill('A', {1, 1});
    b.cx.mem.str[0] = "A[1]*X";
    b.var('K') = c.k;
    b.var('H') = c.h;
    b.var('I') = c.passes;
    b.run(c.line);
    const std::string what = std::string(c.line) + " K=" + std::to_string(c.k);
    EXPECT_EQ(b.error(), c.error) << what;
    EXPECT_EQ(b.column(), c.column) << what;
    EXPECT_EQ(b.var('H'), c.h) << what;
    EXPECT_EQ(b.var('I'), c.passes) << what;
    EXPECT_EQ(b.at('A', 1), 1) << what;
    b.expect_strings_back(what);
  }
}

// Every way out of the fit that is not a success: the error is reported,
// H and I keep their values and $1..$9 are the program's again.
TEST(User, PutsTheStringsBackOnEveryError) {
  struct Case {
    const char* what;
    std::vector<float> x, y;
    const char* formula;
    int error;
  } cases[] = {
      {"a sample x in exponent notation", {1e8f, 2, 3}, {1, 2, 3}, "A[1]*X", 20},
      {"a sample y in exponent notation", {1, 2, 3}, {1, 2, 1e-9f}, "A[1]*X", 20},
      {"a function name with an X in it", {1, 2, 3}, {1, 2, 3}, "&EXP(X)*A[1]", 2},
      {"a division by zero between the samples", {1, 2, 3}, {1, 2, 3}, "A[1]/(X-2)+A[2]", 9},
      {"a sample y of zero", {1, 2, 3}, {0, 2, 3}, "A[1]*X", 9},
  };
  for (const Case& c : cases) {
    UserBench b;
    b.points(c.x, c.y);
    b.fill('A', {1, 1, 1});
    b.cx.mem.str[0] = c.formula;
    b.var('K') = 2;
    b.var('H') = 0.01f;
    b.var('I') = 5;
    b.run("user $0;K;H;I");
    EXPECT_EQ(b.error(), c.error) << c.what;
    EXPECT_EQ(b.var('H'), 0.01f) << c.what;
    EXPECT_EQ(b.var('I'), 5) << c.what;
    b.expect_strings_back(c.what);
  }
}

TEST(User, PutsTheStringsBackAfterAFault) {
  {
    UserBench b;  // one parameter: the sample spacing divides by zero
    b.points({1, 2, 3}, {1, 2, 3});
    b.cx.mem.str[0] = "A[1]*X";
    b.var('K') = 1;
    b.var('H') = 0.01f;
    b.var('I') = 5;
    EXPECT_EQ(fault_of([&] { b.run("user $0;K;H;I"); }), 11);
    b.expect_strings_back("one parameter");
  }
  {
    UserBench b;  // no array Y, which the fit presupposes
    b.declare("size [3] A,X");
    b.cx.mem.str[0] = "A[1]*X";
    b.var('K') = 2;
    b.var('H') = 0.01f;
    b.var('I') = 5;
    EXPECT_EQ(fault_of([&] { b.run("user $0;K;H;I"); }), 9);
    b.expect_strings_back("no array Y");
  }
}

// The interrupt key in the search ends the fit early without an error; in
// the sweeps before it, it ends the run like the other long commands.
TEST(User, TheInterruptKey) {
  {
    UserBench b(kInterrupt);
    b.points({1, 2, 3}, {2, 4, 7});
    b.fill('A', {1, 1});
    b.cx.mem.str[0] = "A[1]*X+A[2]";
    b.var('K') = 2;
    b.var('H') = 1e-9f;  // a target no fit reaches
    b.var('I') = 1;      // one sweep, so the key waits for the search
    b.run("user $0;K;H;I");
    EXPECT_FALSE(b.failed()) << b.error();
    EXPECT_GT(b.var('H'), 0.1f);  // the error of the fit so far
    EXPECT_EQ(b.var('I'), 1);
    b.expect_strings_back("interrupted search");
  }
  {
    UserBench b(kInterrupt);
    b.points({1, 2, 3}, {2, 4, 7});
    b.fill('A', {1, 1});
    b.cx.mem.str[0] = "A[1]*X+A[2]*0+5";  // never holds for A[2]
    b.var('K') = 2;
    b.var('H') = 0.01f;
    b.var('I') = 99999;
    b.run("user $0;K;H;I");
    EXPECT_EQ(b.error(), -1);
    EXPECT_EQ(b.var('I'), 99999);
    b.expect_strings_back("interrupted sweeps");
  }
}

// ---- ntgr ----

TEST(Ntgr, IntegratesByTheMidpointRule) {
  struct Case {
    const char* formula;
    float a, b, n;
    double integral, last_x;
  } cases[] = {
      {"X", 0, 1, 4, 0.5, 0.875},  {"X", 0, 1, 2.5f, 0.32, 0.6},  // two midpoints 0.4 apart
      {"X*X", 0, 3, 3, 8.75, 2.5}, {"2", -1, 1, 1, 4, 0},        {"X^3-X", -2, 2, 8, 0, 1.75},
  };
  for (const Case& c : cases) {
    NumericBench b;
    b.cx.mem.str[4] = c.formula;
    b.var('A') = c.a;
    b.var('B') = c.b;
    b.var('N') = c.n;
    b.run("ntgr $4;A;B;N;R");
    ASSERT_FALSE(b.failed()) << c.formula << " " << b.error();
    EXPECT_NEAR(b.var('R'), c.integral, 1e-6) << c.formula << " N=" << c.n;
    EXPECT_NEAR(b.var('X'), c.last_x, 1e-6) << c.formula << " N=" << c.n;
  }
}

// The sum of 100 sines in single precision, against the same midpoints
// summed in double.
TEST(Ntgr, AgreesWithADoubleModel) {
  NumericBench b;
  b.cx.mem.str[1] = "&SIN(X)";
  b.var('B') = 3.141593f;
  b.var('N') = 100;
  b.run("ntgr $1;A;B;N;R");
  ASSERT_FALSE(b.failed());
  double h = 3.141593f / 100.0, sum = 0;
  for (int k = 0; k < 100; ++k) sum += std::sin((k + 0.5) * h);
  EXPECT_NEAR(b.var('R'), sum * h, 2e-5);
  EXPECT_NEAR(b.var('R'), 2.0000822, 2e-5);
}

TEST(Ntgr, RefusesInOrderAndChangesNothing) {
  struct Case {
    const char* line;
    float a, b, n;
    int error, column;
  } cases[] = {
      {"ntgr $1;A;B;N;R;", 0, 1, 4, 11, 16}, {"ntgr $1;A;B;N", 0, 1, 4, 11, 13},
      {"ntgr '1;A;B;N;R", 0, 1, 4, 11, 6},   {"ntgr $x;A;B;N;R", 0, 1, 4, 3, 7},
      {"ntgr $1;A;B;N;r", 0, 1, 4, 3, 15},   {"ntgr $1;A;B;N;R", 1, 1, 4, 13, 11},
      {"ntgr $1;A;B;N;R", 2, 1, 4, 13, 11},  {"ntgr $1;A;B;N;R", 0, 1, 0.5f, 13, 13},
      {"ntgr $1;A;B;N;R", 0, 1, -4, 13, 13},
  };
  for (const Case& c : cases) {
    NumericBench b;
    b.cx.mem.str[1] = "X";
    b.var('A') = c.a;
    b.var('B') = c.b;
    b.var('N') = c.n;
    b.var('R') = 7;
    b.var('X') = 9;
    b.run(c.line);
    EXPECT_EQ(b.error(), c.error) << c.line << " " << c.a << " " << c.b << " " << c.n;
    EXPECT_EQ(b.column(), c.column) << c.line << " " << c.a << " " << c.b << " " << c.n;
    EXPECT_EQ(b.var('R'), 7) << c.line;
    EXPECT_EQ(b.var('X'), 9) << c.line;
  }
}

TEST(Ntgr, AnErrorInTheFormulaStopsAtItsSample) {
  NumericBench b;
  b.cx.mem.str[1] = "1/(X-0.5)";
  b.var('B') = 1;
  b.var('N') = 1;
  b.var('R') = 7;
  b.run("ntgr $1;A;B;N;R");
  EXPECT_EQ(b.error(), 9);
  EXPECT_EQ(b.var('X'), 0.5f);
  EXPECT_EQ(b.var('R'), 7);
}

TEST(Ntgr, TheInterruptKeyEndsAHugeCount) {
  NumericBench b(kInterrupt);
  b.cx.mem.str[1] = "X";
  b.var('B') = 1;
  b.var('N') = 1e12f;
  b.var('R') = 7;
  b.run("ntgr $1;A;B;N;R");
  EXPECT_EQ(b.error(), -1);
  EXPECT_EQ(b.column(), 1);
  EXPECT_EQ(b.var('R'), 7);
  EXPECT_GT(b.var('X'), 0);  // it had sampled before it looked at the keys
}

// Ctrl+C, which stops a run from a terminal, ends the long commands as the
// interrupt key does.
TEST(LongCommands, CtrlCEndsThemAsTheInterruptKeyDoes) {
  struct Case {
    const char* line;
    const char* formula;  // never 0, so tran sweeps on
    float n;              // sweep limit or sample count, far beyond any real need
  } cases[] = {{"tran X;K;H;I;Z", "1", 99999}, {"ntgr $1;A;B;N;R", "X", 1e12f}};
  for (const Case& c : cases) {
    NumericBench b("<Now><Ctrl+C>");
    b.declare("size [1] X");
    b.cx.mem.str[1] = c.formula;
    b.var('K') = 1;
    b.var('H') = 0.5f;
    b.var('I') = c.n;
    b.var('B') = 1;
    b.var('N') = c.n;
    b.var('R') = 7;
    b.run(c.line);
    EXPECT_EQ(b.error(), -1) << c.line;
    EXPECT_EQ(b.column(), 1) << c.line;
    EXPECT_EQ(b.var('R'), 7) << c.line;
  }
}

TEST(Ntgr, AnOverflowingIntegralIsAFault) {
  NumericBench b;
  b.cx.mem.str[1] = "X";
  b.var('B') = 3e38f;
  b.var('N') = 1;
  b.var('R') = 7;
  EXPECT_EQ(fault_of([&] { b.run("ntgr $1;A;B;N;R"); }), 6);
  EXPECT_EQ(b.var('R'), 7);
}

}  // namespace
}  // namespace torva
