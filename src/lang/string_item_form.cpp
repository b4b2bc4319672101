/*
 * Classifies one item by its first character and finds its extent by position alone, evaluating
 * nothing.
 */
#include "lang/string_item_form.h"

#include "lang/line_scan.h"

namespace torva {

StringItemForm split_string_item(std::string_view line, size_t p) {
  using Kind = StringItemForm::Kind;
  StringItemForm f;
  const size_t len = line.size();
  auto fail = [&](size_t column) {
    f.error = err::syntax;
    f.error_column = int(column);
    return f;
  };
  const char c = p >= 1 && p <= len ? line[p - 1] : '\0';
  if (c == '$') {
    if (p >= len) return fail(len);
    f.kind = Kind::kReference;
    f.next = p + 3;
  } else if (c == '\'') {
    const size_t close = p < len ? line_scan::find_from(line, '\'', p + 1) : 0;
    if (close == 0) return fail(len);
    f.kind = Kind::kLiteral;
    // For 'AB' at p = 1, close is 4: two characters are taken from offset 1, and next is 6, past
    // the separator at 5.
    f.literal = line.substr(p, close - p - 1);
    f.next = close + 2;
  } else if (c >= 'A' && c <= 'Z') {
    f.kind = Kind::kNumber;
    f.next = p + 2;
  } else if (c == '%') {
    // next stays 0 here; percent_item works it out.
    f.kind = Kind::kPercent;
  } else {
    return fail(p);
  }
  return f;
}

}  // namespace torva
