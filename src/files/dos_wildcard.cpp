#include "files/dos_wildcard.h"

#include <vector>

#include "pc/cp866.h"

namespace torva {
namespace {

struct Parts {
  std::string_view base, ext;
};

Parts split_at_last_dot(std::string_view s) {
  size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

// One part against one part. Table of suffix matches, so that many stars in
// a long name stay quadratic instead of exponential.
bool part_match(std::string_view p, std::string_view n) {
  const size_t P = p.size(), N = n.size();
  std::vector<char> next(N + 1, 0), cur(N + 1, 0);
  next[N] = 1;  // empty mask rest matches only the empty name rest
  for (size_t i = P; i-- > 0;) {
    for (size_t j = N + 1; j-- > 0;) {
      bool m;
      if (p[i] == '*') m = next[j] || (j < N && cur[j + 1]);
      else if (p[i] == '?') m = j < N ? next[j + 1] : next[j];  // at the end: blank padding
      else m = j < N && cp866_upper(p[i]) == cp866_upper(n[j]) && next[j + 1];
      cur[j] = m;
    }
    std::swap(next, cur);
  }
  return next[0];
}

}  // namespace

bool dos_wildcard_match(std::string_view mask, std::string_view name) {
  Parts m = split_at_last_dot(mask), n = split_at_last_dot(name);
  return part_match(m.base, n.base) && part_match(m.ext, n.ext);
}

bool has_wildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

}  // namespace torva
