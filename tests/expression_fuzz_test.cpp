// Odd and random texts through both evaluators and the index parser: they
// must end with a known error number or a fault, never crash or read out of
// bounds (run under the sanitizers with `make asan`).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/context.h"
#include "lang/expression.h"
#include "lang/simple_expression.h"
#include "lang/storage.h"
#include "pc/fault.h"

namespace torva {
namespace {

// 0 means the text was evaluated without an error. An evaluator that starts to leave another
// number fails the fuzz tests until the number is added here.
const std::set<int> kExpressionErrors = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 14, 15, 28};
const std::set<int> kSimpleErrors = {0, 3, 9, 11};
const std::set<int> kFaults = {fault::kOverflow, fault::kDivisionByZero};

class ExpressionFuzz : public ::testing::Test {
 protected:
  Machine pc;
  Context cx{pc};

  // Slots are indexed by letter number, A being 1. A gets a 1-D array of three elements, B a 2 by
  // 2 array, and C stays without one.
  void declare_arrays() {
    cx.mem.a1.length = 3;
    cx.mem.a1.members = 1;
    cx.mem.a1.slot[1] = 1;
    cx.mem.a1.block = {1, 2, 3};
    cx.mem.a2.rows = 2;
    cx.mem.a2.cols = 2;
    cx.mem.a2.members = 1;
    cx.mem.a2.slot[2] = 1;
    cx.mem.a2.block = {1, 2, 3, 4};
  }

  // Runs every entry point over the text and checks that each ends with a
  // documented error number, a sane column, or one of the two faults.
  void check(const std::string& text, int start) {
    SCOPED_TRACE(testing::Message() << "text \"" << text << "\" start " << start);
    int len = int(text.size());
    try {
      cx.sh.error_number = 0;
      evaluate_expression(cx, text, start);
      EXPECT_TRUE(kExpressionErrors.count(cx.sh.error_number)) << cx.sh.error_number;
      EXPECT_GE(cx.sh.error_column, 1);
      // The column may lie past the text: an unknown function is reported three places after its
      // "&", so "&" alone, one character long, gives column 4.
      EXPECT_LE(cx.sh.error_column, len + 4);
    } catch (const Fault& f) {
      EXPECT_TRUE(kFaults.count(f.code)) << f.code;
    }
    try {
      // Column 0 shows whether the call stores a column of its own. The error number still holds
      // what the evaluation above left, perhaps a 6, so evaluate_simple has to set it itself to
      // pass the next check.
      cx.sh.error_column = 0;
      evaluate_simple(cx, text);
      EXPECT_TRUE(kSimpleErrors.count(cx.sh.error_number)) << cx.sh.error_number;
      EXPECT_GE(cx.sh.error_column, 1);
      EXPECT_LE(cx.sh.error_column, len + 1);
    } catch (const Fault& f) {
      EXPECT_TRUE(kFaults.count(f.code)) << f.code;
    }
    // With the arrays declared, the three letters cover a 1-D array, a 2-D array and a letter that
    // has none.
    for (int letter : {1, 2, 3}) {
      try {
        cx.sh.error_number = 0;
        cx.sh.error_column = 2;
        read_array_element(cx, letter, text);
        EXPECT_TRUE(kExpressionErrors.count(cx.sh.error_number)) << cx.sh.error_number;
      } catch (const Fault& f) {
        EXPECT_TRUE(kFaults.count(f.code)) << f.code;
      }
    }
    try {
      cx.sh.line = text;
      cx.sh.error_number = 0;
      cx.sh.error_column = start;
      // A negative start is raised to 0, since a conversion to size_t would turn -5 into a huge
      // position. Starts beyond the end are passed on as they are.
      IndexResult r = parse_index(cx, cx.sh.line, size_t(start < 0 ? 0 : start));
      if (cx.sh.error_number == 0) {
        // The position after the index may be one past the end marker, hence the + 1. After an
        // error it is not checked.
        EXPECT_LE(r.after, text.size() + 1);
      }
    } catch (const Fault& f) {
      EXPECT_TRUE(kFaults.count(f.code)) << f.code;
    }
  }

  void check_all_starts(const std::string& text) {
    // The starts lie before the text, at its beginning, around its end and far behind it. For
    // short texts some of them coincide, which only repeats a check.
    for (int start :
         {-5, 0, 1, 2, int(text.size()) - 1, int(text.size()), int(text.size()) + 1, int(text.size()) + 50})
      check(text, start);
  }
};

TEST_F(ExpressionFuzz, Corpus) {
  // Texts with a zero byte are built with an explicit length, because a plain literal would end at
  // that byte. The bracket runs of 99, 100 and 300 lie around the evaluator's limit of 100 frames.
  std::vector<std::string> corpus = {
      "",
      " ",
      "=",
      "==",
      "&",
      "&&&&",
      "&&&&&&&&(",
      "&RAN",
      "&RAN#",
      "&RAN##",
      "&ran#(",
      "[",
      "]",
      "[]",
      "A[",
      "A[]",
      "A[]]",
      "A[[",
      "A[,",
      "A[,]",
      "A[,,]",
      "B[,]",
      "B[1,]",
      "B[,1]",
      "B[1,2,3]",
      "A[A[1]]",
      "A[1]]",
      "((((",
      "))))",
      "()",
      "(()",
      "())",
      "?",
      "??",
      "?1",
      "?2",
      "?3",
      "?=",
      "@@",
      "@",
      "...",
      ".",
      "1.2.3.4.5",
      "0000000000000000000000001",
      "99999999999999999999999999999999999999999999999999",
      "1e39",
      "1E+39",
      "3^3^3^3^3",
      "9^9^9",
      "0^-1",
      "0^(0-1)",
      "(-1)^0.5",
      "-",
      "+",
      "*",
      "/",
      "^",
      "+-*/^",
      "1+-*/^2",
      "&SIN(",
      "&SIN()",
      "&SIN)",
      "&LOG(0)",
      "&SQR(-1)",
      "&ASN(2)",
      "&EXP(1000)",
      "&TAN(1.570796)",
      "&INT(",
      "&sin(&cos(&tan(&asn(&acs(&atn(1))))))",
      "A B C",
      "a",
      "\xa0\xa1",
      "\x01\x7f\xff",
      std::string(1, '\0'),
      std::string("1\0002", 3),
      "1;2",
      "$1",
      "'x'",
      "%DATE",
      "!",
      "#",
      std::string(300, '('),
      std::string(300, ')'),
      std::string(99, '(') + "1",
      std::string(100, '(') + std::string(100, ')'),
      std::string(200, '-') + "1",
      std::string(500, '1'),
      std::string(500, '.'),
      std::string(75, 'Z'),
      std::string(80, '['),
      "A[" + std::string(200, '(') + "]",
      "1/0",
      "0/0",
      "A[0.5]",
      "A[3.5]",
      "B[2.5,2.5]",
      "A[1e5]",
      "A[99999999999999999999999999999999999999999]",
      "&RAN#&RAN#",
      "2(&RAN#)",
  };
  // Fill 0 goes with row 1 and column 2, a 2-D fill in progress. Fill 2 goes with row and column
  // 0, a 1-D fill.
  for (float fill : {0.0f, 2.0f}) {
    cx.sh.fill_index = fill;
    cx.sh.fill_row = fill == 0 ? 1.0f : 0.0f;
    cx.sh.fill_col = fill == 0 ? 2.0f : 0.0f;
    for (bool arrays : {false, true}) {
      // The pass without arrays must come first. The resets below then clear them again before the
      // next fill value.
      if (arrays) declare_arrays();
      for (int mode : {-1, 0, 1}) {
        cx.sh.division_mode = mode;
        // The angle mode moves in step with the division mode, as 0, 1 and 2, so the nine possible
        // pairs are not all tried.
        cx.sh.angle_mode = float(mode + 1);
        for (const std::string& t : corpus) check_all_starts(t);
      }
      reset_1d_group(cx);
      reset_2d_group(cx);
    }
  }
}

TEST_F(ExpressionFuzz, RandomTexts) {
  static const char* pieces[] = {
      "0",     "1",     "2",     "9",     ".",     "1.5", "A",        "B",     "C",     "Z",     "a",
      "+",     "-",     "*",     "/",     "^",     "(",   ")",        "[",     "]",     ",",     "?",
      "?1",    "?2",    "@",     "=",     " ",     "&",   "&SIN(",    "&LOG(", "&SQR(", "&ASN(", "&ACS(",
      "&EXP(", "&INT(", "&FRC(", "&RAN#", "&sgn(", "A[",  "B[",       "A[]",   "B[,]",  "A[1]",  "B[1,2]",
      "\xa0",  ";",     "$",     "'",     "0^",    "1E9", "99999999",
  };
  // The fixed seed repeats the same texts on each run with the same standard library, so a failing
  // text can be had again.
  std::mt19937 rng(20240607);
  std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> count(0, 40);
  declare_arrays();
  for (int n = 0; n < 20000; n++) {
    std::string t;
    for (int k = count(rng); k > 0; k--) t += pieces[piece(rng)];
    // The cast comes before the subtraction because the generator's numbers are unsigned, and 0 -
    // 2 would wrap. The values run from -2 to 4.
    cx.mem.var[1] = float(int(rng() % 7) - 2);
    cx.mem.var[2] = float(rng() % 100) / 8;
    cx.sh.fill_index = float(rng() % 4);
    cx.sh.fill_row = float(rng() % 3);
    cx.sh.fill_col = float(rng() % 3);
    cx.sh.division_mode = int(rng() % 3) - 1;
    check(t, int(rng() % 5) - 1);
    // Stops at the first bad text, as later ones would only bury its report.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace torva
