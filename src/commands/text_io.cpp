// clsc, stro, stlb, list, vvod, keys and menu: the running program's console.
#include <cstdint>
#include <string>
#include <vector>

#include "commands/handlers.h"
#include "core/context.h"
#include "lang/error_report.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "pc/console.h"
#include "ui/input_line.h"
#include "ui/list_picker.h"

namespace torva {

namespace {

// Column 1 of the row below, as a cursor placement: on the bottom row the
// placement is refused with the forbidden-action fault.
void line_break(Context& cx) {
  Console t(cx.pc);
  t.locate(t.row() + 1, 1);
  t.set_cursor_visible(false);
}

// Bounds a rounded value before it is narrowed to int, since an int64_t outside int's range would
// not keep its value; 5000000 becomes 1000000, still off the screen.
int clamp_int(int64_t v) {
  constexpr int64_t kLimit = 1000000;  // far outside every screen bound
  return int(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v));
}

}  // namespace

void cmd_clsc(Context& cx) { Console(cx.pc).clear(); }

void cmd_stro(Context& cx) {
  float r = 0;
  if (!read_single_argument(cx, r)) return;
  if (r < 1 || r > float(cx.gfx.message_row)) {
    raise_error(cx, err::bad_value, cx.sh.error_column);
    return;
  }
  Console t(cx.pc);
  t.locate(int(round_even(r)), t.col());
}

void cmd_stlb(Context& cx) {
  float k = 0;
  if (!read_single_argument(cx, k)) return;
  if (k < 1 || k > 80) {
    raise_error(cx, err::bad_value, cx.sh.error_column);
    return;
  }
  Console t(cx.pc);
  t.locate(t.row(), int(round_even(k)));
}

void cmd_list(Context& cx) {
  bool brk = take_trailing_backslash(cx);
  if (line_length(cx) <= 5) {
    raise_error(cx, err::syntax, 5);
    return;
  }
  cx.sh.operand_cursor = 6;
  std::string text;
  while (output_items_left(cx)) {
    if (!read_output_item(cx, text)) return;
    Console(cx.pc).print(text);
  }
  if (brk) line_break(cx);
}

void cmd_vvod(Context& cx) {
  bool brk = take_trailing_backslash(cx);
  const size_t len = line_length(cx);
  if (len < 6) {
    raise_error(cx, err::syntax, 5);
    return;
  }
  size_t p = 6;
  while (p <= len) {
    char ch = column_char(cx, p);
    if (ch == '$') {
      if (p == len) {
        raise_error(cx, err::syntax, int(len));
        return;
      }
      char d = column_char(cx, p + 1);
      if (!is_digit(d)) {
        raise_error(cx, err::unknown_symbol, int(p + 1));
        return;
      }
      std::string typed;
      cx.run.awaiting = Awaiting::string;
      input_line(cx, typed);
      cx.run.awaiting = Awaiting::key;
      if (!typed.empty()) cx.mem.str[d - '0'] = typed;
      p += 3;
    } else if (ch == '\'') {
      size_t close = p < len ? cx.sh.line.find('\'', p) : std::string::npos;
      if (close == std::string::npos) {
        raise_error(cx, err::syntax, int(len));
        return;
      }
      Console(cx.pc).print(cx.sh.line.substr(p, close - p));
      p = close + 3;  // close is 0-based: the quote's column is close + 1
    } else if (is_upper_letter(ch)) {
      std::string typed;
      cx.run.awaiting = Awaiting::number;
      input_line(cx, typed);
      cx.run.awaiting = Awaiting::key;
      if (!typed.empty()) cx.mem.var[ch - 'A' + 1] = text_to_number(typed);
      p += 2;
    } else {
      raise_error(cx, err::syntax, int(p));
      return;
    }
    cx.sh.operand_cursor = p;
  }
  if (brk) line_break(cx);
}

void cmd_keys(Context& cx) {
  if (line_length(cx) != 6) {
    raise_error(cx, err::syntax, 1);
    return;
  }
  char c6 = column_char(cx, 6);
  if (!is_upper_letter(c6)) {
    raise_error(cx, err::unknown_symbol, 6);
    return;
  }
  cx.mem.var[c6 - 'A' + 1] = cx.sh.last_key;
  cx.sh.last_key = 0;
}

void cmd_menu(Context& cx) {
  if (cx.gfx.graphics_flag) {
    raise_error(cx, err::not_in_graphics_mode, 1);
    return;
  }
  const size_t len = line_length(cx);
  if (len < 14) {
    raise_error(cx, err::syntax, int(len));
    return;
  }
  char v = cx.sh.line.back();
  if (!is_upper_letter(v)) {
    raise_error(cx, err::unknown_symbol, int(len));
    return;
  }
  cx.sh.line.pop_back();
  ExpressionList e;
  if (!read_expression_list(cx, 4, e, false)) return;
  if (e.value[0] > float(cx.mem.text_count)) {
    raise_error(cx, err::array_too_small, 6);
    return;
  }
  int n = clamp_int(round_even(e.value[0]));
  std::vector<std::string> items;
  for (int i = 1; i <= n && size_t(i) <= cx.mem.text_table.size(); ++i) {
    std::string s = cx.mem.text_table[size_t(i - 1)];
    s.erase(s.find_last_not_of(' ') + 1);
    items.push_back(std::move(s));
  }
  int code = pick_from_list(cx, items, n, clamp_int(round_even(e.value[1])),
                            clamp_int(round_even(e.value[2])), clamp_int(round_even(e.value[3])));
  Console(cx.pc).set_colour(int(round_even(cx.gfx.drawing_colour)),
                            int(round_even(cx.gfx.background_colour)));
  cx.mem.var[v - 'A' + 1] = float(code);
  if (code < 0) raise_error(cx, err::bad_parameters, 5);
}

}  // namespace torva
