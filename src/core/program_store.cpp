/*
 * Keeps the byte count and change counter in step with the lines at each write; a line number out
 * of range changes nothing.
 */
#include "core/program_store.h"

#include <utility>

namespace torva {

ProgramStore& ProgramStore::operator=(const ProgramStore& other) {
  if (this != &other) {
    lines_ = other.lines_;
    bytes_ = other.bytes_;
  }
  // The counter is never copied from the other store, as it could then match a value that an index
  // of the old lines was built at.
  ++changes_;
  return *this;
}

void ProgramStore::set(int n, std::string text) {
  if (n < 1 || n > kProgramLines) return;
  std::string& line = lines_[size_t(n)];
  bytes_ += long(text.size()) - long(line.size());
  line = std::move(text);
  ++changes_;
}

void ProgramStore::insert(int n) {
  if (n < 1 || n > kProgramLines) return;
  bytes_ -= long(lines_[kProgramLines].size());
  for (int i = kProgramLines; i > n; --i) lines_[size_t(i)].swap(lines_[size_t(i - 1)]);
  lines_[size_t(n)].clear();
  ++changes_;
}

void ProgramStore::erase(int n) {
  if (n < 1 || n > kProgramLines) return;
  bytes_ -= long(lines_[size_t(n)].size());
  lines_[size_t(n)].clear();
  for (int i = n; i < kProgramLines; ++i) lines_[size_t(i)].swap(lines_[size_t(i + 1)]);
  ++changes_;
}

void ProgramStore::clear() {
  for (std::string& line : lines_) line.clear();
  bytes_ = 0;
  ++changes_;
}

}  // namespace torva
