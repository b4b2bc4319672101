// Where each label line of the program store stands, so that a jump to a
// label need not compare all 1000 lines every time. Built on the first label
// jump after the store changed, and kept while the store stands still.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace torva {
struct Context;

struct LabelIndex {
  bool built = false;
  uint64_t store_changes = 0;  // the store's change counter it was built at
  // Upper-cased label text (leading blanks removed) -> its line, or -1 when
  // more than one line holds it.
  std::unordered_map<std::string, int> line;
  std::string key;  // the upper-cased key of the last lookup, its storage reused
};

// Line of the label written `text` (a jump's text from its "@" on; ASCII
// letters are upper-cased for the comparison): the line number, 0 when no
// line holds it, -1 when several do.
int find_label(Context& cx, std::string_view text);

}  // namespace torva
