// A one-row pocket calculator that works immediately: each operator applies
// the one before it. Its value and memory cell live as long as the program.
#include "editor/calculator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/context.h"
#include "lang/numbers.h"
#include "pc/cp866.h"
#include "pc/fault.h"

namespace torva {

namespace {

constexpr int kCells = 14;       // display cells between the two bars
constexpr size_t kEntry = 9;     // a blank and eight digits or separators
constexpr double kLimit = 1e30;  // refreshed values this large become 0

struct Calc {
  Context& cx;
  int row, column;
  uint8_t attr;
  std::string d;       // the display text
  double acc = 0;      // accumulator
  char op = 0;         // pending operator, 0 for none
  bool entry = false;  // a number is being typed

  float& value() { return cx.calc_value; }

  void draw() {
    TextScreen& t = cx.pc.text;
    for (int i = 1; i <= kCells; ++i) t.put_cell(row, column + i, ' ', attr);
    for (size_t i = 0; i < d.size() && i < size_t(kCells); ++i)
      t.put_cell(row, column + 1 + int(i), uint8_t(d[i]), attr);
    const int after = column + 1 + int(std::min(d.size(), size_t(kCells)));
    t.locate(row, after);
    t.set_cursor_visible(true);
  }

  // A result too large for the display (and any that single precision
  // cannot hold at all) becomes 0 with the beep instead of a fault.
  void set_result(double r) {
    if (!(std::fabs(r) < kLimit) || std::fabs(double(float(r))) >= kLimit) {
      cx.pc.bell();
      value() = 0;
      return;
    }
    value() = single(r);
  }

  void refresh() {
    if (std::fabs(double(value())) >= kLimit) {
      cx.pc.bell();
      value() = 0;
    }
    d = number_text(value());
  }

  // The value of the edited display. Digits typed onto a shown exponent
  // (" 1E+24" and 5) can name a number beyond single precision: that is
  // the calculator's overflow, not a fault.
  void read_entry() {
    try {
      value() = text_to_number(d);
    } catch (const Fault&) {
      value() = 0;
      cx.pc.bell();
      d = number_text(value());
    }
  }

  void apply(char key) {
    if (entry) {
      const double a = acc, v = value();
      switch (op) {
        case '*': set_result(a * v); break;
        case '+': set_result(a + v); break;
        case '-': set_result(a - v); break;
        case '/':
          if (v != 0) set_result(a / v);
          else cx.pc.bell();
          break;
        default: break;
      }
    }
    op = key == keycode::kEnter ? 0 : key;
    acc = value();
    entry = false;
    refresh();
  }

  // Acts on one key; false for Esc.
  bool act(uint8_t key) {
    const char c = ascii_upper(char(key));
    switch (c) {
      case keycode::kEsc: return false;
      case 'W': cx.calc_memory = value(); break;
      case 'R':
        value() = cx.calc_memory;
        entry = true;
        refresh();
        break;
      case ' ':
      case 'C':
        value() = 0;
        refresh();
        break;
      case 'K':
        if (value() > 0) {
          value() = single(std::sqrt(double(value())));
          refresh();
        }
        break;
      case 'S':
        value() = -value();
        refresh();
        break;
      case keycode::kBackspace:
        if (d.size() > 2) {
          d.pop_back();
          read_entry();
        }
        break;
      case ',':
      case '.':
        if (d.size() < kEntry) d += c;
        break;
      case keycode::kEnter:
      case '*':
      case '+':
      case '-':
      case '/': apply(c); break;
      default:
        if (c >= '0' && c <= '9') {
          if (!entry) d.assign(1, ' ');  // a new entry starts with the sign blank
          if (d.size() < kEntry) {
            d += c;
            entry = true;
            read_entry();
          }
        }
        break;
    }
    return true;
  }
};

}  // namespace

int run_calculator(Context& cx, int row, int column, int foreground, int background) {
  if (foreground < 0 || foreground > 15 || background < 0 || background > 7) return 1;
  if (row < 1 || row > 25) return 2;
  if (column < 1 || column > 64) return 3;

  TextScreen& t = cx.pc.text;
  t.set_colour(foreground, background);
  const uint8_t attr = t.attribute();
  const uint8_t bar = uint8_t(ru("│")[0]);
  t.put_cell(row, column, bar, attr);
  for (int i = 1; i <= kCells; ++i) t.put_cell(row, column + i, ' ', attr);
  t.put_cell(row, column + kCells + 1, bar, attr);

  Calc calc{cx, row, column, attr, number_text(cx.calc_value)};
  for (;;) {
    calc.draw();
    Key k = cx.pc.wait_key();
    while (k.extended()) k = cx.pc.wait_key();
    if (!calc.act(k.code)) break;
  }
  return -1;
}

}  // namespace torva
