// Operand forms shared by the command handlers. Columns are 1-based in the
// line buffer (leading blanks removed); the keyword fills columns 1-4 and
// operands begin at column 6. Every reader stops at the first fault: it
// reports the error and returns false, and its caller returns at once.
#pragma once
#include <array>
#include <cstddef>
#include <string>

namespace torva {
struct Context;

// Character at a 1-based column of the line buffer; '\0' outside the line.
char column_char(const Context& cx, size_t column);
size_t line_length(const Context& cx);
// Removes a "\" that ends the line and tells whether there was one (jump
// offset of goto and esli, line break of list and vvod).
bool take_trailing_backslash(Context& cx);
inline bool is_upper_letter(char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One expression from the operand cursor up to the next ';'. Afterwards
// the error column stands at the expression's last character (where range
// errors of the command go) and the operand cursor just past the ';'.
// No ';': error 19 at the line length.
bool read_expression(Context& cx, float& value);

// A command of one expression: appends ';' to the line, then reads the
// expression from column 6, so "stro 5" and "stro 5;" are the same.
bool read_single_argument(Context& cx, float& value);

// n expressions from column 6, each ended by ';'; with `append_semicolon`
// the last one needs none. Keeps where each expression ended so a range
// check of the i-th value can be reported there.
struct ExpressionList {
  static constexpr int kMax = 9;
  std::array<float, kMax> value{};
  std::array<int, kMax> column{};  // last column of each expression
  int count = 0;
};
bool read_expression_list(Context& cx, int n, ExpressionList& out, bool append_semicolon);

// Letters at columns c+2, c+4, ... while the last column read is below the
// line length; each must be A-Z (error 3 at its column). At most nine.
struct LetterList {
  static constexpr int kMax = 9;
  std::array<int, kMax> letter{};  // 1 = A
  int count = 0;
};
bool read_letter_list(Context& cx, size_t c, LetterList& out);

// A layout of fixed length: a line of another length is error 11 at its
// length. read_letter_layout then reads the letter list from column c.
bool require_line_length(Context& cx, size_t length);
bool read_letter_layout(Context& cx, size_t length, size_t c, LetterList& out);

// The member of a letter's 1-D (2-D) array; 0 after error 15 at `column`
// when the letter has none.
int array_1d_member(Context& cx, int letter, int column);
int array_2d_member(Context& cx, int letter, int column);

// A string variable $d at column 6, giving d. Another character at column 6
// is error 11 there; a non-digit after "$" is error 3 at column 7.
bool read_string_variable_operand(Context& cx, int& index);

// A file name at column 6: 'name' or $d. Sets the operand cursor to the
// column of the operand that follows.
bool read_file_operand(Context& cx, std::string& name);

// The array element "X[index]" of `letter`, its "[" at column `open`:
// the value and the column of "]". No "]": error 11 at the "["; errors of
// the index are the element reader's own.
bool read_bracketed_element(Context& cx, int letter, size_t open, float& value, size_t& close);

// One output item at the operand cursor (a letter, A[index], 'text' or $d)
// and its separator; its text goes to `text`. Items remain while the
// operand cursor has not passed the end of the line.
bool read_output_item(Context& cx, std::string& text);
bool output_items_left(const Context& cx);

// Jump targets: at column s either "@label" or a line-number expression.
// Step A finds the label (clearing the offset flag) or keeps the expression
// text; step B evaluates the expression. The value is the next line to run
// minus one, ready to store in the current line number.
struct JumpTarget {
  size_t start = 0;
  bool label = false;
  int value = 0;
};
bool jump_target_step_a(Context& cx, size_t s, bool& offset, JumpTarget& t);
bool jump_target_step_b(Context& cx, bool offset, JumpTarget& t);
bool resolve_target(Context& cx, size_t s, bool offset, int& value);
}  // namespace torva
