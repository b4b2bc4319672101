// A numeric-methods lesson run by the built program: every one of lira,
// dtrm, poli, apro, reak, user, ntgr and tran in one program, with find,
// dlin, data, curr, umem, juld and memc after them, and the figures it
// prints checked against models computed here.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "numeric_models.h"
#include "scenario.h"

namespace torva {
namespace {

using scenario::Session;

const std::vector<float> kX = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<float> kY = {1.9f, 5.1f, 7.4f, 9.6f, 11.0f, 12.1f, 12.8f, 13.1f};

std::string lesson() {
  std::string p =
      "! a linear system and the determinant of its matrix\r\n"
      "size [3] X\r\n"
      "size [3,4] M\r\n";
  const float m[3][4] = {{4, 1, 2, 7}, {1, 5, 3, -2}, {2, 3, 6, 1.5f}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "M[%d,%d]=%g\r\n", r + 1, c + 1, double(m[r][c]));
      p += buf;
    }
  p += "lira X;M\r\n"
       "list 'LIRA';X[1];X[2];X[3]\\\r\n"
       "N=3\r\n"
       "dtrm M;N;D\r\n"
       "list 'DTRM';D\\\r\n"
       "! measured points, a polynomial value and two fits\r\n"
       "size [8] X,Y,P,A\r\n"
       "X[]=?\r\n";
  for (size_t i = 0; i < kY.size(); ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Y[%zu]=%g\r\n", i + 1, double(kY[i]));
    p += buf;
  }
  p += "P[1]=1\r\nP[2]=2\r\nP[3]=3\r\nT=2\r\nK=2\r\n"
       "poli T;P;K;V\r\n"
       "list 'POLI';V\\\r\n"
       "apro X;Y;A;B;D;R;E\r\n"
       "list 'APRO';A;B;D;R;E\\\r\n"
       "M=2\r\n"
       "reak X;Y;P;M;R;E\r\n"
       "list 'REAK';P[1];P[2];P[3];R;E\\\r\n"
       "! a formula fitted by its parameters; $1 is the program's own\r\n"
       "$1='keep'\r\n"
       "$5='A[1]*X^A[2]'\r\n"
       "A[1]=1\r\nA[2]=1\r\nK=2\r\nH=0.001\r\nI=50\r\n"
       "user $5;K;H;I\r\n"
       "list 'USER';A[1];A[2];H;I\\\r\n"
       "list 'KEPT ';$1\\\r\n"
       "! an integral and a nonlinear system\r\n"
       "$6='&SIN(X)'\r\n"
       "A=0\r\nB=4*&ATN(1)\r\nN=100\r\n"
       "ntgr $6;A;B;N;R\r\n"
       "list 'NTGR';R;X\\\r\n"
       "size [2] X\r\n"
       "X[1]=1\r\nX[2]=1\r\n"
       "$1='X[1]*X[1]-2'\r\n"
       "$2='X[2]*X[2]*X[2]-X[1]'\r\n"
       "K=2\r\nH=0.00001\r\nI=100\r\n"
       "tran X;K;H;I;Z\r\n"
       "list 'TRAN';X[1];X[2];I;Z\\\r\n"
       "! a string, the text table, the sizes, the calendar, clearing\r\n"
       "$3='abcab'\r\n"
       "find $3 'ab';2;P\r\n"
       "dlin $3 L\r\n"
       "list 'FIND';P;L\\\r\n"
       "size 3\r\n"
       "data 1;2;@words\r\n"
       "@words\r\n"
       "! first\r\n"
       "! second\r\n"
       "T=2\r\n"
       "$8=$T\r\n"
       "list 'DATA ';$8\\\r\n"
       "curr 1N\r\ncurr 2R\r\ncurr 3C\r\n"
       "list 'CURR';N;R;C\\\r\n"
       "umem 1\r\n"
       "curr 1N\r\n"
       "list 'UMEM';N\\\r\n"
       "D=12\r\nM=4\r\nY=1961\r\nJ=0\r\n"
       "juld D,M,Y,J\r\n"
       "G=J\r\n"
       "J=G+10000\r\n"
       "juld D,M,Y,J\r\n"
       "list 'JULD';G;D;M;Y\\\r\n"
       "Q=5\r\n"
       "memc 2M\r\n"
       "memc\r\n"
       "list 'MEMC';Q;M[1,1]\\\r\n"
       "list 'END'\r\n"
       "wait\r\n";
  return p;
}

// The numbers printed after a row's tag, in the number-to-text form.
std::vector<double> figures(const scenario::Dump& d, const std::string& tag) {
  for (int r = 1; r <= scenario::Dump::kRows; ++r) {
    const std::string& row = d.row(0, r);
    if (row.rfind(tag, 0) != 0) continue;
    std::vector<double> out;
    const char* p = row.c_str() + tag.size();
    char* end = nullptr;
    for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
      out.push_back(v);
      p = end;
    }
    return out;
  }
  ADD_FAILURE() << "no row " << tag << "\n" << d.text(0);
  return {};
}

void expect_close(double got, double want, double relative, const std::string& what) {
  EXPECT_NEAR(got, want, relative * std::max(1.0, std::fabs(want))) << what;
}

TEST(NumericsLesson, PrintsTheFiguresOfEveryMethod) {
  Session s;
  s.write("LESSON.MRT", lesson());
  auto r = s.run("", {"/R", "LESSON"});
  ASSERT_TRUE(r.has_dump) << r.err;
  EXPECT_EQ(r.status, 3);  // waiting at the program's last line
  const scenario::Dump& d = r.dump;
  ASSERT_EQ(d.row(0, 16), "END") << d.text(0);
  for (const scenario::Tone& t : d.tones) EXPECT_NE(t.freq, 111) << "an error was reported";

  // lira and dtrm
  const std::vector<double> x = test::model_solve({{4, 1, 2, 7}, {1, 5, 3, -2}, {2, 3, 6, 1.5L}});
  const std::vector<double> lira = figures(d, "LIRA");
  ASSERT_EQ(lira.size(), 3u);
  for (size_t i = 0; i < 3; ++i) expect_close(lira[i], x[i], 2e-6, "lira x" + std::to_string(i + 1));
  const double det = 4 * (5 * 6 - 3 * 3) - 1 * (1 * 6 - 3 * 2) + 2 * (1 * 3 - 5 * 2);
  EXPECT_EQ(figures(d, "DTRM"), std::vector<double>{det});

  EXPECT_EQ(figures(d, "POLI"), std::vector<double>{1 + 2 * 2 + 3 * 4});

  // apro: A, B, D, R, E
  const test::PowerExpFit pe = test::model_power_exp_fit(kX, kY);
  const std::vector<double> apro = figures(d, "APRO");
  ASSERT_EQ(apro.size(), 5u);
  expect_close(apro[0], pe.a, 1e-4, "apro A");
  expect_close(apro[1], pe.b, 1e-4, "apro B");
  expect_close(apro[2], pe.d, 1e-4, "apro D");
  expect_close(apro[3], pe.quality.r, 1e-5, "apro R");
  expect_close(apro[4], pe.quality.e, 1e-4, "apro E");

  // reak: P(1..3), R, E
  const test::PolynomialFit poly = test::model_polynomial_fit(kX, kY, 2);
  const std::vector<double> reak = figures(d, "REAK");
  ASSERT_EQ(reak.size(), 5u);
  for (size_t k = 0; k < 3; ++k) expect_close(reak[k], poly.c[k], 1e-4, "reak P" + std::to_string(k + 1));
  expect_close(reak[3], poly.quality.r, 1e-5, "reak R");
  expect_close(reak[4], poly.quality.e, 1e-4, "reak E");

  // user: the error it reports is the error of the parameters it prints,
  // and it is better than that of the two exact-fit points it starts from.
  const std::vector<double> user = figures(d, "USER");
  ASSERT_EQ(user.size(), 4u);
  auto rms = [&](double a1, double a2) {
    double sum = 0;
    for (size_t i = 0; i < kX.size(); ++i) sum += std::pow(a1 * std::pow(kX[i], a2) - kY[i], 2);
    return std::sqrt(sum / kX.size());
  };
  expect_close(user[2], rms(user[0], user[1]), 1e-4, "user H");
  EXPECT_LT(user[2], rms(1.9, std::log(13.1 / 1.9) / std::log(8.0)));
  EXPECT_GE(user[3], 0);
  EXPECT_EQ(d.row(0, 7), "KEPT keep");

  // ntgr: the midpoint sum of 100 sines, and X at the last midpoint
  const double b = double(4 * float(std::atan(1.0))), h = b / 100;
  double sum = 0;
  for (int k = 0; k < 100; ++k) sum += std::sin((k + 0.5) * h);
  const std::vector<double> ntgr = figures(d, "NTGR");
  ASSERT_EQ(ntgr.size(), 2u);
  expect_close(ntgr[0], sum * h, 1e-5, "ntgr R");
  expect_close(ntgr[1], 99.5 * h, 1e-5, "ntgr X");

  // tran: the square root of 2 and its cube root, all equations holding
  const std::vector<double> tran = figures(d, "TRAN");
  ASSERT_EQ(tran.size(), 4u);
  expect_close(tran[0], std::sqrt(2.0), 1e-5, "tran X1");
  expect_close(tran[1], std::cbrt(std::sqrt(2.0)), 1e-5, "tran X2");
  EXPECT_GT(tran[2], 0);
  EXPECT_EQ(tran[3], 0);

  // find and dlin on abcab
  const std::string text = "abcab";
  EXPECT_EQ(figures(d, "FIND"), (std::vector<double>{double(text.find("ab", 1) + 1), 5}));
  // data copied the two lines after the label; curr: L1 after tran, R2 of
  // the lira matrix, the table's count; umem 1 leaves no 1-D arrays
  EXPECT_EQ(d.row(0, 11), "DATA ! second");
  EXPECT_EQ(figures(d, "CURR"), (std::vector<double>{2, 3, 3}));
  EXPECT_EQ(figures(d, "UMEM"), std::vector<double>{0});
  // juld: the day number of 12 April 1961 (Julian day at midnight) and
  // the date 10000 days on, from the standard library's calendar. The day
  // number ends in .5 and is printed to seven digits, so rounded up.
  using namespace std::chrono;
  const double epoch = 2440587.5;  // 1 January 1970
  const double flight =
      std::floor(double(sys_days{year{1961} / 4 / 12}.time_since_epoch().count()) + epoch + 0.5);
  const year_month_day later{sys_days{year{1961} / 4 / 12} + days{10000}};
  EXPECT_EQ(figures(d, "JULD"),
            (std::vector<double>{flight, double(unsigned(later.day())), double(unsigned(later.month())),
                                 double(int(later.year()))}));
  EXPECT_EQ(figures(d, "MEMC"), (std::vector<double>{0, 0}));
}

// A singular system stops the lesson with the report at the lira line.
TEST(NumericsLesson, ASingularSystemIsReportedAtItsLine) {
  Session s;
  s.write("SING.MRT",
          "size [2] X\r\nsize [2,3] M\r\nM[1,1]=1\r\nM[1,2]=2\r\nM[2,1]=2\r\nM[2,2]=4\r\n"
          "  lira X;M\r\nlist 'not here'\r\n");
  auto r = s.run("<Esc>", {"/R", "SING"});
  ASSERT_TRUE(r.has_dump) << r.err;
  EXPECT_EQ(r.dump.row(0, 25), "система не имеет решения в строке 7 , столбец 10") << r.dump.text(0);
  EXPECT_FALSE(r.dump.contains(0, "not here"));
}

}  // namespace
}  // namespace torva
