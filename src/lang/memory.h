// The two memory figures the system tests against its thresholds, measured
// from fixed pools: texts (program lines, string variables, text table) and
// all storage (the texts plus the arrays and work storage).
#pragma once
#include <cstddef>

namespace torva {
struct Context;

constexpr long kTextPoolBytes = 262144;
constexpr long kFarPoolBytes = 4194304;

long text_memory(const Context& cx);  // bytes still free for texts
// Whether the text pool can take a string variable that grows from `from`
// to `to` characters; a store it cannot hold is the out-of-string-space
// fault.
inline bool text_pool_holds(const Context& cx, size_t from, size_t to) {
  return to <= from || long(to - from) <= text_memory(cx);
}
long free_memory(const Context& cx);  // bytes still free in all storage
// Number of 4-byte array elements a program may declare: (free at start - 100000) / 4.
float initial_memory_budget(const Context& cx);
}  // namespace torva
