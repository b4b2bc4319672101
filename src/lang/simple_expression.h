// evaluate_simple: the short expression form of index texts and sizes.
#pragma once
#include <string_view>

namespace torva {
struct Context;

// Adds one to the error column before each character examined; sets the
// error number (0 on success; otherwise the value must not be used). Never
// reports. Overflow is the fault of single().
float evaluate_simple(Context& cx, std::string_view text);
}  // namespace torva
