// The program store: lines 1..1000 of at most 75 characters, the line number
// being the slot. Every write goes through it, so that it can keep its byte
// count (the text-memory figure reads it) and a change counter (the label
// index and the pre-scanned lines are kept for as long as it stands still).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace torva {

constexpr int kProgramLines = 1000;
constexpr int kLineWidth = 75;

class ProgramStore {
 public:
  ProgramStore() = default;
  ProgramStore(const ProgramStore& other) : lines_(other.lines_), bytes_(other.bytes_) {}
  // Taking another store's lines is a change of this one.
  ProgramStore& operator=(const ProgramStore& other);

  // Line n (1..1000); an empty text outside that range.
  const std::string& operator[](int n) const {
    return n >= 1 && n <= kProgramLines ? lines_[size_t(n)] : lines_[0];
  }
  void set(int n, std::string text);
  // An empty line at n, the lines from n on moving down; line 1000 is lost.
  void insert(int n);
  // Line n removed, the lines after it moving up; line 1000 becomes empty.
  void erase(int n);
  void clear();

  // Moves on at every write that may have changed a line.
  uint64_t changes() const { return changes_; }
  // Bytes of all lines together.
  long bytes() const { return bytes_; }

  bool operator==(const ProgramStore& other) const { return lines_ == other.lines_; }

 private:
  std::array<std::string, kProgramLines + 1> lines_;  // slot 0 stays empty
  long bytes_ = 0;
  uint64_t changes_ = 0;
};

}  // namespace torva
