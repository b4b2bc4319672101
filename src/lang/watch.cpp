/*
 * Compares the variables with a private copy after a line has run, notes those that differ on the
 * panel and brings the copy up to date. Whichever method is called first takes the copy, so a
 * first call to after_line notes nothing.
 */
#include "lang/watch.h"

#include <cstdint>
#include <cstring>

#include "core/context.h"
#include "lang/numbers.h"

namespace torva {

void VariableWatch::take(const Context& cx) {
  var_ = cx.mem.var;
  str_ = cx.mem.str;
  taken_ = true;
}

void VariableWatch::before_line(Context& cx, int n) {
  WatchPanel& w = cx.pc.watch;
  if (!taken_) take(cx);
  // The text is compared too, as the line under the same number may have changed.
  if (w.line != n || w.text != cx.sh.program[n]) {
    w.line = n;
    w.text = cx.sh.program[n];
    ++w.generation;
  }
}

void VariableWatch::after_line(Context& cx) {
  WatchPanel& w = cx.pc.watch;
  if (!taken_) {
    take(cx);
    return;
  }
  // Bits, not values: a NaN that stays is no change.
  for (int v = 1; v <= 26; ++v) {
    if (std::memcmp(&cx.mem.var[size_t(v)], &var_[size_t(v)], sizeof(float)) == 0) continue;
    var_[size_t(v)] = cx.mem.var[size_t(v)];
    w.note(std::string(1, char('A' + v - 1)), print_form(var_[size_t(v)]));
  }
  for (size_t s = 0; s < str_.size(); ++s) {
    if (cx.mem.str[s] == str_[s]) continue;
    str_[s] = cx.mem.str[s];
    w.note("$" + std::to_string(s), "'" + str_[s] + "'");
  }
}

}  // namespace torva
