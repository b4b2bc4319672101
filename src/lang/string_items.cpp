// The items of a string assignment: $d, $X, 'literal', a numeric variable,
// %DATE, %TIME, %CHR(n,k) and %MID($d,s,l); each is followed by one
// separator character that is never examined.
#include <cstdio>
#include <string_view>

#include "lang/errors.h"
#include "lang/expression.h"
#include "lang/line_executor.h"
#include "lang/line_scan.h"
#include "lang/numbers.h"
#include "lang/string_item_form.h"
#include "pc/cp866.h"

namespace torva {

using namespace line_scan;

namespace {

// %MID: l characters from s of a string variable or a full table line.
size_t mid_item(Context& cx, std::string& acc, size_t p) {
  const std::string& line = cx.sh.line;
  if (at(line, p + 5) != '$') {
    raise_error(cx, err::syntax, int(p + 5));
    return 0;
  }
  cx.sh.error_column = int(p + 6);
  int ref;
  if (!text_ref(cx, ref)) return 0;
  float s, l;
  // The search for the comma between s and l starts at p + 8, beyond the one that follows the
  // reference. In %MID($1,2,3) at p = 1 that is column 9, so the comma found is at 10, and next is
  // 14.
  size_t next = parse_two_arguments(cx, p + 6, s, l);
  if (next == 0) return 0;
  std::string_view source;
  if (ref >= 0) {
    source = cx.mem.str[size_t(ref)];
  } else {
    if (-ref > cx.mem.text_count) {
      raise_error(cx, err::array_too_small, cx.sh.error_column);
      return 0;
    }
    source = table_line(cx, -ref);
  }
  if (s > float(source.size())) {
    raise_error(cx, err::bad_value, cx.sh.error_column);
    return 0;
  }
  // A start before the first character or a negative length is a bad
  // argument to the substring operation itself.
  int64_t start = round_even(s), count = round_even(l);
  if (start < 1 || start > int64_t(kMaxString) || count < 0 || count > int64_t(kMaxString))
    raise_fault(fault::kIllegalCall);
  // A count past the end is cut there: start 3 and count 10 on ABCD append CD.
  if (size_t(start) <= source.size()) acc.append(source.substr(size_t(start - 1), size_t(count)));
  check_length(acc);
  return next;
}

// Picks the item by the four characters after the "%", in either case; for CHR and MID the fourth
// is the opening bracket, so a blank before it makes the name unknown. DATE and TIME return p + 6,
// past their five characters and the separator.
size_t percent_item(Context& cx, std::string& acc, size_t p) {
  const std::string& line = cx.sh.line;
  std::string name;
  for (size_t i = p + 1; i <= p + 4 && i <= line.size(); ++i) name += ascii_upper(line[i - 1]);
  char buf[16];
  if (name == "DATE") {
    int d, m, y;
    cx.pc.date(d, m, y);
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d % 100, m % 100, y % 10000);
    acc += buf;
    check_length(acc);
    return p + 6;
  }
  if (name == "TIME") {
    int h, m, s;
    cx.pc.time(h, m, s);
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h % 100, m % 100, s % 100);
    acc += buf;
    check_length(acc);
    return p + 6;
  }
  if (name == "CHR(") {
    float n, k;
    size_t next = parse_two_arguments(cx, p + 3, n, k);
    if (next == 0) return 0;
    if (!in_range(n, 0, 1024) || !in_range(k, 0, 255)) {
      raise_error(cx, err::bad_value, cx.sh.error_column);
      return 0;
    }
    // n is the count and k the character code: %CHR(3,42) appends ***.
    acc.append(size_t(round_even(n)), char(uint8_t(round_even(k))));
    check_length(acc);
    return next;
  }
  if (name == "MID(") return mid_item(cx, acc, p);
  raise_error(cx, err::syntax, int(p));
  return 0;
}

}  // namespace

// Adds one item to acc and returns the position of the next, or 0 when the item failed, which no
// real position can be. The result may lie past the end of the line, as the separator is counted
// whether or not it is there.
size_t append_string_item(Context& cx, std::string& acc, size_t p) {
  using Kind = StringItemForm::Kind;
  const std::string& line = cx.sh.line;
  cx.sh.error_column = int(p);
  const StringItemForm f = split_string_item(line, p);
  if (f.error != err::none) {
    raise_error(cx, f.error, f.error_column);
    return 0;
  }
  switch (f.kind) {
    case Kind::kReference: {
      cx.sh.error_column = int(p + 1);
      int ref;
      if (!text_ref(cx, ref)) return 0;
      if (ref >= 0) {
        acc += cx.mem.str[size_t(ref)];
      } else {
        if (-ref > cx.mem.text_count) {
          raise_error(cx, err::array_too_small, int(p + 1));
          return 0;
        }
        // Table lines are blank-filled to a fixed width, so the padding is cut here; %MID works on
        // the uncut line.
        acc += trim_right(table_line(cx, -ref));
      }
      break;
    }
    case Kind::kLiteral: acc += f.literal; break;
    case Kind::kNumber: acc += number_text(cx.mem.var[size_t(line[p - 1] - 64)]); break;
    case Kind::kPercent: return percent_item(cx, acc, p);
  }
  check_length(acc);
  return f.next;
}

// Reads "a,b)" where column + 1 holds the character before a. Both expressions are handed the line
// cut before their delimiter and the position just ahead of their first character. The first ")"
// after the comma ends b, so b cannot hold a round bracket of its own. Returns 0 on failure,
// otherwise the position after the ")" and one separator.
size_t parse_two_arguments(Context& cx, size_t column, float& a, float& b) {
  const std::string& line = cx.sh.line;
  cx.sh.error_column = int(column);
  size_t comma = find_from(line, ',', column + 2);
  if (comma == 0) {
    raise_error(cx, err::syntax, int(column));
    return 0;
  }
  a = evaluate_expression(cx, std::string_view(line).substr(0, comma - 1), int(column + 1));
  if (report_if_error(cx)) return 0;
  size_t close = find_from(line, ')', comma + 1);
  if (close == 0) {
    raise_error(cx, err::syntax, cx.sh.error_column);
    return 0;
  }
  b = evaluate_expression(cx, std::string_view(line).substr(0, close - 1), int(comma));
  if (report_if_error(cx)) return 0;
  return close + 2;
}

}  // namespace torva
