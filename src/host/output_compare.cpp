/*
 * Splits two texts into lines, decides whether they match under the chosen mode, and describes any
 * mismatch as a unified diff. compare_output drives this: outside exact mode it trims both sides
 * first, and numbers mode falls back to a word-by-word check only when the trimmed lines differ.
 * When the texts do not match, unified_diff has edit_script align the lines into one list of kept,
 * removed and added entries, then cuts that list into hunks. The expected text is the a side
 * throughout the diff.
 */
#include "host/output_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace torva {
namespace {

std::string trim_line(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

// Lines are trimmed before the tail is dropped, so a last line of only blanks goes too. Empty
// lines in the middle stay and still count.
std::vector<std::string> trimmed(std::vector<std::string> lines) {
  for (std::string& l : lines) l = trim_line(l);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) w.push_back(line.substr(i, j - i));
    i = j;
  }
  return w;
}

// The whole word as a number, or nothing.
std::optional<double> number_of(const std::string& w) {
  if (w.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(w.c_str(), &end);
  // The end pointer rejects words with a tail, such as "12abc"; isfinite rejects "inf", "nan" and
  // values that overflow.
  if (end != w.c_str() + w.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool numbers_match(const std::string& a, const std::string& b, double tolerance) {
  std::vector<std::string> wa = words(a), wb = words(b);
  if (wa.size() != wb.size()) return false;
  for (size_t i = 0; i < wa.size(); ++i) {
    if (wa[i] == wb[i]) continue;
    std::optional<double> x = number_of(wa[i]), y = number_of(wb[i]);
    if (!x || !y) return false;
    // The limit scales with the larger magnitude: at 1e-6, 100 and 100.00005 match (0.00005
    // against about 0.0001), but 0 and 1e-9 do not.
    if (std::fabs(*x - *y) > tolerance * std::max(std::fabs(*x), std::fabs(*y))) return false;
  }
  return true;
}

// Longest common subsequence table over the middle part, or all lines
// replaced when that part is too large to tabulate.
constexpr size_t kMaxCells = 4'000'000;

// Both indices are set for each op: a '-' holds the position reached in b, a '+' the one reached
// in a. Hunk headers rely on this.
struct Edit {
  char op;  // ' ', '-', '+'
  size_t a, b;
};

std::vector<Edit> edit_script(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  size_t pre = 0;
  while (pre < a.size() && pre < b.size() && a[pre] == b[pre]) ++pre;
  size_t suf = 0;
  // Subtracting pre keeps the suffix from reusing prefix lines. For "x" against "x", "x" the
  // prefix takes one line and the suffix must stay 0, or n would wrap around.
  while (suf < a.size() - pre && suf < b.size() - pre && a[a.size() - 1 - suf] == b[b.size() - 1 - suf])
    ++suf;
  const size_t n = a.size() - pre - suf, m = b.size() - pre - suf;
  std::vector<Edit> out;
  for (size_t i = 0; i < pre; ++i) out.push_back({' ', i, i});
  // The table has one extra row and column: 1999 changed lines on each side just fit, 2000 on each
  // side do not.
  if ((n + 1) * (m + 1) <= kMaxCells) {
    std::vector<uint32_t> t((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return t[i * (m + 1) + j]; };
    // Cell (i, j) is the longest common subsequence of the tails starting there, so filling runs
    // backwards from the zero border and the walk below can run forwards.
    for (size_t i = n; i-- > 0;)
      for (size_t j = m; j-- > 0;)
        at(i, j) = a[pre + i] == b[pre + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[pre + i] == b[pre + j]) {
        out.push_back({' ', pre + i++, pre + j++});
      } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
        out.push_back({'-', pre + i++, pre + j});  // what was expected first, as diff shows it
      } else {
        out.push_back({'+', pre + i, pre + j++});
      }
    }
  } else {
    for (size_t i = 0; i < n; ++i) out.push_back({'-', pre + i, pre});
    for (size_t j = 0; j < m; ++j) out.push_back({'+', pre + n, pre + j});
  }
  for (size_t k = 0; k < suf; ++k) out.push_back({' ', pre + n + k, pre + m + k});
  return out;
}

// With start 4, counts 1, 3 and 0 give "5", "5,3" and "4,0".
std::string range(size_t start, size_t count) {
  // Line numbers are 1-based; an empty range names the line before it.
  std::string s = std::to_string(count == 0 ? start : start + 1);
  if (count != 1) s += "," + std::to_string(count);
  return s;
}

}  // namespace

std::optional<CompareMode> compare_mode_named(std::string_view name) {
  if (name == "exact") return CompareMode::exact;
  if (name == "trim") return CompareMode::trim;
  if (name == "numbers") return CompareMode::numbers;
  return std::nullopt;
}

const char* compare_mode_name(CompareMode mode) {
  switch (mode) {
    case CompareMode::exact: return "exact";
    case CompareMode::numbers: return "numbers";
    case CompareMode::trim: break;
  }
  return "trim";
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    // A last line without "\n" still counts, while a final "\n" adds no empty line: "a" and "a\n"
    // both give one line.
    if (j == std::string_view::npos) j = text.size();
    lines.emplace_back(text.substr(i, j - i));
    i = j + 1;
  }
  return lines;
}

std::string unified_diff(const std::vector<std::string>& a, const std::vector<std::string>& b,
                         const std::string& a_name, const std::string& b_name) {
  if (a == b) return "";
  const std::vector<Edit> e = edit_script(a, b);
  constexpr size_t kContext = 3;
  std::string out = "--- " + a_name + "\n+++ " + b_name + "\n";
  size_t k = 0;
  while (k < e.size()) {
    while (k < e.size() && e[k].op == ' ') ++k;
    if (k == e.size()) break;
    size_t first = k >= kContext ? k - kContext : 0;
    // The hunk runs on while changes come closer than two contexts apart.
    size_t last = k;
    // Six equal lines between two changes keep them in one hunk; seven split it, so hunks never
    // overlap.
    for (size_t j = k; j < e.size(); ++j) {
      if (e[j].op != ' ') last = j;
      else if (j - last > 2 * kContext) break;
    }
    size_t end = std::min(e.size(), last + 1 + kContext);
    size_t na = 0, nb = 0;
    for (size_t j = first; j < end; ++j) {
      if (e[j].op != '+') ++na;
      if (e[j].op != '-') ++nb;
    }
    out += "@@ -" + range(e[first].a, na) + " +" + range(e[first].b, nb) + " @@\n";
    for (size_t j = first; j < end; ++j) {
      // Added lines must come from b, since their a index may be one past the end of a.
      const std::string& line = e[j].op == '+' ? b[e[j].b] : a[e[j].a];
      out += e[j].op + line + "\n";
    }
    k = end;
  }
  return out;
}

Comparison compare_output(std::string_view actual, std::string_view expected, const CompareOptions& o,
                          const std::string& expected_name, const std::string& actual_name) {
  std::vector<std::string> want = split_lines(expected), got = split_lines(actual);
  if (o.mode != CompareMode::exact) {
    want = trimmed(want);
    got = trimmed(got);
  }
  // Exact mode compares the raw texts because splitting hides a missing final line end.
  bool same = o.mode == CompareMode::exact ? actual == expected : want == got;
  if (!same && o.mode == CompareMode::numbers && want.size() == got.size()) {
    same = true;
    for (size_t i = 0; i < want.size() && same; ++i) same = numbers_match(got[i], want[i], o.tolerance);
  }
  Comparison c;
  c.same = same;
  if (!same) {
    // The diff compares text only, so once one line fails in numbers mode, lines that were within
    // tolerance but spelled differently show as changes too.
    c.diff = unified_diff(want, got, expected_name, actual_name);
    // Exact mode may differ only in a final line end, which lines do not show.
    if (c.diff.empty())
      c.diff = "--- " + expected_name + "\n+++ " + actual_name + "\n(the line ends differ)\n";
  }
  return c;
}

}  // namespace torva
