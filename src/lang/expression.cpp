// evaluate_expression: an operator-priority scanner over one character at a
// time, with an accumulator, a left operand, a pending operator and a stack
// of 100 frames. The exact mechanics decide what odd input means (2*-3 is
// -3), so they are kept as they are rather than tidied into a parser.
#include "lang/expression.h"
#include "lang/errors.h"

#include <cmath>
#include <cstdint>

#include "core/context.h"
#include "lang/arithmetic.h"
#include "lang/expression_scan.h"
#include "lang/numbers.h"
#include "lang/simple_expression.h"
#include "pc/fault.h"

namespace torva {

namespace {

// Stands outside the operator characters in use, and is positive so that a frame holding it is not
// taken for a priority frame.
constexpr int kNone = 64;  // the "no operator" code
constexpr int kFrames = 100;

// A pending operator is stored negated while it waits on the stack.
int priority(int op) { return arithmetic::operator_priority(op < 0 ? -op : op); }

constexpr uint32_t kRandom = arithmetic::pack_name("RAN#");

// A suspended operation: its left operand, the function waiting for the bracket's result, and its
// operator. A negative operator marks a frame pushed for priority; a positive one, kNone included,
// marks a "(".
struct Frame {
  float value;
  int function;
  int op;
};

struct Evaluator {
  Context& cx;
  std::string_view text;
  int length;  // with the end marker
  float acc = 0, left = 0;
  int op = kNone, function = 0, depth = 0;
  bool after_letter = false;  // only right after a letter may "[" follow
  Frame stack[kFrames];       // stack[depth - 1] is the top; only written frames are read

  Evaluator(Context& c, std::string_view t) : cx(c), text(t), length(int(t.size()) + 1) {}

  // Reads by 1-based position. The place just past the text yields an invented "=", so the last
  // reductions run through the same switch as the rest; places beyond it yield 0.
  char at(int p) const {
    if (p >= 1 && p <= int(text.size())) return text[size_t(p) - 1];
    return p == length ? '=' : 0;
  }
  bool fail(int n) {
    cx.sh.error_number = n;
    return false;
  }
  bool degrees() const { return cx.sh.angle_mode != 0; }
  int top_op() const { return depth > 0 ? stack[depth - 1].op : kNone; }

  // Computes left op acc into acc and clears the operator. The sign is dropped first because pop()
  // may have just restored a priority frame's negative operator.
  bool apply() {
    int o = op < 0 ? -op : op;
    if (o == kNone) return true;
    float r;
    if (int e = arithmetic::apply_operator(char(o), left, acc, cx.sh.division_mode, r)) return fail(e);
    left = acc;
    acc = r;
    op = kNone;
    return true;
  }

  bool push(float v, int f, int o) {
    if (depth > kFrames - 1) return fail(err::too_many_brackets);
    stack[depth++] = Frame{v, f, o};
    return true;
  }

  bool apply_function(int f) {
    if (f == 0) return true;
    if (int e = arithmetic::apply_function(f, acc, degrees(), acc)) return fail(e);
    return true;
  }

  bool pop() {
    if (depth < 1) return fail(err::too_many_brackets);
    depth--;
    if (!apply()) return false;
    const Frame& f = stack[depth];
    left = f.value;
    function = f.function;
    op = f.op;
    after_letter = false;
    int fn = function;
    function = 0;
    return apply_function(fn);
  }

  float run(int start);
};

float Evaluator::run(int start) {
  Shared& sh = cx.sh;
  sh.error_number = err::none;
  if (start < 0) start = 0;
  if (length <= start) {
    sh.error_column = 1;
    sh.error_number = err::string_length;
    return 0;
  }
  int expect = 0;  // 0 start or after "(" or a function name, 1 after an operator, -1 after an operand
  int letter = 0;
  int p = start + 1;
  // Every error stops the scan with the error column at the scan position.
  auto stop = [&](int n) {
    sh.error_column = p;
    if (n) sh.error_number = n;
    return acc;
  };
  // A fault (overflow, zero to a negative power) leaves the error column at
  // the scan position, where the report of the fault points.
  try {
    for (; p <= length; p++) {
      char ch = at(p);
      switch (ch) {
        case '?':
          if (expect == -1) return stop(err::syntax);
          left = acc;
          if (sh.fill_index > 0) {
            acc = sh.fill_index;
          } else {
            if (sh.fill_row == 0 || sh.fill_col == 0) return stop(err::unknown_symbol);
            char d = at(++p);
            if (d == '1') acc = sh.fill_row;
            else if (d == '2') acc = sh.fill_col;
            else return stop(err::unknown_symbol);
          }
          after_letter = false;
          expect = -1;
          break;
        case '@':
          if (expect == -1) return stop(err::syntax);
          left = acc;
          acc = float(sh.executing_line);
          after_letter = false;
          expect = -1;
          break;
        case '[': {
          if (!after_letter) return stop(err::syntax);
          const IndexForm index = split_index(text, size_t(p) + 1, size_t(p) + 1);
          if (!index.closed) return stop(err::syntax);
          sh.error_column = p;
          float v = read_array_element(cx, letter, index);
          if (sh.error_number != 0) return acc;  // the column is read_array_element's
          acc = v;
          p = int(index.after) - 1;
          after_letter = false;
          expect = -1;
          break;
        }
        case '&': {
          if (expect == -1) return stop(err::syntax);
          char written[4];
          for (int k = 0; k < 4; k++) written[k] = at(p + 1 + k);
          const uint32_t name = arithmetic::function_name(written);
          p += 3;
          const int found = arithmetic::function_number(name);
          after_letter = false;
          if (found) {
            function = found;
            expect = 0;
          } else if (name == kRandom) {
            left = acc;
            acc = std::uniform_real_distribution<float>(0.0f, 1.0f)(cx.rng);
            if (acc >= 1.0f) acc = 0;  // some libraries can round up to 1
            expect = -1;
            p++;
          } else {
            return stop(err::unknown_function);
          }
          break;
        }
        case '(':
          if (expect == -1) return stop(err::syntax);
          if (!push(acc, function, op)) return stop(err::none);
          acc = left = 0;
          function = 0;
          op = kNone;
          after_letter = false;
          expect = 0;
          break;
        case ')':
          if (!pop()) return stop(err::none);
          while (op < 0)
            if (!pop()) return stop(err::none);
          expect = -1;
          break;
        case '+':
        case '-':
        case '*':
        case '/':
        case '^':
          if (priority(ch) > priority(op)) {
            if (!push(left, function, -op)) return stop(err::none);
            left = acc;
            function = 0;
          } else {
            if (!apply()) return stop(err::none);
            while (top_op() < 0 && priority(top_op()) >= priority(ch))
              if (!pop() || !apply()) return stop(err::none);
          }
          op = ch;
          after_letter = false;
          expect = 1;
          break;
        case '=':
          if (!apply()) return stop(err::none);
          while (depth > 0 && top_op() < 0)
            if (!pop() || !apply()) return stop(err::none);
          break;
        case ' ': after_letter = false; break;
        default:
          if (is_number_char(ch)) {
            if (expect == -1) return stop(err::syntax);
            int end = p;
            while (end < int(text.size()) && is_number_char(text[size_t(end)])) end++;
            left = acc;
            acc = leading_number(text.substr(size_t(p) - 1, size_t(end - p + 1)));
            p = end;
            after_letter = false;
            expect = -1;
          } else if (ch >= 'A' && ch <= 'Z') {
            if (expect == -1) return stop(err::syntax);
            letter = ch - 64;
            left = acc;
            acc = cx.mem.var[letter];
            after_letter = true;
            expect = -1;
          } else {
            return stop(err::unknown_symbol);
          }
      }
    }
  } catch (const Fault&) {
    sh.error_column = p;
    throw;
  }
  sh.error_column = length;
  sh.error_number = depth != 0 ? err::bracket_mismatch : err::none;
  return acc;
}

// Element of a 1-D array by a float index already checked against the bounds.
// The rounded index is checked again so that storage out of step with its
// sizes is a fault, never a read of another array's element.
float element1(ArrayGroup1D& g, int slot, float i) {
  int64_t k = round_even(i);
  if (slot < 1 || k < 1 || k > g.length) raise_fault(fault::kInternal);
  size_t at = size_t(slot - 1) * size_t(g.length) + size_t(k - 1);
  if (at >= g.block.size()) raise_fault(fault::kInternal);
  return g.block[at];
}

// Arrays lie one after another, each row by row: with 3 rows and 4 columns, slot 2, row 2, column
// 3 is offset (1*3+1)*4+2 = 18.
float element2(ArrayGroup2D& g, int slot, float r, float c) {
  int64_t kr = round_even(r), kc = round_even(c);
  if (slot < 1 || kr < 1 || kr > g.rows || kc < 1 || kc > g.cols) raise_fault(fault::kInternal);
  size_t at = (size_t(slot - 1) * size_t(g.rows) + size_t(kr - 1)) * size_t(g.cols) + size_t(kc - 1);
  if (at >= g.block.size()) raise_fault(fault::kInternal);
  return g.block[at];
}

}  // namespace

float evaluate_expression(Context& cx, std::string_view text, int start) {
  Evaluator e(cx, text);
  return e.run(start);
}

float read_array_element(Context& cx, int letter, const IndexForm& index) {
  Shared& sh = cx.sh;
  Storage& mem = cx.mem;
  auto fail = [&](int n, int back) {
    sh.error_number = n;
    sh.error_column -= back;
    return 0.0f;
  };
  if (letter < 1 || letter > 26) return fail(err::syntax, 0);
  int s1 = mem.a1.slot[letter], s2 = mem.a2.slot[letter];
  if (index.empty()) {  // X[]: the element of the fill in progress
    if (s1 == 0) return fail(err::no_such_array, 1);
    sh.error_column++;
    if (!(sh.fill_index > 0)) return fail(err::syntax, 0);
    if (sh.fill_index < 1 || sh.fill_index > float(mem.a1.length)) return fail(err::bad_array_sizes, 0);
    return element1(mem.a1, s1, sh.fill_index);
  }
  if (index.comma_only()) {  // X[,]
    if (s2 == 0) return fail(err::no_such_array, 1);
    if (sh.fill_row == 0 || sh.fill_col == 0) return fail(err::syntax, 1);
    if (!(sh.fill_row >= 1 && sh.fill_row <= float(mem.a2.rows) && sh.fill_col >= 1 &&
          sh.fill_col <= float(mem.a2.cols)))
      return fail(err::bad_array_sizes, 1);
    return element2(mem.a2, s2, sh.fill_row, sh.fill_col);
  }
  if (index.kind == 1) {
    if (s1 == 0) return fail(err::no_such_array, 1);
    float i = evaluate_simple(cx, index.first);
    if (sh.error_number != 0) return 0;
    if (i < 1 || i > float(mem.a1.length)) return fail(err::bad_array_sizes, 1);
    return element1(mem.a1, s1, i);
  }
  if (s2 == 0) return fail(err::no_such_array, 1);
  const std::string_view rows = index.first, cols = index.second;
  if (rows.empty()) return fail(err::syntax, 0);
  float r = evaluate_simple(cx, rows);
  if (sh.error_number != 0) return 0;
  if (r < 1 || r > float(mem.a2.rows)) return fail(err::bad_array_sizes, 1);
  if (cols.empty()) return fail(err::syntax, 0);
  float c = evaluate_simple(cx, cols);
  if (sh.error_number != 0) return 0;
  if (c < 1 || c > float(mem.a2.cols)) return fail(err::bad_array_sizes, 1);
  return element2(mem.a2, s2, r, c);
}

}  // namespace torva
