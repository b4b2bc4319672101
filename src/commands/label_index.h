// Where each label line of the program store stands, so that a jump to a
// label need not compare all 1000 lines every time. Built on the first
// label jump and forgotten whenever the store may have changed: at the
// start of every run, continue and typed line, and after the editor.
#pragma once
#include <string>
#include <unordered_map>

namespace torva {
struct Context;

struct LabelIndex {
  bool built = false;
  // Upper-cased label text (leading blanks removed) -> its line, or -1 when
  // more than one line holds it.
  std::unordered_map<std::string, int> line;
};

// Line of the label with this key (ASCII letters already upper-cased): the
// line number, 0 when no line holds it, -1 when several do.
int find_label(Context& cx, const std::string& key);
void forget_labels(Context& cx);

}  // namespace torva
