// evaluate_simple: numbers, variables, "?" and "@" with + - * / on two
// levels, scanned one character at a time with a virtual "=" at the end.
#include "lang/simple_expression.h"

#include "core/context.h"
#include "lang/arithmetic.h"
#include "lang/errors.h"
#include "lang/expression_scan.h"
#include "lang/numbers.h"

namespace torva {

// Keeps x as the current operand and m as the left operand of o; a and s set an additive operator
// and its left operand aside while a product is worked out. In 2+3*4 the "*" moves "+" and 2 into
// a and s, then the closing "=" first makes x = 3*4 = 12 and after that 2+12 = 14. A leading minus
// subtracts from the initial 0, and an empty text gives 0 without an error.
float evaluate_simple(Context& cx, std::string_view text) {
  Shared& sh = cx.sh;
  sh.error_number = err::none;
  float x = 0, m = 0, s = 0;
  char a = 0, o = 0;  // pending additive operator, last operator
  auto fail = [&](int n) {
    sh.error_number = n;
    return x;
  };
  // Resolves the last operator o into x; false on an error already set.
  auto resolve = [&]() {
    switch (o) {
      case '+':
      case '-':
      case '*': x = single(arithmetic::basic_exact(o, m, x)); break;
      case '/':
        if (x == 0) return fail(err::division_by_zero), false;
        x = single(double(m) / x);
        break;
      // o is "=" only after a "=" inside the text itself; the next operator, or the end, is then a
      // syntax error.
      case '=': return fail(err::syntax), false;
      default: break;
    }
    return true;
  };
  const size_t n = text.size();
  for (size_t i = 0; i <= n; i++) {
    char ch = i < n ? text[i] : '=';
    sh.error_column++;
    switch (ch) {
      case ' ': break;
      case '?':
        if (sh.fill_index > 0) {
          x = sh.fill_index;
        } else {
          if (sh.fill_row == 0 || sh.fill_col == 0) return fail(err::unknown_symbol);
          // A "?" that ends the text reads the virtual "=" here and fails as an unknown symbol.
          i++;
          sh.error_column++;
          char d = i < n ? text[i] : '=';
          if (d == '1') x = sh.fill_row;
          else if (d == '2') x = sh.fill_col;
          else return fail(err::unknown_symbol);
        }
        break;
      case '@': x = float(sh.executing_line); break;
      case '*':
      case '/':
        if (o == '+' || o == '-') {
          a = o;
          s = m;
        } else if (!resolve()) {
          return x;
        }
        o = ch;
        m = x;
        break;
      case '+':
      case '-':
      case '=':
        if (!resolve()) return x;
        m = s;
        s = 0;
        if (a == '+' || a == '-') x = single(arithmetic::basic_exact(a, m, x));
        m = x;
        a = 0;
        o = ch;
        break;
      default:
        // A number must open with a digit: ".5" is an unknown symbol.
        if (ch >= '0' && ch <= '9') {
          size_t end = i;
          while (end + 1 < n && is_number_char(text[end + 1])) end++;
          x = leading_number(text.substr(i, end - i + 1));
          sh.error_column += int(end - i);  // the run's characters were examined too
          i = end;
        } else if (ch >= 'A' && ch <= 'Z') {
          x = cx.mem.var[ch - 64];
        } else {
          return fail(err::unknown_symbol);
        }
    }
  }
  return x;
}

}  // namespace torva
