// size, sort, mina, maxa, suma, incr, decr, radi and grds.
#include <string>
#include <utility>

#include "core/context.h"
#include "lang/error_report.h"
#include "lang/expression.h"
#include "lang/memory.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "lang/storage.h"
#include "numerics/numeric_commands.h"
#include "pc/fault.h"

namespace torva {

namespace {

constexpr float kMaxTextLines = 850;
constexpr float kMaxArraySize = 32000;
constexpr double kTextReserve = 32000;  // bytes kept free beside a new text table

// Letters number from 1 (A is 1, Z is 26), which leaves 0 free to mean no letter found yet.
int letter_of(char c) { return c - 'A' + 1; }

void declare_text_table(Context& cx) {
  float n = evaluate_expression(cx, cx.sh.line, 5);
  if (cx.sh.error_number != 0) {
    report_error(cx);
    return;
  }
  // Written as a negated range test so that a NaN is refused too. The test comes before rounding,
  // so 0.9 and 850.4 are both errors.
  if (!(n >= 1 && n <= kMaxTextLines) ||
      double(n) * Storage::kTextWidth + kTextReserve > double(free_memory(cx))) {
    raise_error(cx, err::bad_array_sizes, 6);
    return;
  }
  int lines = int(round_even(n));
  cx.mem.text_capacity = lines;
  cx.mem.text_count = lines;
  blank_text_table(cx);
}

// A failed declaration leaves its group empty, so no letter keeps a slot
// in storage that was never made.
void discard_group(Context& cx, bool two_d) {
  if (two_d) reset_2d_group(cx);
  else reset_1d_group(cx);
}

void declare_arrays(Context& cx) {
  const std::string& line = cx.sh.line;
  const size_t len = line.size();
  cx.sh.error_column = 7;
  // The expression starts at column 7, right after the bracket in column 6.
  IndexResult ix = parse_index(cx, line, 7);
  if (cx.sh.error_number != 0) {
    report_error(cx);
    return;
  }
  if (!(ix.first >= 1 && ix.first <= kMaxArraySize)) {
    raise_error(cx, err::bad_value, 7);
    return;
  }
  const bool two_d = ix.kind == 2;
  if (two_d && !(ix.second >= 1 && ix.second <= kMaxArraySize)) {
    // The search result is a 0-based position, so adding 1 gives the comma's column: in "size
    // [3,0] A" the error points at column 8.
    raise_error(cx, err::bad_value, int(line.find(',', 6)) + 1);
    return;
  }

  // Both sizes are valid by now, so a bad size leaves the old arrays of this group intact. From
  // here on they are gone, even if the letter list turns out wrong.
  discard_group(cx, two_d);
  if (two_d) {
    cx.mem.a2.rows = int(round_even(ix.first));
    cx.mem.a2.cols = int(round_even(ix.second));
  } else {
    cx.mem.a1.length = int(round_even(ix.first));
  }

  // In "size [10] A;B" the bracket closes at column 9, so letters are read at columns 11 and 13.
  // The characters between them are not examined.
  const size_t close = ix.after - 1;  // column of "]"
  size_t column = close + 2;
  if (column > len) {
    discard_group(cx, two_d);
    raise_error(cx, err::syntax, int(close + 1));
    return;
  }
  for (; column <= len; column += 2) {
    char ch = column_char(cx, column);
    if (!is_upper_letter(ch)) {
      discard_group(cx, two_d);
      raise_error(cx, err::syntax, int(column));
      return;
    }
    // Slots count from 1 because 0 marks a letter without an array. A letter given twice keeps the
    // later slot, while the earlier one still counts as a member and takes up space.
    if (two_d) cx.mem.a2.slot[letter_of(ch)] = ++cx.mem.a2.members;
    else cx.mem.a1.slot[letter_of(ch)] = ++cx.mem.a1.members;
  }

  const ArrayGroup1D& a1 = cx.mem.a1;
  const ArrayGroup2D& a2 = cx.mem.a2;
  // Both groups share one budget, counted in elements. The product is taken in double because
  // three arrays of 32000 by 32000 already make 3072000000 elements, more than a 32-bit int holds.
  double elements = double(a1.length) * a1.members + double(a2.rows) * a2.cols * a2.members;
  if (elements > double(cx.sh.memory_budget)) {
    discard_group(cx, two_d);
    raise_error(cx, err::bad_array_sizes, 5);
    return;
  }
  // Storage is made only after the budget check; every element starts at zero and the other
  // group's block is untouched.
  if (two_d) cx.mem.a2.block.assign(size_t(a2.rows) * a2.cols * a2.members, 0.0f);
  else cx.mem.a1.block.assign(size_t(a1.length) * a1.members, 0.0f);
}

// Texts compare by CP866 code, first difference deciding.
bool text_less(const std::string& a, const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Compared unsigned, since a signed char would put codes from 128 up before the Latin letters.
    unsigned char x = a[i], y = b[i];
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Bubble sort of elements 1..n, all n passes; equal elements keep their order.
template <typename Get, typename Less>
void bubble_sort(int n, bool descending, Get element, Less less) {
  // Each pass carries the largest remaining element (the smallest when descending) to the end, so
  // the next can stop one earlier: 3, 1, 2 becomes 1, 2, 3 in the first pass. Swapping only on a
  // strict difference is what keeps equal elements in order.
  for (int pass = 1; pass <= n; ++pass)
    for (int i = 1; i <= n - pass; ++i) {
      auto& a = element(i);
      auto& b = element(i + 1);
      if (descending ? less(a, b) : less(b, a)) std::swap(a, b);
    }
}

// Checks of the X;V commands; the array member of X, or 0 after an error.
int array_and_result(Context& cx, int& result) {
  // Expects the array letter in column 6 and the result letter in column 8. Each failure has
  // already raised its error when 0 comes back, so callers simply return.
  const size_t len = line_length(cx);
  if (len < 8) {
    raise_error(cx, err::syntax, int(len));
    return 0;
  }
  char c6 = column_char(cx, 6);
  if (!is_upper_letter(c6)) {
    raise_error(cx, err::unknown_symbol, 6);
    return 0;
  }
  int member = cx.mem.a1.slot[letter_of(c6)];
  if (member == 0) {
    raise_error(cx, err::no_such_array, 6);
    return 0;
  }
  char c8 = column_char(cx, 8);
  if (!is_upper_letter(c8)) {
    raise_error(cx, err::unknown_symbol, 8);
    return 0;
  }
  result = letter_of(c8);
  return member;
}

// Index of the first element that beats every earlier one.
template <typename Better>
void extreme_index(Context& cx, Better better) {
  // The result variable receives the index, not the value. Better must be strict for the first of
  // equals to win: maxa over 4, 9, 9 gives 2.
  int result = 0;
  int member = array_and_result(cx, result);
  if (member == 0) return;
  ArrayGroup1D& a = cx.mem.a1;
  int best = 1;
  for (int i = 2; i <= a.length; ++i)
    if (better(a.at(member, i), a.at(member, best))) best = i;
  cx.mem.var[result] = float(best);
}

void step_variable(Context& cx, float delta) {
  const size_t len = line_length(cx);
  if (len <= 5) raise_fault(fault::kIllegalCall);  // nothing after the keyword
  int first = 0;
  // Every listed letter is checked before anything changes, but only the first is stepped: "incr
  // A;B" adds 1 to A and leaves B alone.
  for (size_t column = 6; column <= len; column += 2) {
    char ch = column_char(cx, column);
    if (!is_upper_letter(ch)) {
      raise_error(cx, err::unknown_symbol, int(column));
      return;
    }
    if (first == 0) first = letter_of(ch);
  }
  cx.mem.var[first] = single(double(cx.mem.var[first]) + delta);
}

}  // namespace

void cmd_size(Context& cx) {
  if (line_length(cx) < 6) {
    raise_error(cx, err::syntax, 5);
    return;
  }
  if (column_char(cx, 6) == '[') declare_arrays(cx);
  else declare_text_table(cx);
}

void cmd_sort(Context& cx) {
  const size_t len = line_length(cx);
  // The layout is fixed, as in "sort X;N;D": array or $ in column 6, count in column 8, direction
  // in column 10.
  if (len != 10) {
    raise_error(cx, err::syntax, int(len));
    return;
  }
  char c6 = column_char(cx, 6);
  const bool table = c6 == '$';
  int member = 0;
  if (!table) {
    member = is_upper_letter(c6) ? cx.mem.a1.slot[letter_of(c6)] : 0;
    if (member == 0) {
      raise_error(cx, err::no_such_array, 6);
      return;
    }
  }
  char c8 = column_char(cx, 8);
  if (!is_upper_letter(c8)) {
    raise_error(cx, err::unknown_symbol, 8);
    return;
  }
  float count = cx.mem.var[letter_of(c8)];
  float limit = float(table ? cx.mem.text_count : cx.mem.a1.length);
  // The limit applies before the fraction is dropped: with 10 elements, 9.7 sorts the first 9 and
  // 10.5 is an error. Elements past the count stay where they are.
  if (!(count >= 1 && count <= limit)) {
    raise_error(cx, err::bad_value, 8);
    return;
  }
  const int n = int(count);  // a fractional count acts as its integer part
  char c10 = column_char(cx, 10);
  if (!is_upper_letter(c10)) {
    raise_error(cx, err::unknown_symbol, 10);
    return;
  }
  // Only a negative value sorts downwards; zero sorts upwards.
  const bool descending = cx.mem.var[letter_of(c10)] < 0;
  if (table) {
    auto& lines = cx.mem.text_table;
    bubble_sort(
        n, descending, [&](int i) -> std::string& { return lines[size_t(i - 1)]; }, text_less);
  } else {
    ArrayGroup1D& a = cx.mem.a1;
    bubble_sort(
        n, descending, [&](int i) -> float& { return a.at(member, i); },
        [](float x, float y) { return x < y; });
  }
}

void cmd_mina(Context& cx) {
  extreme_index(cx, [](float x, float best) { return x < best; });
}

void cmd_maxa(Context& cx) {
  extreme_index(cx, [](float x, float best) { return x > best; });
}

void cmd_suma(Context& cx) {
  int result = 0;
  int member = array_and_result(cx, result);
  if (member == 0) return;
  ArrayGroup1D& a = cx.mem.a1;
  float sum = 0;
  // Rounded to single precision after each addition, so the order of the elements can affect the
  // total.
  for (int i = 1; i <= a.length; ++i) sum = single(double(sum) + a.at(member, i));
  cx.mem.var[result] = sum;
}

void cmd_incr(Context& cx) { step_variable(cx, 1); }
void cmd_decr(Context& cx) { step_variable(cx, -1); }

// Only the mode changes; values already stored in variables are not converted.
void cmd_radi(Context& cx) { cx.sh.angle_mode = 0; }
void cmd_grds(Context& cx) { cx.sh.angle_mode = 1; }

}  // namespace torva
