// Where each label line of the program store stands, so that a jump to a
// label need not compare all 1000 lines every time. Built on the first label
// jump after the store changed, and kept while the store stands still.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

namespace torva {
struct Context;

struct LabelIndex {
  bool built = false;
  uint64_t store_changes = 0;  // the store's change counter it was built at
  // Upper-cased label text (leading blanks removed) -> its line, or -1 when
  // more than one line holds it.
  std::unordered_map<std::string, int> line;
};

// Line of the label with this key (ASCII letters already upper-cased): the
// line number, 0 when no line holds it, -1 when several do.
int find_label(Context& cx, const std::string& key);

}  // namespace torva
