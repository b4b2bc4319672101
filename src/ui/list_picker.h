// A list of texts in a box; returns the chosen item number or a status.
#pragma once
#include <string>
#include <vector>

namespace torva {
struct Context;
// items[0] is item 1. Returns 1..count, 0 on Esc, -1..-3 when it cannot show.
int pick_from_list(Context& cx, const std::vector<std::string>& items, int count, int page_size, int top,
                   int left);
}  // namespace torva
