// Building the pre-scanned form of a line. Every reader here refuses what it
// is not sure of: a refused line simply runs from its text.
#include "lang/prescan.h"

#include "core/label_index.h"
#include "lang/arithmetic.h"
#include "lang/errors.h"
#include "lang/esli_form.h"
#include "lang/expression_scan.h"
#include "lang/jump_line.h"
#include "lang/keywords.h"
#include "lang/line_executor.h"
#include "lang/line_scan.h"
#include "lang/string_item_form.h"
#include "lang/target_form.h"
#include "pc/cp866.h"

namespace torva {

namespace {

using Step = PrescannedExpression::Step;

constexpr int kMaxNesting = 20;            // well inside the scanner's 100 frames
constexpr int kMaxStack = 32;              // values the stack program may hold at once
constexpr size_t kMaxPlannedLine = 60000;  // columns of the steps are 16 bits

// Recursive descent over well-formed text: an operand and an operator in
// turn, a sign only at the start or after "(", blanks only between tokens.
// It writes the checked program; every step that can fail gets the column
// where the character scanner meets the failure: an operator is applied at
// the next operator, ")" or the end that follows its right operand, a
// function at its ")".
class Compiler {
 public:
  Compiler(std::string_view text, bool simple, int base, int fault_col, PrescannedExpression& out)
      : t_(text), simple_(simple), base_(base), fault_col_(fault_col), out_(out) {
    out_.checked.clear();
  }

  // Compiles from 0-based `start` and succeeds only when nothing but blanks is left. Anything the
  // descent did not recognise, such as a stray "]" or a "^" in a simple expression, stops it early
  // and is refused here.
  bool run(size_t start) {
    p_ = start;
    if (!sum()) return false;
    blanks();
    return p_ == t_.size() && max_depth_ <= kMaxStack;
  }

 private:
  std::string_view t_;
  bool simple_;
  int base_, fault_col_;
  PrescannedExpression& out_;
  size_t p_ = 0;
  int nesting_ = 0, depth_ = 0, max_depth_ = 0;

  char peek() const { return p_ < t_.size() ? t_[p_] : '\0'; }
  void blanks() {
    while (p_ < t_.size() && t_[p_] == ' ') ++p_;
  }
  // Column of 0-based position i (the end marker past the text).
  int column(size_t i) const { return int(i) + 1 + base_; }
  // Column where the scanner applies an operator whose right operand ends here.
  int trigger() const {
    size_t i = p_;
    while (i < t_.size() && t_[i] == ' ') ++i;
    return column(i);
  }
  void emit(Step s, char op = 0, int arg = 0, float k = 0, int col = 0, int fault_col = 0) {
    if (!fault_col) fault_col = fault_col_ ? fault_col_ : col;
    put({{s, op, uint8_t(arg), simple_, k}, uint16_t(col), uint16_t(fault_col)});
  }
  void put(const PrescannedExpression::CheckedOp& c) {
    out_.checked.push_back(c);
    const Step s = c.op.step;
    if (s == Step::kNumber || s == Step::kVariable || s == Step::kLine) ++depth_;
    else if (s == Step::kOperator || s == Step::kElement2) --depth_;
    if (depth_ > max_depth_) max_depth_ = depth_;
  }

  // [sign] operand, then the operators: a sign works on a zero, and takes
  // what binds more strongly than "+" and "-" first.
  bool sum() {
    blanks();
    const char sign = peek();
    if (sign == '+' || sign == '-') {
      ++p_;
      emit(Step::kNumber, 0, 0, 0);
      if (!operand() || !operators(arithmetic::operator_priority(sign) + 1)) return false;
      emit(Step::kOperator, sign, 0, 0, trigger());
    } else if (!operand()) {
      return false;
    }
    return operators(0);
  }

  // The priority of an operator the form takes here, 0 for anything else
  // (a simple form has no "^").
  int binding(char c) const {
    const bool takes = c == '+' || c == '-' || c == '*' || c == '/' || (c == '^' && !simple_);
    return takes ? arithmetic::operator_priority(c) : 0;
  }

  // Operators binding at least `least`, left to right, each right operand
  // first taking the operators that bind more strongly than its own: the
  // order in which the character scanner applies them.
  bool operators(int least) {
    for (;;) {
      blanks();
      const char op = peek();
      const int p = binding(op);
      if (p == 0 || p < least) return true;
      ++p_;
      if (!operand() || !operators(p + 1)) return false;
      emit(Step::kOperator, op, 0, 0, trigger());
    }
  }

  bool operand() {
    blanks();
    char c = peek();
    if ((c >= '0' && c <= '9') || (c == '.' && !simple_)) {
      size_t end = p_;
      while (end < t_.size() && is_number_char(t_[end])) ++end;
      emit(Step::kNumber, 0, 0, leading_number(t_.substr(p_, end - p_)));
      p_ = end;
      return true;
    }
    if (c >= 'A' && c <= 'Z') {
      ++p_;
      if (!simple_ && peek() == '[') return element(c - 64);
      emit(Step::kVariable, 0, c - 64);
      return true;
    }
    if (c == '@') {
      ++p_;
      emit(Step::kLine);
      return true;
    }
    if (simple_) return false;
    if (c == '(') {
      ++p_;
      return group(0);
    }
    if (c == '&') {
      if (p_ + 4 >= t_.size()) return false;
      if (int f = arithmetic::function_number(arithmetic::function_name(&t_[p_ + 1]))) {
        p_ += 5;
        return group(f);
      }
      return false;  // RAN# and unknown names: the text path decides
    }
    return false;
  }

  // The inside of "(" ... ")", then the function applied to it.
  bool group(int function) {
    if (++nesting_ > kMaxNesting) return false;
    if (!sum()) return false;
    blanks();
    if (peek() != ')') return false;
    const int close = column(p_);
    ++p_;
    --nesting_;
    if (function) emit(Step::kFunction, 0, function, 0, close);
    return true;
  }

  // X[i] or X[r,c]; the index texts are simple expressions. The array is
  // looked for before the index is read (at the letter), an index outside
  // is reported at the last character of its text, a fault inside at "[".
  bool element(int letter) {
    const IndexForm f = split_index(t_, p_ + 2, p_ + 2);
    if (!f.closed) return false;
    const int open = column(p_), letter_col = open - 1;
    if (f.kind == 1) {
      emit(Step::kCheck1, 0, letter, 0, letter_col);
      if (!index(f.first, open, open)) return false;
      emit(Step::kElement1, 0, letter, 0, open + int(f.first.size()), open);
    } else {
      const int comma = open + int(f.first.size()) + 1;
      emit(Step::kCheck2, 0, letter, 0, letter_col);
      if (!index(f.first, open, open)) return false;
      emit(Step::kCheckRow, 0, letter, 0, comma - 1);
      if (!index(f.second, comma, open)) return false;
      emit(Step::kElement2, 0, letter, 0, comma + int(f.second.size()), open);
    }
    p_ = f.after - 1;
    return true;
  }

  // An index's program, spliced into this one.
  bool index(std::string_view text, int base, int fault_col) {
    PrescannedExpression sub;
    if (!prescan_expression(text, 0, true, sub, base, fault_col)) return false;
    int d = depth_;
    for (const PrescannedExpression::CheckedOp& c : sub.checked) put(c);
    return depth_ == d + 1;
  }
};

// ---- line forms ----

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The expression of 1-based columns from..to of the line.
bool span(std::string_view line, size_t from, size_t to, PrescannedExpression& out) {
  // The line is cut after `to` but keeps its beginning, hence the 0-based start of from - 1. An
  // empty range, as when two delimiters touch, is refused.
  if (to < from || to > line.size()) return false;
  return prescan_expression(line.substr(0, to), from - 1, false, out);
}

// A command line whose error is decided before anything is evaluated.
bool command_error(LinePlan& p, int number, size_t column) {
  p.kind = LinePlan::Kind::kError;
  p.error_number = number;
  p.error_column = int(column);
  return true;
}

// X=e, X[i]=e and X[i,j]=e; `line` as it stands before upper-casing.
bool assignment(std::string_view line, LinePlan& p) {
  const TargetForm t = split_target(line);
  if (t.error != err::none || t.kind < 0) return false;  // the fills and the malformed: from the text
  p.letter = t.letter;
  p.target_kind = t.kind;
  if (t.kind > 0) {
    // The evaluator of an index counts from one past "[" on, and the second
    // index's count goes on from the first's end.
    const int first = kTargetIndexColumn, second = first + int(t.index.first.size()) + 1;
    if (!prescan_expression(t.index.first, 0, true, p.index1, first)) return false;
    if (t.kind == 2 && !prescan_expression(t.index.second, 0, true, p.index2, second)) return false;
  }
  if (t.name_end > line.size() || line[t.name_end - 1] != '=') return false;
  p.name_end = int(t.name_end);
  std::string upper(line);
  for (char& c : upper) c = ascii_upper(c);
  if (!prescan_expression(upper, t.name_end, false, p.value)) return false;
  p.final_column = int(line.size()) + 1;
  p.kind = LinePlan::Kind::kAssignment;
  return true;
}

// A jump target at column s: a label (its error decided here) or a
// line-number expression. False for an expression the pre-scan refuses.
bool jump_target(Context& cx, std::string_view line, size_t s, LinePlan& p) {
  p.line_end = int(line.size());
  if (names_label(line, s)) {
    p.label = true;
    p.offset = false;
    const LabelTarget t = label_target(cx, line, s);
    if (t.error != err::none) return command_error(p, t.error, s);
    p.label_value = t.value;
    return true;
  }
  p.label = false;
  return span(line, s, line.size(), p.target);
}

bool esli(Context& cx, std::string_view line, LinePlan& p) {
  p.offset = strip_offset_mark(line);
  const EsliForm f = split_esli(line);
  if (f.error != err::none) return command_error(p, f.error, size_t(f.error_column));
  p.shape = f.shape;
  p.o1 = line[f.op_col - 1];
  p.o2 = f.op_col < line.size() ? line[f.op_col] : '\0';
  // The label is looked up before the operator is checked.
  const bool label = names_label(line, f.target);
  if (label) {
    if (!jump_target(cx, line, f.target, p)) return false;
    if (p.kind == LinePlan::Kind::kError) return true;
  }
  if (!esli_operator_valid(p.shape, p.o1, p.o2)) return command_error(p, err::syntax, f.op_col);
  p.holds_when = esli_holds_bits(p.o1, p.o2);
  if (!label && !jump_target(cx, line, f.target, p)) return false;
  if (f.shape == EsliShape::kString) {
    p.first_var = f.first_var;
    p.second_var = f.second_var;
    p.literal = std::string(f.literal);
    p.final_column = p.label ? 1 : int(line.size()) + 1;
  } else {
    if (!span(line, f.x.from, f.x.to, p.x) || !span(line, f.lo.from, f.lo.to, p.lo)) return false;
    if (f.shape != EsliShape::kSimple && !span(line, f.hi.from, f.hi.to, p.hi)) return false;
    p.final_column = int(f.end);
  }
  p.kind = LinePlan::Kind::kEsli;
  return true;
}

bool go_to(Context& cx, std::string_view line, LinePlan& p) {
  p.offset = strip_offset_mark(line);
  if (line.size() <= kGotoTarget - 1) return command_error(p, err::syntax, kGotoTarget - 1);
  if (!jump_target(cx, line, kGotoTarget, p)) return false;
  if (p.kind == LinePlan::Kind::kError) return true;
  p.final_column = p.label ? 1 : int(line.size()) + 1;
  p.kind = LinePlan::Kind::kGoto;
  return true;
}

// $d=items: string variables, 'literals' and numeric variables, each
// followed by one separator.
bool string_assignment(std::string_view line, LinePlan& p) {
  using Item = LinePlan::Item;
  using ItemKind = StringItemForm::Kind;
  if (line.size() < 4 || !is_digit(line[1]) || line[2] != '=') return false;
  p.dest = line[1] - '0';
  size_t pos = 4, last = 4, numbers = 0;
  while (pos <= line.size()) {
    const StringItemForm f = split_string_item(line, pos);
    if (f.error != err::none) return false;
    last = pos;
    switch (f.kind) {
      case ItemKind::kReference:
        if (!is_digit(line[pos])) return false;  // a text-table line: from the text
        last = pos + 1;
        p.items.push_back({Item::Kind::kVariable, line[pos] - '0', {}, int(last)});
        break;
      case ItemKind::kLiteral:
        p.items.push_back({Item::Kind::kLiteral, 0, std::string(f.literal), int(pos)});
        break;
      case ItemKind::kNumber:
        if (++numbers > LinePlan::kMaxNumberItems) return false;
        p.items.push_back({Item::Kind::kNumber, line[pos - 1] - 64, {}, int(pos)});
        break;
      case ItemKind::kPercent: return false;
    }
    pos = f.next;
  }
  p.final_column = int(last);
  p.kind = LinePlan::Kind::kString;
  p.appends = p.items.size() > 1 && p.items[0].kind == Item::Kind::kVariable && p.items[0].arg == p.dest;
  for (size_t k = 1; p.appends && k < p.items.size(); ++k) {
    p.appends = p.items[k].kind == Item::Kind::kLiteral;
    p.appended += p.items[k].text;
  }
  return true;
}

bool letter_line(Context& cx, std::string_view line, LinePlan& p) {
  if (line.size() < 3) return false;
  char second = line[1];
  if (second == '[' || second == '=') return assignment(line, p);
  if (second == ':' || second == '#') return false;
  switch (lookup_command(line)) {
    case keyword_slot("esli"): return esli(cx, line, p);
    case keyword_slot("goto"): return go_to(cx, line, p);
    default: return false;
  }
}

// A plain operand pushed only to be taken by the next step is folded into
// that step, so the stack program makes one step fewer for it.
void fold_plain_operands(std::vector<PrescannedExpression::Op>& ops) {
  std::vector<PrescannedExpression::Op> folded;
  for (size_t i = 0; i < ops.size(); ++i) {
    const PrescannedExpression::Op& op = ops[i];
    bool plain = op.step == Step::kNumber || op.step == Step::kVariable;
    if (plain && i + 1 < ops.size() && ops[i + 1].step == Step::kElement1) {
      PrescannedExpression::Op f;
      f.step = Step::kElementOf;
      f.arg = ops[i + 1].arg;
      f.op = op.step == Step::kVariable ? char(op.arg) : 0;
      f.k = op.k;
      folded.push_back(f);
      ++i;
      continue;
    }
    if (plain && i + 1 < ops.size() &&
        (ops[i + 1].step == Step::kOperator || ops[i + 1].step == Step::kFunction)) {
      const PrescannedExpression::Op& next = ops[i + 1];
      PrescannedExpression::Op f;
      f.arg = op.step == Step::kVariable ? op.arg : 0;
      f.k = op.k;
      f.strict = next.strict;
      if (next.step == Step::kOperator) {
        f.step = Step::kOperatorWith;
        f.op = next.op;
      } else {
        f.step = Step::kFunctionOf;
        f.op = char(next.arg);
      }
      folded.push_back(f);
      ++i;
      continue;
    }
    folded.push_back(op);
  }
  ops = std::move(folded);
}

// "+", "-" and "*" get steps of their own, so that the stack program needs
// no test of the operator for them, and one taking a function's value at
// once is joined to the function. Division and powers keep theirs.
void name_basic_operators(std::vector<PrescannedExpression::Op>& ops) {
  auto basic = [](const PrescannedExpression::Op& op) {
    return op.step == Step::kOperator && (op.op == '+' || op.op == '-' || op.op == '*');
  };
  std::vector<PrescannedExpression::Op> named;
  for (size_t i = 0; i < ops.size(); ++i) {
    PrescannedExpression::Op op = ops[i];
    if (op.step == Step::kFunctionOf && i + 1 < ops.size() && basic(ops[i + 1])) {
      const char o = ops[++i].op;
      op.step = o == '+'   ? Step::kAddFunctionOf
                : o == '-' ? Step::kSubtractFunctionOf
                           : Step::kMultiplyFunctionOf;
    } else if (op.step == Step::kOperator || op.step == Step::kOperatorWith) {
      const bool with = op.step == Step::kOperatorWith;
      switch (op.op) {
        case '+': op.step = with ? Step::kAddWith : Step::kAdd; break;
        case '-': op.step = with ? Step::kSubtractWith : Step::kSubtract; break;
        case '*': op.step = with ? Step::kMultiplyWith : Step::kMultiply; break;
        default: break;
      }
    }
    named.push_back(op);
  }
  ops = std::move(named);
}

}  // namespace

bool prescan_expression(std::string_view text, size_t start, bool simple, PrescannedExpression& out, int base,
                        int fault_col) {
  if (start >= text.size()) return false;
  if (text.find('=', start) != std::string_view::npos) return false;
  Compiler c(text, simple, base, fault_col, out);
  if (!c.run(start)) return false;
  out.ops.clear();
  for (const PrescannedExpression::CheckedOp& c : out.checked)
    if (c.op.step != Step::kCheck1 && c.op.step != Step::kCheck2 && c.op.step != Step::kCheckRow)
      out.ops.push_back(c.op);
  using Shape = PrescannedExpression::Shape;
  auto plain = [](const PrescannedExpression::Op& op) {
    return op.step == Step::kNumber || op.step == Step::kVariable;
  };
  auto basic = [](const PrescannedExpression::Op& op) {
    return op.step == Step::kOperator && (op.op == '+' || op.op == '-' || op.op == '*');
  };
  const auto& ops = out.ops;
  if (ops.size() == 1 && plain(ops[0])) {
    out.shape = Shape::kOperand;
    out.first = ops[0];
  } else if (ops.size() == 3 && plain(ops[0]) && plain(ops[1]) && basic(ops[2])) {
    out.shape = Shape::kBinary;
    out.first = ops[0];
    out.second = ops[1];
    out.op = ops[2].op;
  } else if (ops.size() == 5 && plain(ops[0]) && plain(ops[1]) && plain(ops[2]) && basic(ops[3]) &&
             basic(ops[4])) {
    out.shape = Shape::kRightPair;  // a b c op2 op
    out.first = ops[0];
    out.second = ops[1];
    out.third = ops[2];
    out.op2 = ops[3].op;
    out.op = ops[4].op;
  } else if (ops.size() == 5 && plain(ops[0]) && plain(ops[1]) && basic(ops[2]) && plain(ops[3]) &&
             basic(ops[4])) {
    out.shape = Shape::kLeftPair;  // a b op c op2
    out.first = ops[0];
    out.second = ops[1];
    out.op = ops[2].op;
    out.third = ops[3];
    out.op2 = ops[4].op;
  } else {
    fold_plain_operands(out.ops);
    name_basic_operators(out.ops);
  }
  return true;
}

namespace {

// The run loop's own form of the commonest lines.
LinePlan::Run run_form(LinePlan& p) {
  using Run = LinePlan::Run;
  using Kind = LinePlan::Kind;
  using Shape = PrescannedExpression::Shape;
  switch (p.kind) {
    case Kind::kComment: return Run::kComment;
    case Kind::kAssignment: {
      if (p.target_kind == 1) return Run::kElement;
      if (p.target_kind != 0) return Run::kOther;
      const PrescannedExpression& e = p.value;
      // The scanner adds right + left and subtracts left - right; W - k is
      // W + (-k) to the last bit, as both are one rounding of the exact sum.
      if (e.shape == Shape::kBinary && e.first.step == Step::kVariable && e.second.step == Step::kNumber &&
          (e.op == '+' || e.op == '-')) {
        p.addend = e.op == '+' ? double(e.second.k) : -double(e.second.k);
        return Run::kAddToVariable;
      }
      return Run::kVariable;
    }
    case Kind::kEsli: return p.shape == LinePlan::Shape::kSimple && p.label ? Run::kCompareJump : Run::kOther;
    case Kind::kGoto: return p.label ? Run::kLabelJump : Run::kOther;
    default: return Run::kOther;
  }
}

}  // namespace

LinePlan build_line_plan(Context& cx, std::string_view stored) {
  LinePlan p;
  size_t last = stored.find_last_not_of(' ');
  if (last == std::string_view::npos) {
    p.kind = LinePlan::Kind::kBlank;
    p.run = LinePlan::Run::kBlank;
    return p;
  }
  std::string_view line = stored.substr(0, last + 1);
  if (line.size() > kMaxPlannedLine) {  // its columns would not fit the steps
    p.kind = LinePlan::Kind::kText;
    return p;
  }
  if (line[0] == '!') p.division_mode = division_mode_line(line);
  size_t lead = line.find_first_not_of(' ');
  p.indent = int(lead);
  line.remove_prefix(lead);
  const char f = ascii_upper(line[0]);
  bool built = false;
  if (f == '!' || f == '@') {
    p.kind = LinePlan::Kind::kComment;
    built = true;
  } else if (f == '$') {
    built = string_assignment(line, p);
  } else if (is_letter(f)) {
    built = letter_line(cx, line, p);
  }
  if (!built) {
    LinePlan text;
    text.kind = LinePlan::Kind::kText;
    return text;
  }
  p.run = run_form(p);
  return p;
}

}  // namespace torva
