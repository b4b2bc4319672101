// read and type: text files into the text table or arrays, and lines,
// the text table or arrays appended to text files.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "commands/file_channel.h"
#include "commands/handlers.h"
#include "core/context.h"
#include "lang/error_report.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "numerics/group_resize.h"

namespace torva {

namespace {

constexpr int kMaxReadLetters = 26;
constexpr int kFileColumn = 6;  // file faults point at the file operand

int letter_of(char c) { return c - 'A' + 1; }

// The file operand and the column q of the operand after it; error 11 at
// the line length + 1 when the line ends before q.
bool read_head(Context& cx, std::string& name, size_t& q) {
  if (!read_file_operand(cx, name)) return false;
  q = cx.sh.operand_cursor;
  if (q > line_length(cx)) {
    raise_error(cx, err::syntax, int(line_length(cx)) + 1);
    return false;
  }
  return true;
}

// Row splitting: fields end at the nearer TAB or ","; the row ends when
// neither is left, and the remaining elements keep their values. `store`
// receives the field number (0-based) and its value.
template <typename Store>
void split_row(std::string row, int wanted, Store store) {
  row += '\t';
  size_t p = 0;
  for (int j = 0; j < wanted; ++j) {
    size_t sep = row.find_first_of("\t,", p);
    if (sep == std::string::npos) return;
    store(j, text_to_number(std::string_view(row).substr(p, sep - p)));
    p = sep + 1;
  }
}

void read_text_table(Context& cx, const std::string& name) {
  Storage& m = cx.mem;
  cx.sh.error_column = kFileColumn;
  FileChannel f(name, FileChannel::Access::Read, &cx.pc);
  int n = 0;
  const int capacity = std::min(m.text_capacity, int(m.text_table.size()));
  while (n < capacity && !f.at_end()) {
    std::string line = f.read_line(Storage::kTextWidth);
    line.resize(Storage::kTextWidth, ' ');
    m.text_table[size_t(n++)] = std::move(line);
  }
  m.text_count = n;
  f.close();
}

// The array letter one column after the operand: an upper-case letter
// (else error 11) whose array exists in the group (else error 15). Returns
// its member number, 0 after an error.
int array_after_operand(Context& cx, size_t q, const std::array<int, 27>& slots) {
  char l = column_char(cx, q + 1);
  if (!is_upper_letter(l)) {
    raise_error(cx, err::syntax, int(q + 1));
    return 0;
  }
  const int member = slots[size_t(letter_of(l))];
  if (member == 0) raise_error(cx, err::no_such_array, int(q + 1));
  return member;
}

void read_2d(Context& cx, const std::string& name, size_t q) {
  ArrayGroup2D& g = cx.mem.a2;
  const int member = array_after_operand(cx, q, g.slot);
  if (member == 0) return;
  cx.sh.error_column = kFileColumn;
  FileChannel f(name, FileChannel::Access::Read, &cx.pc);
  int r = 0;
  while (r < g.rows && !f.at_end()) {
    ++r;
    split_row(f.read_line(), g.cols, [&](int j, float v) { g.at(member, r, j + 1) = v; });
  }
  shrink_2d_rows(g, r);
  f.close();
}

void read_1d(Context& cx, const std::string& name, size_t q) {
  const size_t len = line_length(cx);
  ArrayGroup1D& g = cx.mem.a1;
  std::vector<int> members;
  for (size_t c = q;; c += 2) {
    char l = column_char(cx, c);
    if (!is_upper_letter(l) || int(members.size()) == kMaxReadLetters) {
      raise_error(cx, err::syntax, int(c));
      return;
    }
    int member = g.slot[size_t(letter_of(l))];
    if (member == 0) {
      raise_error(cx, err::no_such_array, int(c));
      return;
    }
    members.push_back(member);
    if (c == len) break;
    if (c + 1 == len) {  // the list ends on a separator
      raise_error(cx, err::syntax, int(c + 2));
      return;
    }
  }
  cx.sh.error_column = kFileColumn;
  FileChannel f(name, FileChannel::Access::Read, &cx.pc);
  int r = 0;
  while (r < g.length && !f.at_end()) {
    ++r;
    split_row(f.read_line(), int(members.size()), [&](int j, float v) { g.at(members[size_t(j)], r) = v; });
  }
  f.close();
  if (r == 0) {
    raise_error(cx, err::bad_file_data, int(q));
    return;
  }
  shrink_1d_length(g, r);
}

// Appends the finished text in one go; it is built first, so that nothing
// is written when the command fails before.
void append_to(Context& cx, const std::string& name, const std::string& text) {
  cx.sh.error_column = kFileColumn;
  FileChannel f(name, FileChannel::Access::Append, &cx.pc);
  f.append(text);
  f.close();
}

void type_1d(Context& cx, const std::string& name, size_t q) {
  ArrayGroup1D& g = cx.mem.a1;
  const int member = array_after_operand(cx, q, g.slot);
  if (member == 0) return;
  std::string out;
  for (int i = 1; i <= g.length; ++i) out += print_form(g.at(member, i)) + "\r\n";
  append_to(cx, name, out);
}

void type_2d(Context& cx, const std::string& name, size_t q) {
  ArrayGroup2D& g = cx.mem.a2;
  const int member = array_after_operand(cx, q, g.slot);
  if (member == 0) return;
  std::string out;
  for (int r = 1; r <= g.rows; ++r) {
    for (int c = 1; c <= g.cols; ++c) {
      if (c > 1) out += '\t';
      out += number_text(g.at(member, r, c));
    }
    out += "\r\n";
  }
  append_to(cx, name, out);
}

// A flag of one character: its digit, 0 for anything else.
int flag_at(const Context& cx, size_t column) {
  char c = column_char(cx, column);
  return is_digit(c) ? c - '0' : 0;
}

void type_text_table(Context& cx, const std::string& name, size_t q) {
  if (column_char(cx, q + 2) != ';') {
    raise_error(cx, err::syntax, int(q + 2));
    return;
  }
  const bool trim = flag_at(cx, q + 3) != 0;
  const bool empty_lines = flag_at(cx, q + 5) != 0;
  std::string out;
  const int capacity = std::min(cx.mem.text_capacity, int(cx.mem.text_table.size()));
  for (int i = 0; i < capacity; ++i) {
    std::string_view line = cx.mem.text_table[size_t(i)];
    if (trim) {
      size_t last = line.find_last_not_of(' ');
      line = last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
    }
    if (line.empty() && !empty_lines) continue;
    out.append(line);
    out += "\r\n";
  }
  append_to(cx, name, out);
}

void type_items(Context& cx, const std::string& name, size_t q) {
  cx.sh.operand_cursor = q;
  std::string joined, item;
  while (output_items_left(cx)) {
    if (!read_output_item(cx, item)) return;
    joined += item;
  }
  append_to(cx, name, joined + "\r\n");
}

// The interrupt key pressed while the file was waited for or read stops the
// run as it does between lines; what was read so far stays.
template <typename Body>
void interruptible(Context& cx, Body body) {
  try {
    body();
  } catch (const ChannelInterrupted&) {
    raise_error(cx, err::interrupted, cx.sh.error_column);
  }
}

}  // namespace

void cmd_read(Context& cx) {
  std::string name;
  size_t q = 0;
  if (!read_head(cx, name, q)) return;
  char k = column_char(cx, q);
  interruptible(cx, [&] {
    if (k == '$') read_text_table(cx, name);
    else if (k == '2') read_2d(cx, name, q);
    else if (is_upper_letter(k)) read_1d(cx, name, q);
    else raise_error(cx, err::syntax, int(q));
  });
}

void cmd_type(Context& cx) {
  std::string name;
  size_t q = 0;
  if (!read_head(cx, name, q)) return;
  char k = column_char(cx, q);
  interruptible(cx, [&] {
    if (k == '1') type_1d(cx, name, q);
    else if (k == '2') type_2d(cx, name, q);
    else if (k == '$' && column_char(cx, q + 1) == '$') type_text_table(cx, name, q);
    else type_items(cx, name, q);
  });
}

}  // namespace torva
