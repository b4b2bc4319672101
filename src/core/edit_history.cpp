#include "core/edit_history.h"

#include <utility>

namespace torva {

void EditHistory::follow(const ProgramStore& store) {
  if (seen_ && seen_changes_ == store.changes()) return;
  clear();
  seen_ = true;
  seen_changes_ = store.changes();
}

void EditHistory::clear() {
  done_.clear();
  undone_.clear();
  open_ = Step{};
}

void EditHistory::begin(EditCursor before) {
  open_ = Step{};
  open_.before = before;
}

void EditHistory::set(ProgramStore& store, int n, std::string text) {
  if (store[n] == text) return;
  open_.ops.push_back(Op{Op::kSet, n, store[n], text});
  store.set(n, std::move(text));
}

void EditHistory::insert(ProgramStore& store, int n) {
  open_.ops.push_back(Op{Op::kInsert, n, store[kProgramLines], {}});
  store.insert(n);
}

void EditHistory::erase(ProgramStore& store, int n) {
  open_.ops.push_back(Op{Op::kErase, n, store[n], {}});
  store.erase(n);
}

void EditHistory::commit(const ProgramStore& store, EditCursor after, Kind kind) {
  seen_ = true;
  seen_changes_ = store.changes();
  if (open_.ops.empty()) return;
  open_.after = after;
  open_.kind = kind;
  undone_.clear();
  if (kind == Kind::kTyping && !done_.empty()) {
    Step& last = done_.back();
    const bool joins = last.kind == Kind::kTyping && last.ops.size() == 1 && open_.ops.size() == 1 &&
                       last.ops[0].type == Op::kSet && open_.ops[0].type == Op::kSet &&
                       last.ops[0].line == open_.ops[0].line && last.after.line == open_.before.line &&
                       last.after.col == open_.before.col;
    if (joins) {
      last.ops[0].after = std::move(open_.ops[0].after);
      last.after = after;
      open_ = Step{};
      return;
    }
  }
  done_.push_back(std::move(open_));
  open_ = Step{};
  if (done_.size() > kSteps) done_.pop_front();
}

void EditHistory::undo_op(ProgramStore& store, const Op& op) {
  switch (op.type) {
    case Op::kSet: store.set(op.line, op.before); break;
    case Op::kInsert:
      store.erase(op.line);
      store.set(kProgramLines, op.before);
      break;
    case Op::kErase:
      store.insert(op.line);
      store.set(op.line, op.before);
      break;
  }
}

void EditHistory::redo_op(ProgramStore& store, const Op& op) {
  switch (op.type) {
    case Op::kSet: store.set(op.line, op.after); break;
    case Op::kInsert: store.insert(op.line); break;
    case Op::kErase: store.erase(op.line); break;
  }
}

bool EditHistory::undo(ProgramStore& store, EditCursor& cursor) {
  if (done_.empty()) return false;
  Step step = std::move(done_.back());
  done_.pop_back();
  for (auto op = step.ops.rbegin(); op != step.ops.rend(); ++op) undo_op(store, *op);
  cursor = step.before;
  undone_.push_back(std::move(step));
  seen_changes_ = store.changes();
  return true;
}

bool EditHistory::redo(ProgramStore& store, EditCursor& cursor) {
  if (undone_.empty()) return false;
  Step step = std::move(undone_.back());
  undone_.pop_back();
  for (const Op& op : step.ops) redo_op(store, op);
  cursor = step.after;
  done_.push_back(std::move(step));
  seen_changes_ = store.changes();
  return true;
}

}  // namespace torva
