// The files matching a DOS file specification, one fixed-layout line each.
#pragma once
#include <string>
#include <vector>

namespace torva {
struct Context;

// entries[1..count] are written (entries is resized to at least max + 1);
// `count` is the maximum on entry and the number written on return.
// Returns the status: -1, -2 success; 0..9 failures (count 0).
int list_directory(Context& cx, std::vector<std::string>& entries, int& count, int format,
                   int flags, const std::string& spec);
}  // namespace torva
