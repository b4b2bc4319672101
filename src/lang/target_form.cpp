/*
 * Splits a numeric line's left side and its bracketed index by position, without evaluating the
 * index texts. split_target settles the kind of target and leaves indexed ones to split_index,
 * which finds the closing bracket and passes the text between to split_inner. Once the indices
 * have values, check_target tests them against the arrays as they stand and returns an error with
 * its column, changing nothing.
 */
#include "lang/target_form.h"

#include "pc/cp866.h"

namespace torva {

IndexForm split_inner(std::string_view inner) {
  IndexForm f;
  f.closed = true;
  const size_t comma = inner.find(',');
  if (comma == std::string_view::npos) {
    f.first = inner;
    return f;
  }
  f.kind = 2;
  f.first = inner.substr(0, comma);
  f.second = inner.substr(comma + 1);
  return f;
}

IndexForm split_index(std::string_view line, size_t from, size_t open_after) {
  const size_t from0 = from < 1 ? 0 : from - 1;
  const size_t close = from0 < line.size() ? line.find(']', from0) : std::string_view::npos;
  if (close == std::string_view::npos) return IndexForm{};
  const size_t begin = open_after < 1 ? 0 : open_after - 1;
  // A "]" found before the opening position gives an empty index text; without the test the length
  // close - begin would wrap.
  IndexForm f = split_inner(begin < close ? line.substr(begin, close - begin) : std::string_view());
  f.after = close + 2;
  return f;
}

TargetForm split_target(std::string_view line) {
  TargetForm t;
  const size_t len = line.size();
  auto fail = [&](size_t column) {
    t.error = err::syntax;
    t.error_column = int(column);
    return t;
  };
  if (len < 3) return fail(len + 1);
  t.letter = ascii_upper(line[0]) - 64;
  if (line[1] != '[') return t;
  if (line[2] == ']') {
    t.kind = -1;
    t.name_end = 4;
  } else if (line[2] == ',') {
    if (len < 4 || line[3] != ']') return fail(4);
    t.kind = -2;
    t.name_end = 5;
  } else {
    t.index = split_index(line, size_t(kTargetIndexColumn), 3);
    if (!t.index.closed) return fail(len);
    t.kind = t.index.kind;
    t.name_end = t.index.after;
  }
  return t;
}

TargetCheck check_target(const Storage& mem, int letter, int kind, float i, float j, size_t name_end) {
  const int bracket = int(name_end) - 1;
  // Compared unrounded: with n = 10, 10.4 is refused although it rounds to 10. NaN is refused too.
  auto inside = [](float v, int n) { return v >= 1 && v <= float(n); };
  if (kind == 1) {
    if (mem.a1.slot[size_t(letter)] == 0) return {err::no_such_array, bracket};
    if (!inside(i, mem.a1.length)) return {err::bad_value, kTargetIndexColumn};
  } else {
    if (mem.a2.slot[size_t(letter)] == 0) return {err::no_such_array, bracket};
    if (!inside(i, mem.a2.rows)) return {err::bad_value, kTargetIndexColumn};
    // The column is fixed at 5, where j stands when i is one character, as in X[1,2].
    if (!inside(j, mem.a2.cols)) return {err::bad_value, kTargetIndexColumn + 2};
  }
  return {};
}

}  // namespace torva
