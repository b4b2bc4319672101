/*
 * Resolves a jump's label through a hash map kept in the context, rescanning the whole program
 * when the store's change counter has moved.
 */
#include "core/label_index.h"

#include "core/context.h"
#include "pc/cp866.h"

namespace torva {

namespace {

void build(Context& cx) {
  LabelIndex& ix = cx.labels;
  ix.line.clear();
  for (int n = 1; n <= kProgramLines; ++n) {
    const std::string& stored = cx.sh.program[n];
    size_t b = stored.find_first_not_of(' ');
    if (b == std::string::npos || stored[b] != '@') continue;
    // Trailing blanks stay in the key: "  @ab " is held as "@AB ", which a jump to "@AB" does not
    // match.
    std::string key = stored.substr(b);
    for (char& c : key) c = ascii_upper(c);
    auto [at, fresh] = ix.line.emplace(std::move(key), n);
    if (!fresh) at->second = -1;
  }
  ix.built = true;
  ix.store_changes = cx.sh.program.changes();
}

}  // namespace

int find_label(Context& cx, std::string_view text) {
  // Both counters start at 0, so without the flag an index never built could pass as current.
  if (!cx.labels.built || cx.labels.store_changes != cx.sh.program.changes()) build(cx);
  std::string& key = cx.labels.key;
  key.assign(text);
  for (char& c : key) c = ascii_upper(c);
  auto at = cx.labels.line.find(key);
  return at == cx.labels.line.end() ? 0 : at->second;
}

}  // namespace torva
