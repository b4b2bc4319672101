// Small readers shared by the line executor and the string items: 1-based
// positions in the line buffer, and the report of a sub-parser's error.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "core/context.h"
#include "lang/error_report.h"
#include "lang/storage.h"
#include "pc/fault.h"

namespace torva::line_scan {

// The longest text a string variable may hold.
inline constexpr size_t kMaxString = 32767;

// Character at 1-based position p, or NUL past the end.
inline char at(const std::string& s, size_t p) { return p >= 1 && p <= s.size() ? s[p - 1] : '\0'; }

// 1-based position of the first `what` at or after 1-based position `from`;
// 0 when there is none. Every search of a line for its next part is this.
inline size_t find_from(std::string_view s, std::string_view what, size_t from) {
  if (from < 1) from = 1;
  if (from > s.size()) return 0;
  size_t i = s.find(what, from - 1);
  return i == std::string_view::npos ? 0 : i + 1;
}
inline size_t find_from(std::string_view s, char ch, size_t from) {
  return find_from(s, std::string_view(&ch, 1), from);
}

inline bool failed(const Context& cx) { return !cx.sh.stop_message.empty(); }

// A sub-parser left an error number: report it where it was found.
inline bool report_if_error(Context& cx) {
  if (cx.sh.error_number == 0) return false;
  report_error(cx);
  return true;
}

inline bool in_range(float v, float lo, float hi) { return v >= lo && v <= hi; }

inline std::string& table_line(Context& cx, int v) { return cx.mem.text_table[size_t(v - 1)]; }

inline std::string fit_to_line(std::string s) {
  s.resize(kLineWidth, ' ');
  return s;
}

inline std::string trim_right(std::string_view s) {
  size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(s.substr(0, n + 1));
}

inline void check_length(const std::string& acc) {
  if (acc.size() > kMaxString) raise_fault(fault::kStringTooLong);
}

// $d or $X at the error column; reports and returns false on an error.
inline bool text_ref(Context& cx, int& ref) {
  ref = parse_text_ref(cx);
  return !report_if_error(cx);
}

}  // namespace torva::line_scan
