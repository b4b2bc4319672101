// Pre-scanned lines against the text path: every line that has a
// pre-scanned form runs both ways and the outcomes must agree, for a few
// thousand generated programs (the sample program's tests run both ways
// too); a changed program runs as changed; and the pre-scan covers the
// shapes it is for.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "lang/expression.h"
#include "lang/fault_text.h"
#include "lang/prescan.h"
#include "lang/prescanned_run.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "sample_arrays.h"
#include "screen_rows.h"
#include "shell/run_control.h"

namespace torva {
namespace {

// Answers every key wait with the next key of a short cycle, and after
// enough polls types the interrupt key, so any generated program ends.
class Watchdog : public Frontend {
 public:
  explicit Watchdog(int pumps) : limit_(pumps) {}
  void present(const Machine&, bool) override {}
  void pump(Machine& pc) override {
    if (++pumps_ == limit_) pc.push_key(Key::ch(keycode::kInterrupt));
  }
  std::optional<Key> next_key(Machine&, std::optional<double> timeout) override {
    if (timeout) return std::nullopt;
    static const uint8_t cycle[] = {'7', keycode::kEnter, ' ', keycode::kEsc};
    return Key::ch(cycle[next_++ % 4]);
  }
  double time_of_day() const override { return 43200; }
  void today(int& d, int& m, int& y) const override { d = 1, m = 2, y = 2003; }
  void sleep(double) override {}

 private:
  int limit_, pumps_ = 0;
  unsigned next_ = 0;
};

struct BothWaysRun {
  std::vector<std::string> differences;
  long compared = 0;
  bool ended = false;  // the session ended (exit, a memory fault)
};

void collect(Context& cx, BothWaysRun& r) {
  cx.both_ways.on = true;
  cx.both_ways.on_difference = [&r](const std::string& d) { r.differences.push_back(d); };
}

// Some storage for the generated lines to meet: arrays A and B of 6,
// a 3 x 3 array C, strings and a text table.
void prepare(Context& cx, std::mt19937& rng) {
  static const float values[] = {0, 1, 2, 3, 0.5f, -1, 6, 2.5f, 1e30f, -7.25f, 1000, 3.5f};
  for (int i = 1; i <= 26; ++i) cx.mem.var[size_t(i)] = values[rng() % std::size(values)];
  cx.mem.str[1] = "ab";
  cx.mem.str[2] = "abab";
  cx.mem.str[3] = "";
  give_sample_arrays(cx.mem, 6, 1.5f);
  cx.mem.text_capacity = 3;
  cx.mem.text_count = 2;
  cx.mem.text_table.assign(3, std::string(75, ' '));
}

// Random lines: mostly the shapes the pre-scan covers, with operands and
// values that make them fail on purpose, and a few the pre-scan leaves to
// the text path. Jumps go forward, by label or by a positive offset.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}
  std::mt19937& rng() { return rng_; }

  std::vector<std::string> program() {
    std::vector<std::string> lines;
    const int n = 4 + int(pick(12));
    for (int i = 1; i <= n; ++i) {
      lines.push_back(line(i, n));
      if (pick(6) != 0) lines.push_back("@P" + std::to_string(i));
    }
    if (pick(3) == 0) lines.push_back("@P" + std::to_string(pick(n) + 1));  // a repeated label
    return lines;
  }

 private:
  std::mt19937 rng_;
  size_t pick(size_t n) { return size_t(rng_() % n); }
  template <size_t N>
  const char* one(const char* const (&v)[N]) {
    return v[pick(N)];
  }

  std::string operand(int depth) {
    static const char* const numbers[] = {"0", "1", "2", "0.5", ".5", "1.5.5", "3", "10", "99999999", "1000"};
    static const char* const letters[] = {"A", "B", "C", "I", "J", "X", "Z"};
    switch (pick(depth > 2 ? 3 : 8)) {
      case 0: return one(numbers);
      case 1:
      case 2: return one(letters);
      case 3: return std::string(pick(2) ? "A" : "B") + "[" + index() + "]";
      case 4: return "C[" + index() + "," + index() + "]";
      case 5: return "(" + expression(depth + 1) + ")";
      case 6: {
        static const char* const f[] = {"&SIN(", "&COS(", "&TAN(", "&ASN(", "&ACS(", "&ATN(", "&EXP(",
                                        "&LOG(", "&INT(", "&ABS(", "&SGN(", "&SQR(", "&FRC(", "&sqr("};
        return std::string(one(f)) + expression(depth + 1) + ")";
      }
      default: return "@";
    }
  }

  std::string index() {
    static const char* const forms[] = {"1",   "2",   "I", "J", "I+1", "J*2", "3",   "2.5",  "I-J",
                                        "1+1", "@-1", "0", "7", "6/I", "3 4", "0/Z", "Z/Z+1"};
    return one(forms);
  }

  std::string expression(int depth = 0) {
    static const char* const ops[] = {"+", "-", "*", "/", "^", "+", "*", " + ", " - "};
    std::string e = pick(8) == 0 ? "-" : "";
    e += operand(depth);
    for (size_t k = pick(4); k > 0; --k) e += std::string(one(ops)) + operand(depth);
    static const char* const odd[] = {"*-1", "2", "&RAN#", " ", "(", ")"};
    if (pick(20) == 0) e += one(odd);
    return e;
  }

  std::string target(int here, int n) {
    if (pick(3)) return "@P" + std::to_string(here + int(pick(size_t(n - here + 1))));
    return std::to_string(1 + pick(3)) + "\\";
  }

  std::string line(int here, int n) {
    static const char* const targets[] = {"A", "B", "I", "J", "X", "a"};
    static const char* const cmp[] = {"==", "<<", "<=", ">>", ">=", "|=", "=<"};
    std::string indent(pick(4) == 0 ? pick(3) + 1 : 0, ' ');
    switch (pick(11)) {
      case 0:
      case 1: return indent + one(targets) + "=" + expression();
      case 2: return indent + (pick(2) ? "A[" : "B[") + index() + "]=" + expression();
      case 3: return indent + "C[" + index() + "," + index() + "]=" + expression();
      case 4:
        return indent + "esli " + expression() + " " + one(cmp) + " " + expression() + "; " + target(here, n);
      case 5:
        return indent + "esli " + expression() + " " + (pick(2) ? "==" : "|=") + " " + (pick(2) ? "{" : "}") +
               expression() + "," + expression() + (pick(2) ? "} " : "{ ") + target(here, n);
      case 6: {
        static const char* const rhs[] = {"$2 ", "'ab' ", "$1 ", "''"};
        return indent + "esli $" + std::to_string(pick(4)) + one(cmp) + one(rhs) + target(here, n);
      }
      case 7: return indent + "goto " + target(here, n);
      case 8: {
        static const char* const items[] = {"$1", "'ab'", "$2", "A", "X", "$3", "'x'", "$A", "%DATE"};
        std::string s = indent + "$" + std::to_string(pick(4)) + "=";
        for (size_t k = 1 + pick(3); k > 0; --k) s += std::string(one(items)) + (pick(2) ? " " : "+");
        return s;
      }
      case 9: {
        static const char* const other[] = {"!nul",  "!one",   "!err",  "! note",
                                            "A = 5", "incr I", "A:2.5", "list A"};
        return one(other);
      }
      default: return indent + "I=I+1";
    }
  }
};

// The lines from line 1 over the prepared storage, and on from the line
// after each stop; true when the session ended (exit, a memory fault).
bool run_from_line_1(Context& cx, const std::vector<std::string>& lines, std::mt19937& rng) {
  for (size_t i = 0; i < lines.size(); ++i) cx.sh.program.set(int(i) + 1, lines[i]);
  try {
    reset_run_state(cx);
    prepare(cx, rng);
    cx.sh.current_line = 1;  // continuing at line 1 keeps the prepared storage
    continue_run(cx);
    for (int k = 0; k < 30 && !cx.sh.stop_message.empty() && cx.sh.current_line > 0; ++k) {
      ++cx.sh.current_line;
      continue_run(cx);
    }
  } catch (const SessionEnd&) {
    return true;
  }
  return false;
}

BothWaysRun run_both_ways(const std::vector<std::string>& lines, std::mt19937& rng) {
  BothWaysRun r;
  Watchdog fe(200);
  Machine pc(&fe);
  Context cx(pc);
  collect(cx, r);
  r.ended = run_from_line_1(cx, lines, rng);
  r.compared = cx.both_ways.compared;
  return r;
}

TEST(BothWays, GeneratedProgramsRunAlikeBothWays) {
  Generator g(20261221);
  long compared = 0;
  int programs = 0;
  for (; programs < 3000; ++programs) {
    std::vector<std::string> lines = g.program();
    BothWaysRun r = run_both_ways(lines, g.rng());
    compared += r.compared;
    if (!r.differences.empty()) {
      std::string text;
      for (const std::string& l : lines) text += l + "\n";
      FAIL() << r.differences.front() << "\nprogram:\n" << text;
    }
  }
  EXPECT_GT(compared, 20000);  // the programs reach the pre-scanned shapes
}

// Where a run ends and what it leaves, for comparing two runs.
struct RunEnd {
  std::vector<uint32_t> numbers;   // the bits of the variables and the elements
  std::vector<std::string> texts;  // strings, text table, stop message, screen rows
  int current_line = 0, error_number = 0, error_column = 0;
  bool ended = false;
  bool operator==(const RunEnd&) const = default;
};

RunEnd run_end(const Context& cx, bool ended) {
  RunEnd e;
  auto bits = [&](float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    e.numbers.push_back(b);
  };
  for (float v : cx.mem.var) bits(v);
  for (float v : cx.mem.a1.block) bits(v);
  for (float v : cx.mem.a2.block) bits(v);
  e.texts.assign(cx.mem.str.begin(), cx.mem.str.end());
  e.texts.insert(e.texts.end(), cx.mem.text_table.begin(), cx.mem.text_table.end());
  e.texts.push_back(cx.sh.stop_message);
  for (int row = 1; row <= 25; ++row)
    e.texts.push_back(test::row_utf8(cx.pc.text, cx.pc.text.active_page(), row));
  e.current_line = cx.sh.current_line;
  e.error_number = cx.sh.error_number;
  e.error_column = cx.sh.error_column;
  e.ended = ended;
  return e;
}

// The program three times over with the run loop of ordinary runs, or with
// the proof mode's, which keeps every line's outcome from its text. (The
// ordinary loop carries out only lines whose plan an earlier pass built.)
RunEnd run_lines(std::vector<std::string> lines, std::mt19937 rng, bool both_ways) {
  lines.insert(lines.begin(), {"K=0", "@R"});
  lines.insert(lines.end(), {"K=K+1", "esli K << 3; @R"});
  Watchdog fe(200);
  Machine pc(&fe);
  Context cx(pc);
  cx.both_ways.on = both_ways;
  cx.both_ways.on_difference = [](const std::string& d) { ADD_FAILURE() << d; };
  const bool ended = run_from_line_1(cx, lines, rng);
  return run_end(cx, ended);
}

// The ordinary run loop carries the commonest lines out itself and keeps
// the current line to itself between them: generated programs end where
// and as the proof mode's loop, whose lines keep their text's outcome, ends.
TEST(BothWays, TheOrdinaryRunLoopEndsAsTheTextPathDoes) {
  Generator g(1221);
  for (int programs = 0; programs < 2000; ++programs) {
    const std::vector<std::string> lines = g.program();
    std::mt19937 rng(g.rng()());
    RunEnd fast = run_lines(lines, rng, false), text = run_lines(lines, rng, true);
    if (!(fast == text)) {
      std::string listing;
      for (const std::string& l : lines) listing += l + "\n";
      FAIL() << "ended at line " << fast.current_line << " (error " << fast.error_number << " at "
             << fast.error_column << "), from the text at line " << text.current_line << " (error "
             << text.error_number << " at " << text.error_column << "); program:\n"
             << listing;
    }
  }
}

// Lines with a pre-scanned form whose run must leave everything to the
// text path: each reports what the line executor reports for its text.
TEST(BothWays, FailingLinesReportAsFromTheirText) {
  const char* const cases[] = {
      "A=1/Z",
      "A=Z/Z",
      "A=B[1]",
      "A=2*C[9,1]",
      "A[9]=1",
      "A=&LOG(Z)",
      "A=&SQR(-1)",
      "A=&ASN(2)",
      "A=(-8)^(1/3)",
      "A=&ACS(-1-1)",
      "goto 1001",
      "goto -1\\",
      "Q[Z]=1",
      "A=B[Z+1]",
      "  A=1/(Z*2)",
      "esli Z == 0; 1001",
      "esli Z << 1/Z; 3",
      "esli Z == {1,1/Z} 3",
      "A=0^(0-1)",
  };
  for (const char* line : cases) {
    Watchdog fe(1000);
    Machine pc(&fe);
    Context cx(pc);
    BothWaysRun r;
    collect(cx, r);
    cx.sh.command_mode = true;  // the error is kept, not shown
    cx.sh.program.set(1, line);
    try {
      run_program(cx);
    } catch (const SessionEnd&) {
      ADD_FAILURE() << line;
    }
    EXPECT_EQ(cx.sh.current_line, 1) << line;
    EXPECT_EQ(cx.both_ways.compared, 1) << line;  // it had a form of its own
    for (const std::string& d : r.differences) ADD_FAILURE() << d;
    const int error = cx.sh.error_number, column = cx.sh.error_column;
    const std::string message = cx.sh.stop_message;
    EXPECT_FALSE(message.empty()) << line;

    Context text(pc);
    text.sh.command_mode = true;
    text.sh.executing_line = 1;
    text.sh.line = line;
    execute_guarded(text);
    EXPECT_EQ(text.sh.stop_message, message) << line;
    EXPECT_EQ(text.sh.error_number, error) << line;
    EXPECT_EQ(text.sh.error_column, column) << line;
  }
}

// A program changed between runs, or while it is stopped, runs its new text.
TEST(BothWays, AChangedProgramRunsAsChanged) {
  Watchdog fe(100000);
  Machine pc(&fe);
  Context cx(pc);
  cx.sh.program.set(1, "A=A+2");
  cx.sh.program.set(2, "stop");
  cx.sh.program.set(3, "B=A*10");
  cx.sh.command_mode = true;
  run_program(cx);
  EXPECT_EQ(cx.mem.var[1], 2);
  cx.sh.program.set(1, "A=A+5");
  run_program(cx);
  EXPECT_EQ(cx.mem.var[1], 5);
  // Stopped at line 2; line 3 changes before the run continues.
  cx.sh.program.set(3, "B=A*100");
  cx.sh.program.set(2, "");
  EXPECT_EQ(cx.sh.current_line, 2);
  continue_run(cx);
  EXPECT_EQ(cx.mem.var[2], 500);
  // A label moved: the jump finds it where it is now.
  cx.sh.program.clear();
  cx.sh.program.set(1, "goto @L");
  cx.sh.program.set(2, "C=C+100");
  cx.sh.program.set(3, "@L");
  cx.sh.program.set(4, "C=C+1");
  run_program(cx);
  EXPECT_EQ(cx.mem.var[3], 1);
  cx.sh.program.erase(3);
  cx.sh.program.insert(2);
  cx.sh.program.set(2, "@L");
  run_program(cx);
  EXPECT_EQ(cx.mem.var[3], 101);
}

TEST(Prescan, CoversTheCommonShapesAndLeavesTheRest) {
  Machine pc;
  Context cx(pc);
  cx.sh.program.set(10, "@L");
  cx.sh.program.set(11, "@D");
  cx.sh.program.set(12, "  @d");
  using K = LinePlan::Kind;
  struct Case {
    const char* line;
    K kind;
  } cases[] = {
      {"", K::kBlank},
      {"   ", K::kBlank},
      {"! note", K::kComment},
      {"@L", K::kComment},
      {"!nul", K::kComment},
      {"A=A+1", K::kAssignment},
      {"  a=b*2", K::kAssignment},
      {"S=S+I*2", K::kAssignment},
      {"A[I]=A[I]+B[I]*2", K::kAssignment},
      {"C[I,J]=&SIN(X)^2+(1-Y)/3", K::kAssignment},
      {"A=-(B)", K::kAssignment},
      {"esli I << N; @L", K::kEsli},
      {"ESLI X == {0,10} @L", K::kEsli},
      {"esli X |= }0,1{ 5\\", K::kEsli},
      {"esli $1|=$2 @L", K::kEsli},
      {"esli $3<<'M' 2", K::kEsli},
      {"goto @L", K::kGoto},
      {"goto -2\\", K::kGoto},
      {"$1=$1 'ab'", K::kString},
      {"$1='A'+X", K::kString},
      // Commands whose error the text and the labels decide: the plan keeps
      // the error (a malformed esli, a missing or repeated label, a bad
      // operator).
      {"esli A << 5 @L", K::kError},
      {"goto @M", K::kError},
      {"goto @D", K::kError},
      {"esli A <= {1,5} @L", K::kError},
      {"goto", K::kError},
      // Left to the text path: odd mechanics, randomness, fills, other forms,
      // errors it would report, commands it does not know.
      {"A=2*-3", K::kText},
      {"A=2 3", K::kText},
      {"A=&RAN#", K::kText},
      {"A[]=?*?", K::kText},
      {"A = 5", K::kText},
      {"a=b[i]", K::kAssignment},
      {"A[i]=1", K::kText},
      {"A=B C", K::kText},
      {"A:2.5", K::kText},
      {"X#$3", K::kText},
      {"esli i << n; @L", K::kText},
      {"$1=%DATE", K::kText},
      {"$A='x'", K::kText},
      {"$1[2]=66", K::kText},
      {"list A", K::kText},
      {"1=2", K::kText},
      {"A=((((((((((((((((((((((1))))))))))))))))))))))", K::kText},
  };
  for (const Case& c : cases) EXPECT_EQ(int(build_line_plan(cx, c.line).kind), int(c.kind)) << c.line;
}

// The lines the run loop carries out itself, without a call.
TEST(Prescan, TheCommonestLinesRunInTheLoopItself) {
  Machine pc;
  Context cx(pc);
  cx.sh.program.set(10, "@L");
  using R = LinePlan::Run;
  struct Case {
    const char* line;
    R run;
    double addend;
  } cases[] = {
      {"", R::kBlank, 0},
      {"@L", R::kComment, 0},
      {"!one", R::kComment, 0},
      {"I=I+1", R::kAddToVariable, 1},
      {"X=Y-2.5", R::kAddToVariable, -2.5},
      {"X=X+-1", R::kOther, 0},
      {"I=1+I", R::kVariable, 0},
      {"S=S+I*2", R::kVariable, 0},
      {"A=B*2", R::kVariable, 0},
      {"A[I]=A[I]+1", R::kElement, 0},
      {"C[I,J]=1", R::kOther, 0},
      {"esli I << N; @L", R::kCompareJump, 0},
      {"esli I << N; 3", R::kOther, 0},
      {"esli X == {0,1} @L", R::kOther, 0},
      {"goto @L", R::kLabelJump, 0},
      {"goto 3", R::kOther, 0},
      {"$1=$1 'ab'", R::kOther, 0},
      {"list A", R::kOther, 0},
  };
  for (const Case& c : cases) {
    LinePlan p = build_line_plan(cx, c.line);
    EXPECT_EQ(int(p.run), int(c.run)) << c.line;
    if (c.run == R::kAddToVariable) {
      EXPECT_EQ(p.addend, c.addend) << c.line;
    }
  }
}

// Random well-formed expressions: where the pre-scanned form gives a
// value, the scanner gives the same bits and no error; where it declines,
// the scanner is the one that decides.
TEST(Prescan, ExpressionsGiveTheScannersValueToTheLastBit) {
  Generator g(7);
  Machine pc;
  Context cx(pc);
  int agreed = 0, declined = 0;
  for (int k = 0; k < 6000; ++k) {
    prepare(cx, g.rng());
    cx.sh.division_mode = int(g.rng()() % 3) - 1;
    cx.sh.angle_mode = float(g.rng()() % 2);
    cx.sh.executing_line = 17;
    std::vector<std::string> lines = g.program();
    for (const std::string& l : lines) {
      if (l.size() < 3 || l[1] != '=' || l[0] < 'A' || l[0] > 'Z') continue;
      PrescannedExpression e;
      if (!prescan_expression(l, 2, false, e)) continue;
      float fast = 0;
      bool ok;
      try {
        ok = evaluate_prescanned(cx, e, fast);
      } catch (const Fault&) {
        ok = false;
      }
      float slow = 0;
      int error = 0;
      try {
        slow = evaluate_expression(cx, l, 2);
        error = cx.sh.error_number;
      } catch (const Fault&) {
        error = -100;
      }
      if (!ok) {
        ++declined;
        continue;
      }
      ++agreed;
      ASSERT_EQ(error, 0) << l;
      ASSERT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << l << ": " << fast << " vs " << slow;
    }
  }
  EXPECT_GT(agreed, 3000);
  EXPECT_GT(declined, 100);
}

}  // namespace
}  // namespace torva
