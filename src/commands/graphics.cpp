// text graf orup ordn csim cfon cvet pixl line rama move krug pain rdot: the
// graphics screen and drawing. Program points are converted to pixels at
// column x, row |origin - y|, both rounded halves to even; the current point
// stays in program coordinates.
#include <cmath>

#include "commands/drawing_allowed.h"
#include "commands/handlers.h"
#include "core/context.h"
#include "lang/error_report.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "pc/console.h"
#include "pc/fault.h"

namespace torva {

namespace {

constexpr float kMaxX = 639, kMaxY = 479;
// Radii beyond a 16-bit display coordinate cannot be drawn.
constexpr float kMaxRadius = 32767;

int colour_of(float v) { return int(round_even(v)); }

struct Pixel {
  int x, y;
};
Pixel to_screen(const Graphics& g, float x, float y) {
  return {int(round_even(x)), int(round_even(std::fabs(g.origin - y)))};
}

// Checks value i of the list against lo..hi, error 13 at its column.
bool in_range(Context& cx, const ExpressionList& e, int i, float lo, float hi) {
  if (e.value[size_t(i)] >= lo && e.value[size_t(i)] <= hi) return true;
  raise_error(cx, err::bad_value, e.column[size_t(i)]);
  return false;
}

bool point_in_range(Context& cx, const ExpressionList& e, int first) {
  return in_range(cx, e, first, 0, kMaxX) && in_range(cx, e, first + 1, 0, kMaxY);
}

// Reads n arguments (the last needs no ';') and checks the leading points.
bool read_points(Context& cx, int n, int points, ExpressionList& e) {
  if (!drawing_allowed(cx) || !read_expression_list(cx, n, e, true)) return false;
  for (int p = 0; p < points; ++p)
    if (!point_in_range(cx, e, 2 * p)) return false;
  return true;
}

void set_current_point(Graphics& g, float x, float y) {
  g.cur_x = x;
  g.cur_y = y;
}

// The one argument of csim and cfon, 0..max; error 13 at its end.
bool read_colour(Context& cx, float max, float& n) {
  if (!read_single_argument(cx, n)) return false;
  if (n >= 0 && n <= max) return true;
  raise_error(cx, err::bad_value, cx.sh.error_column);
  return false;
}

// line and rama: two checked points, a shape between them, the second point current.
void draw_between(Context& cx, void (GraphicsScreen::*shape)(int, int, int, int, int)) {
  ExpressionList e;
  if (!read_points(cx, 4, 2, e)) return;
  Pixel a = to_screen(cx.gfx, e.value[0], e.value[1]), b = to_screen(cx.gfx, e.value[2], e.value[3]);
  (cx.pc.graphics.*shape)(a.x, a.y, b.x, b.y, colour_of(cx.gfx.drawing_colour));
  set_current_point(cx.gfx, e.value[2], e.value[3]);
}

}  // namespace

bool drawing_allowed(Context& cx) {
  if (cx.gfx.graphics_flag && !cx.sh.command_mode) return true;
  raise_error(cx, err::not_in_text_mode, 1);
  return false;
}

void cmd_text(Context& cx) {
  cx.pc.set_mode(ScreenMode::text80);
  cx.gfx.text_flag = true;
  cx.gfx.graphics_flag = false;
  cx.gfx.message_row = 25;
}

void cmd_graf(Context& cx) {
  cx.pc.set_mode(ScreenMode::graphics);
  cx.gfx.text_flag = false;
  cx.gfx.graphics_flag = true;
  cx.gfx.message_row = 30;
}

void cmd_orup(Context& cx) { cx.gfx.origin = kMaxY; }
void cmd_ordn(Context& cx) { cx.gfx.origin = 0; }

void cmd_csim(Context& cx) {
  float n = 0;
  if (!read_colour(cx, 15, n)) return;
  cx.gfx.drawing_colour = n;
  Console(cx.pc).set_foreground(colour_of(n));
}

void cmd_cfon(Context& cx) {
  float n = 0;
  if (!read_colour(cx, 7, n)) return;
  cx.gfx.background_colour = n;
  if (cx.gfx.text_flag) Console(cx.pc).set_colour(colour_of(cx.gfx.drawing_colour), colour_of(n));
}

void cmd_cvet(Context& cx) {
  if (!drawing_allowed(cx)) return;
  if (line_length(cx) <= 5) {
    cx.gfx.palette = default_palette_table();
    cx.pc.graphics.reset_palette();
    return;
  }
  ExpressionList e;
  if (!read_expression_list(cx, 4, e, true)) return;
  if (!in_range(cx, e, 0, 0, 15)) return;
  for (int i = 1; i <= 3; ++i)
    if (!in_range(cx, e, i, 0, 63)) return;
  const Rgb6 c{uint8_t(colour_of(e.value[1])), uint8_t(colour_of(e.value[2])),
               uint8_t(colour_of(e.value[3]))};
  const int a = colour_of(e.value[0]);
  cx.gfx.palette[size_t(a)] = pack_rgb(c);
  cx.pc.graphics.set_palette(a, c);
}

void cmd_pixl(Context& cx) {
  ExpressionList e;
  if (!read_points(cx, 2, 1, e)) return;
  Pixel p = to_screen(cx.gfx, e.value[0], e.value[1]);
  cx.pc.graphics.set_pixel(p.x, p.y, colour_of(cx.gfx.drawing_colour));
  set_current_point(cx.gfx, e.value[0], e.value[1]);
}

void cmd_line(Context& cx) { draw_between(cx, &GraphicsScreen::line); }
void cmd_rama(Context& cx) { draw_between(cx, &GraphicsScreen::rectangle); }

void cmd_move(Context& cx) {
  ExpressionList e;
  if (!read_points(cx, 2, 0, e)) return;
  Graphics& g = cx.gfx;
  const float nx = single(double(g.cur_x) + e.value[0]), ny = single(double(g.cur_y) + e.value[1]);
  if (nx < 0 || nx > kMaxX) {
    raise_error(cx, err::bad_value, e.column[0]);
    return;
  }
  if (ny < 0 || ny > kMaxY) {
    raise_error(cx, err::bad_value, e.column[1]);
    return;
  }
  Pixel a = to_screen(g, g.cur_x, g.cur_y), b = to_screen(g, nx, ny);
  cx.pc.graphics.line(a.x, a.y, b.x, b.y, colour_of(g.drawing_colour));
  set_current_point(g, nx, ny);
}

void cmd_krug(Context& cx) {
  ExpressionList e;
  if (!read_points(cx, 4, 1, e)) return;
  const float r = e.value[2], a = e.value[3];
  // The aspect is vertical over horizontal radius; the larger one is r.
  const double rx = a <= 1 ? double(r) : double(r) / a, ry = a <= 1 ? double(r) * a : double(r);
  cx.sh.error_column = e.column[2];
  if (!std::isfinite(rx) || !std::isfinite(ry) || std::fabs(rx) > kMaxRadius || std::fabs(ry) > kMaxRadius)
    raise_fault(fault::kOverflow);
  if (rx < 0 || ry < 0) raise_fault(fault::kIllegalCall);
  Pixel c = to_screen(cx.gfx, e.value[0], e.value[1]);
  cx.pc.graphics.ellipse(c.x, c.y, int(round_even(rx)), int(round_even(ry)),
                         colour_of(cx.gfx.drawing_colour));
  set_current_point(cx.gfx, e.value[0], e.value[1]);
}

void cmd_pain(Context& cx) {
  ExpressionList e;
  if (!read_points(cx, 2, 1, e)) return;
  float b = 0;
  if (!read_expression(cx, b)) return;
  if (b < 0 || b > 15) {
    raise_error(cx, err::bad_value, cx.sh.error_column);
    return;
  }
  Pixel p = to_screen(cx.gfx, e.value[0], e.value[1]);
  cx.pc.graphics.fill(p.x, p.y, colour_of(cx.gfx.drawing_colour), colour_of(b));
  set_current_point(cx.gfx, e.value[0], e.value[1]);
}

void cmd_rdot(Context& cx) {
  ExpressionList e;
  if (!read_points(cx, 2, 1, e)) return;
  // The variable's letter follows the second ';' at once; the ';' appended
  // for reading is not part of the line.
  const size_t column = cx.sh.operand_cursor;
  if (column >= line_length(cx)) {
    raise_error(cx, err::syntax, int(column));
    return;
  }
  const char v = column_char(cx, column);
  if (!is_upper_letter(v)) {
    raise_error(cx, err::unknown_symbol, int(column));
    return;
  }
  // The screen row as given: the origin does not apply here.
  cx.mem.var[v - 'A' + 1] =
      float(cx.pc.graphics.pixel(int(round_even(e.value[0])), int(round_even(e.value[1]))));
}

}  // namespace torva
