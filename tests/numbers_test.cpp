#include "lang/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "pc/fault.h"

namespace torva {
namespace {

int fault_of(auto&& f) {
  try {
    f();
  } catch (const Fault& e) {
    return e.code;
  }
  return 0;
}

TEST(Single, RoundsToFloat) {
  EXPECT_EQ(single(0.1), 0.1f);
  EXPECT_EQ(single(1.0 / 3), 1.0f / 3);
  EXPECT_EQ(single(-2.5), -2.5f);
  EXPECT_EQ(single(1e-50), 0.0f);  // underflow is quiet
  EXPECT_EQ(single(FLT_MAX), FLT_MAX);
  // Just above FLT_MAX but below the rounding midpoint still rounds down.
  EXPECT_EQ(single(0x1.fffffefp+127), FLT_MAX);
}

TEST(Single, OverflowAndUndefinedAreFaultSix) {
  for (double v : {1e39, -1e39, 0x1.ffffffp+127, HUGE_VAL, -HUGE_VAL, std::nan("")})
    EXPECT_EQ(fault_of([&] { single(v); }), fault::kOverflow) << v;
}

TEST(RoundEven, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double in;
    int64_t out;
  } cases[] = {{2.5, 2},
               {3.5, 4},
               {0.5, 0},
               {1.5, 2},
               {-0.5, 0},
               {-1.5, -2},
               {-2.5, -2},
               {0.6, 1},
               {1.4, 1},
               {2.4999, 2},
               {7, 7},
               {-7.51, -8},
               {1e6 + 0.5, 1000000},
               {4503599627370497.0, 4503599627370497}};
  for (auto c : cases) EXPECT_EQ(round_even(c.in), c.out) << c.in;
}

TEST(RoundEven, SaturatesFarOutside) {
  EXPECT_EQ(round_even(1e30), INT64_MAX);
  EXPECT_EQ(round_even(-1e30), INT64_MIN);
  EXPECT_EQ(round_even(std::nan("")), 0);
}

TEST(NumberText, Forms) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {0, " 0"},
      {-0.0f, " 0"},
      {12, " 12"},
      {-12, "-12"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {0.05f, " .05"},
      {1200, " 1200"},
      {12.5f, " 12.5"},
      {1e7f, " 1E+07"},
      {-1e7f, "-1E+07"},
      {12345678, " 1.234568E+07"},
      {9999999, " 9999999"},
      {1000000, " 1000000"},
      {1234567.5f, " 1234568"},     // a dropped 5 rounds up
      {12345675, " 1.234568E+07"},  // exactly half at the eighth digit: up
      {123456.75f, " 123456.8"},
      {0.1f, " .1"},
      {1.0f / 3, " .3333333"},
      {2.0f / 3, " .6666667"},
      {1e-7f, " .0000001"},   // exponent -7 is still plain
      {1.5e-7f, " 1.5E-07"},  // but the last digit at 10^-8 is not
      {1e-8f, " 1E-08"},
      {0.00001234f, " 1.234E-05"},
      {FLT_MAX, " 3.402823E+38"},
      {1e-38f, " 9.999999E-39"},    // the float's exact expansion is 9.99999935E-39
      {1.4e-45f, " 1.401298E-45"},  // smallest denormal
      {0.99999994f, " .9999999"},
      {9999999.5f, " 1E+07"},  // rounds up into a new digit
      {3.141593f, " 3.141593"},
      {-89.99998f, "-89.99998"},
  };
  for (auto c : cases) EXPECT_EQ(number_text(c.v), c.text) << c.v;
}

// The seven digits come from the exact expansion, not from a library that
// rounds at another place. Powers of two have exact expansions of at most
// 105 significant digits, so a long printf gives them exactly; round that at
// the eighth digit, half up, and compare with the value the text stands for.
TEST(NumberText, AgreesWithExactExpansionForPowersOfTwo) {
  for (int e = -149; e <= 127; e++) {
    float v = std::ldexp(1.0f, e);
    char buf[200];
    std::snprintf(buf, sizeof buf, "%.120e", double(v));
    std::string s(buf);
    long d = std::atol((s.substr(0, 1) + s.substr(2, 6)).c_str());
    int last = std::atoi(s.c_str() + s.find('e') + 1) - 6;
    if (s[8] >= '5') d++;
    char expect[40];
    std::snprintf(expect, sizeof expect, "%lde%d", d, last);
    std::string text = number_text(v);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), std::strtod(expect, nullptr)) << e << text;
    EXPECT_LE(text.size(), 14u) << text;
  }
}

TEST(PrintForm, AddsOneBlank) {
  EXPECT_EQ(print_form(12), " 12 ");
  EXPECT_EQ(print_form(-7), "-7 ");
  EXPECT_EQ(print_form(0.5f), " .5 ");
  EXPECT_EQ(print_form(1e7f), " 1E+07 ");
}

TEST(TextToNumber, LeadingNumber) {
  struct Case {
    const char* text;
    float v;
  } cases[] = {
      {"12.5", 12.5f},
      {"  12", 12},
      {"-1.5E3", -1500},
      {"+7", 7},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {".5", 0.5f},
      {"-.25", -0.25f},
      {"5.", 5},
      {".", 0},
      {"-", 0},
      {"+.", 0},
      {"1.5.5", 1.5f},
      {"1..2", 1},
      {"1e", 1},
      {"1e+", 1},
      {"2E-2", 0.02f},
      {"2e2", 200},
      {"3D2", 300},
      {"3d-1", 0.3f},
      {"1E5X", 100000},
      {"- 5", 0},
      {"1 2", 1},
      {"0.1", 0.1f},
      {"007", 7},
      {"1E-50", 0},
      {"1E-45", 1.4e-45f},
      {"3.4028234E38", FLT_MAX},
      {"0000000000000000000000000000000000000012", 12},
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000001", 0},
      {"123456789012", 123456789012.0f},
      {"16777217", 16777216.0f},
      {"1E+0000000000000000000000000000000000002", 100},
  };
  for (auto c : cases) EXPECT_EQ(text_to_number(c.text), c.v) << c.text;
}

TEST(TextToNumber, TooLargeIsOverflow) {
  for (const char* t :
       {"1E39", "-1E39", "1E999", "99999999999999999999999999999999999999999", "1E99999999999999999999"})
    EXPECT_EQ(fault_of([&] { text_to_number(t); }), fault::kOverflow) << t;
}

TEST(TextToNumber, RoundTripsTheNumberText) {
  for (float v : {12.5f, -0.05f, 1e7f, 12345678.0f, 3.141593f, 1e-20f, 0.3333333f})
    EXPECT_EQ(text_to_number(number_text(v)), std::stof(number_text(v))) << v;
}

}  // namespace
}  // namespace torva
