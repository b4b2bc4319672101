// The editor's undo history: each step is the store operations one key made,
// with the cursor before and after, so that undo and redo can replay them
// either way. It belongs to one program: a store changed by anything else
// (a load, a new program) starts a new history.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/program_store.h"

namespace torva {

struct EditCursor {
  int line = 1, col = 1;
};

class EditHistory {
 public:
  static constexpr size_t kSteps = 500;  // kept back; the oldest go first

  enum class Kind { kOther, kTyping };

  // Starts a new history unless the store is the one this history last saw.
  void follow(const ProgramStore& store);
  void clear();

  // A change: the operations between begin and commit make one step. They
  // are done on the store as they are recorded.
  void begin(EditCursor before);
  void set(ProgramStore& store, int n, std::string text);
  void insert(ProgramStore& store, int n);
  void erase(ProgramStore& store, int n);
  // Typing into the same line at the column where the last typing ended
  // joins the last step, so that undo takes back a run of characters.
  void commit(const ProgramStore& store, EditCursor after, Kind kind = Kind::kOther);

  bool can_undo() const { return !done_.empty(); }
  bool can_redo() const { return !undone_.empty(); }
  // The cursor where the change was; false when there is nothing to do.
  bool undo(ProgramStore& store, EditCursor& cursor);
  bool redo(ProgramStore& store, EditCursor& cursor);
  size_t steps() const { return done_.size(); }

 private:
  struct Op {
    enum Type { kSet, kInsert, kErase } type;
    int line;
    std::string before, after;  // kInsert: before = the lost line 1000; kErase: before = the removed line
  };
  struct Step {
    std::vector<Op> ops;
    EditCursor before, after;
    Kind kind = Kind::kOther;
  };
  static void undo_op(ProgramStore& store, const Op& op);
  static void redo_op(ProgramStore& store, const Op& op);

  std::deque<Step> done_;
  std::vector<Step> undone_;
  Step open_;
  uint64_t seen_changes_ = 0;
  bool seen_ = false;
};

}  // namespace torva
