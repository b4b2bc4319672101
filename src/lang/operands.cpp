/*
 * Operand readers for command handlers, all working on the line buffer, operand cursor and error
 * fields in `cx.sh`. A reader takes its text at the cursor or at a fixed column and, when it is
 * one of a sequence, leaves the cursor past the separator for the next read. Failures found here
 * go through `raise_error`; those of the evaluator, the string variable parser and the element
 * reader arrive in `cx.sh` and are passed on with `report_error`. Outputs count only after a true
 * return, or a nonzero member from the array lookups.
 */
#include "lang/operands.h"

#include <string_view>

#include "core/context.h"
#include "lang/error_report.h"
#include "lang/expression.h"
#include "lang/jump_line.h"
#include "lang/line_scan.h"
#include "lang/numbers.h"
#include "lang/storage.h"

namespace torva {

// Column 0 and columns past the end give '\0', which matches no letter, digit or punctuation, so
// callers can test a column without checking the length first.
char column_char(const Context& cx, size_t column) {
  const std::string& line = cx.sh.line;
  return (column >= 1 && column <= line.size()) ? line[column - 1] : '\0';
}

size_t line_length(const Context& cx) { return cx.sh.line.size(); }

bool take_trailing_backslash(Context& cx) {
  std::string_view line = cx.sh.line;
  if (!strip_offset_mark(line)) return false;
  // The mark was taken off a local view only; the buffer has to be shortened separately.
  cx.sh.line.pop_back();
  return true;
}

using line_scan::find_from;

bool read_expression(Context& cx, float& value) {
  const std::string& line = cx.sh.line;
  size_t start = cx.sh.operand_cursor;
  size_t semi = find_from(line, ';', start);
  if (semi == 0) {
    raise_error(cx, err::bad_parameters, int(line.size()));
    return false;
  }
  // The evaluator sees the line up to the ';' and starts after column
  // start - 1, so the columns of its own errors are columns of the line.
  value = evaluate_expression(cx, std::string_view(line).substr(0, semi - 1), int(start) - 1);
  if (cx.sh.error_number != 0) {
    report_error(cx);
    return false;
  }
  cx.sh.error_column = int(semi) - 1;
  cx.sh.operand_cursor = semi + 1;
  return true;
}

bool read_single_argument(Context& cx, float& value) {
  // The ';' stays in the buffer, so the line length has grown by one for whatever runs next. In
  // "stro 5;;" the first ';' ends the expression.
  cx.sh.line += ';';
  cx.sh.operand_cursor = 6;
  return read_expression(cx, value);
}

bool read_expression_list(Context& cx, int n, ExpressionList& out, bool append_semicolon) {
  if (append_semicolon) cx.sh.line += ';';
  cx.sh.operand_cursor = 6;
  out.count = 0;
  for (int i = 0; i < n && i < ExpressionList::kMax; ++i) {
    if (!read_expression(cx, out.value[i])) return false;
    // Saved at once, because the next read overwrites the error column.
    out.column[i] = cx.sh.error_column;
    out.count = i + 1;
  }
  return true;
}

bool read_letter_list(Context& cx, size_t c, LetterList& out) {
  out.count = 0;
  size_t column = c;
  // The length is tested before the step of two. From c = 4, a line of 8 columns gives the letters
  // at 6 and 8; one of 7 columns fails at column 8, where '\0' is read.
  while (column < line_length(cx) && out.count < LetterList::kMax) {
    column += 2;
    char ch = column_char(cx, column);
    if (!is_upper_letter(ch)) {
      raise_error(cx, err::unknown_symbol, int(column));
      return false;
    }
    out.letter[out.count++] = ch - 'A' + 1;
  }
  return true;
}

bool require_line_length(Context& cx, size_t length) {
  if (line_length(cx) == length) return true;
  raise_error(cx, err::syntax, int(line_length(cx)));
  return false;
}

bool read_letter_layout(Context& cx, size_t length, size_t c, LetterList& out) {
  return require_line_length(cx, length) && read_letter_list(cx, c, out);
}

int array_1d_member(Context& cx, int letter, int column) {
  // Slot 0 means no array, so a caller must stop on 0 rather than use it as a member.
  int member = cx.mem.a1.slot[size_t(letter)];
  if (member == 0) raise_error(cx, err::no_such_array, column);
  return member;
}

int array_2d_member(Context& cx, int letter, int column) {
  int member = cx.mem.a2.slot[size_t(letter)];
  if (member == 0) raise_error(cx, err::no_such_array, column);
  return member;
}

bool read_string_variable_operand(Context& cx, int& index) {
  if (column_char(cx, 6) != '$') {
    raise_error(cx, err::syntax, 6);
    return false;
  }
  cx.sh.error_column = 7;
  index = parse_string_variable(cx);
  if (index < 0) {
    report_error(cx);
    return false;
  }
  return true;
}

bool read_file_operand(Context& cx, std::string& name) {
  const std::string& line = cx.sh.line;
  int len = int(line.size());
  if (len < 7) {
    raise_error(cx, err::syntax, 5);
    return false;
  }
  char c6 = column_char(cx, 6);
  if (c6 == '\'') {
    size_t close = find_from(line, '\'', 7);
    if (close == 0 || close == 7) {  // no closing quote, or an empty name
      raise_error(cx, err::syntax, len + 1);
      return false;
    }
    // For 'ab' at column 6 the closing quote is at 9: two characters are taken from offset 6, and
    // the cursor goes to 11, past one separator.
    name = line.substr(6, close - 7);
    cx.sh.operand_cursor = close + 2;
    return true;
  }
  int d = 0;
  if (!read_string_variable_operand(cx, d)) return false;
  name = cx.mem.str[size_t(d)];
  cx.sh.operand_cursor = 9;
  return true;
}

bool read_bracketed_element(Context& cx, int letter, size_t open, float& value, size_t& close) {
  const std::string& line = cx.sh.line;
  const IndexForm index = split_index(line, open + 1, open + 1);
  if (column_char(cx, open) != '[' || !index.closed) {
    close = 0;
    raise_error(cx, err::syntax, int(open));
    return false;
  }
  close = index.after - 1;
  // Index errors point into the bracket, as in an expression.
  cx.sh.error_number = err::none;
  cx.sh.error_column = int(open);
  value = read_array_element(cx, letter, index);
  // This test tells of the element read alone because the number was cleared before the call.
  if (cx.sh.error_number != 0) {
    report_error(cx);
    return false;
  }
  return true;
}

bool output_items_left(const Context& cx) { return cx.sh.operand_cursor <= line_length(cx); }

bool read_output_item(Context& cx, std::string& text) {
  const std::string& line = cx.sh.line;
  size_t len = line.size();
  size_t p = cx.sh.operand_cursor;
  char ch = column_char(cx, p);

  if (is_upper_letter(ch)) {
    int letter = ch - 'A' + 1;
    if (p < len) {
      char next = column_char(cx, p + 1);
      if (next == '[') {
        float v = 0;
        size_t close = 0;
        if (!read_bracketed_element(cx, letter, p + 1, v, close)) return false;
        text = number_text(v);
        cx.sh.operand_cursor = close + 2;
        return true;
      }
      if (next != ';') {
        raise_error(cx, err::syntax, int(p + 1));
        return false;
      }
    }
    text = number_text(cx.mem.var[letter]);
    // Steps over the letter and its ';'. For a letter ending the line this still passes the end,
    // so `output_items_left` turns false.
    cx.sh.operand_cursor = p + 2;
    return true;
  }

  if (ch == '\'') {
    // A quote in the last column has nothing after it to search. Unlike a file name, the text
    // between the quotes may be empty.
    size_t close = p < len ? find_from(line, '\'', p + 1) : 0;
    if (close == 0) {
      raise_error(cx, err::syntax, int(len));
      return false;
    }
    text = line.substr(p, close - p - 1);
    cx.sh.operand_cursor = close + 2;
    return true;
  }

  if (ch == '$') {
    if (p >= len) {
      raise_error(cx, err::syntax, int(len));
      return false;
    }
    char d = column_char(cx, p + 1);
    if (!is_digit(d)) {
      raise_error(cx, err::unknown_symbol, int(p + 1));
      return false;
    }
    text = cx.mem.str[d - '0'];
    cx.sh.operand_cursor = p + 3;
    return true;
  }

  // A cursor past the end also lands here, since the character is then '\0'; callers ask
  // `output_items_left` first.
  raise_error(cx, err::syntax, int(p));
  return false;
}

}  // namespace torva
