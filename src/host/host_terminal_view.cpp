/*
 * Feeds a command's output to libvterm and mirrors the resulting cells on the PC text page, and
 * turns PC keys into the bytes a terminal would send. Output enters through `show`; libvterm then
 * calls back to copy changed cells, move scrolled blocks, place the cursor or ring the bell. Keys
 * go the other way: `bytes_of` has libvterm encode a key, and the output callback gathers the
 * bytes in `typed_`. libvterm counts rows and columns from 0 and the page from 1, hence the added
 * ones. The page is held by reference and must outlive the view.
 */
#include "host/host_terminal_view.h"

#include <vterm.h>

#include <array>
#include <climits>

#include "pc/cp866.h"

namespace torva {
namespace {

// PC colour of an ANSI colour index 0..15 (red and blue trade places).
int pc_of_ansi(int i) { return ((i & 1) << 2) | (i & 2) | ((i & 4) >> 2) | (i & 8); }

// The 16 PC colours as the VGA shows them, for the nearest to an RGB one.
constexpr std::array<std::array<int, 3>, 16> kRgb = {{{0, 0, 0},
                                                      {0, 0, 170},
                                                      {0, 170, 0},
                                                      {0, 170, 170},
                                                      {170, 0, 0},
                                                      {170, 0, 170},
                                                      {170, 85, 0},
                                                      {170, 170, 170},
                                                      {85, 85, 85},
                                                      {85, 85, 255},
                                                      {85, 255, 85},
                                                      {85, 255, 255},
                                                      {255, 85, 85},
                                                      {255, 85, 255},
                                                      {255, 255, 85},
                                                      {255, 255, 255}}};

// Takes the smallest sum of squared differences; on a tie the lower colour number stays. For (200,
// 0, 0) the distance to colour 4 is 900 and to colour 12 it is 17475, so the answer is 4.
int nearest_pc(int r, int g, int b) {
  int best = 0, best_d = INT_MAX;
  for (int i = 0; i < 16; ++i) {
    int dr = r - kRgb[i][0], dg = g - kRgb[i][1], db = b - kRgb[i][2];
    int d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// The PC colour of a cell colour; `fallback` for the default colour.
int pc_colour(const VTermScreen* screen, VTermColor c, bool is_default, int fallback) {
  if (is_default) return fallback;
  // Only the first 16 indexes have a direct PC counterpart: index 1, ANSI red, becomes 4. The rest
  // of the palette goes through RGB.
  if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16) return pc_of_ansi(c.indexed.idx);
  // Converts in place; `c` is a copy, so the caller's cell keeps its colour.
  vterm_screen_convert_color_to_rgb(screen, &c);
  return nearest_pc(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// One row of the key table. Ctrl and Alt forms have scan codes of their own on the PC, so the
// modifier is part of the row and not taken from the key pressed.
struct PcKey {
  uint8_t scan;
  VTermKey key;
  VTermModifier mod;
};

// The extended keys a terminal has a sequence for.
constexpr PcKey kKeys[] = {
    {scan::kUp, VTERM_KEY_UP, VTERM_MOD_NONE},
    {scan::kDown, VTERM_KEY_DOWN, VTERM_MOD_NONE},
    {scan::kLeft, VTERM_KEY_LEFT, VTERM_MOD_NONE},
    {scan::kRight, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
    {scan::kHome, VTERM_KEY_HOME, VTERM_MOD_NONE},
    {scan::kEnd, VTERM_KEY_END, VTERM_MOD_NONE},
    {scan::kPgUp, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
    {scan::kPgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    {scan::kIns, VTERM_KEY_INS, VTERM_MOD_NONE},
    {scan::kDel, VTERM_KEY_DEL, VTERM_MOD_NONE},
    {scan::kCtrlHome, VTERM_KEY_HOME, VTERM_MOD_CTRL},
    {scan::kCtrlEnd, VTERM_KEY_END, VTERM_MOD_CTRL},
    {scan::kCtrlPgUp, VTERM_KEY_PAGEUP, VTERM_MOD_CTRL},
    {scan::kCtrlPgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL},
    {scan::kCtrlF10, VTermKey(VTERM_KEY_FUNCTION(10)), VTERM_MOD_CTRL},
    {scan::kAltF7, VTermKey(VTERM_KEY_FUNCTION(7)), VTERM_MOD_ALT},
};

}  // namespace

// Static functions, because libvterm takes plain C function pointers; `user` is the view passed at
// registration.
struct HostTerminalCallbacks {
  static int damage(VTermRect r, void* user) {
    auto* v = static_cast<HostTerminalView*>(user);
    // The end row and end column lie just outside the rectangle.
    for (int row = r.start_row; row < r.end_row; ++row)
      for (int col = r.start_col; col < r.end_col; ++col) v->copy_cell(row, col);
    return 1;
  }
  static int moverect(VTermRect dest, VTermRect src, void* user) {
    static_cast<HostTerminalView*>(user)->move_cells(dest.start_row, dest.start_col, src.start_row,
                                                     src.start_col, src.end_row - src.start_row,
                                                     src.end_col - src.start_col);
    // Tells libvterm that the move is done; with 0 it would report the target area as damaged
    // instead.
    return 1;
  }
  static int movecursor(VTermPos pos, VTermPos, int, void* user) {
    auto* v = static_cast<HostTerminalView*>(user);
    v->text_.locate(pos.row + 1, pos.col + 1);
    return 1;
  }
  static int bell(void* user) {
    auto* v = static_cast<HostTerminalView*>(user);
    // Calling an empty std::function would throw, so a view without a bell stays silent.
    if (v->bell_) v->bell_();
    return 1;
  }
  static void output(const char* s, size_t len, void* user) {
    static_cast<HostTerminalView*>(user)->typed_.append(s, len);
  }
};

namespace {
// The entries go by position and must keep the order of libvterm's struct; a null entry is an
// event left unhandled. libvterm keeps a pointer to the table, so it has to live as long as any
// terminal.
const VTermScreenCallbacks kCallbacks = {HostTerminalCallbacks::damage,
                                         HostTerminalCallbacks::moverect,
                                         HostTerminalCallbacks::movecursor,
                                         nullptr,
                                         HostTerminalCallbacks::bell,
                                         nullptr,
                                         nullptr,
                                         nullptr};
}  // namespace

HostTerminalView::HostTerminalView(TextScreen& text, std::function<void()> bell)
    : text_(text),
      bell_(std::move(bell)),
      cols_(text.width()),
      default_attr_(TextScreen::make_attribute(text.foreground() & 15, text.background())) {
  vt_ = vterm_new(rows(), cols_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // Reset before the callbacks are set, so that it does not blank the page.
  vterm_screen_reset(screen_, 1);
  // libvterm keeps `this` for the callbacks, so the view must stay at the same address for its
  // whole life.
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_output_set_callback(vt_, HostTerminalCallbacks::output, this);
  // The command's terminal starts where the program's cursor is.
  std::string at = "\x1b[" + std::to_string(text.row()) + ";" + std::to_string(text.col()) + "H";
  vterm_input_write(vt_, at.data(), at.size());
}

// Frees the screen layer too, which belongs to the terminal.
HostTerminalView::~HostTerminalView() { vterm_free(vt_); }

void HostTerminalView::show(std::string_view bytes) {
  // A piece may end inside an escape sequence or a UTF-8 character; libvterm keeps its state and
  // goes on with the next piece.
  vterm_input_write(vt_, bytes.data(), bytes.size());
  // Hands over any damage still held back, so the page is up to date on return.
  vterm_screen_flush_damage(screen_);
}

uint8_t HostTerminalView::attribute_of(const void* p) const {
  const auto& cell = *static_cast<const VTermScreenCell*>(p);
  // The low four bits are the foreground and the next three the background: 0x1E gives 14 on 1.
  int dfg = default_attr_ & 15, dbg = (default_attr_ >> 4) & 7;
  int fg = pc_colour(screen_, cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg), dfg);
  int bg = pc_colour(screen_, cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg), dbg);
  if (cell.attrs.bold && fg < 8) fg += 8;  // bold is bright, as on most terminals
  // Swapped after the bold step, so bold red (4, then 12) turned into a background is cut back to
  // 4 by the mask below, as backgrounds have three bits.
  if (cell.attrs.reverse) std::swap(fg, bg);
  return TextScreen::make_attribute(fg, bg & 7);
}

void HostTerminalView::copy_cell(int row, int col) {
  VTermScreenCell cell{};
  // A position outside the terminal leaves the page as it is.
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) return;
  uint8_t ch = ' ';
  // Only the first code point is used, so combining marks are dropped; 0 is an empty cell and
  // stays a blank.
  uint32_t cp = cell.chars[0];
  if (cp == 0xFFFFFFFFu) ch = ' ';  // the right half of a wide character
  else if (cp != 0) {
    int b = cp866_from_unicode(char32_t(cp));
    // A wide character shows as "?" followed by the blank of its right half; so does one CP866
    // lacks, without the extra blank.
    ch = b > 0 && cell.width == 1 ? uint8_t(b) : uint8_t('?');
  }
  text_.put_cell(row + 1, col + 1, ch, attribute_of(&cell));
}

// A scroll moves the page's cells, the program's own among them.
void HostTerminalView::move_cells(int dst_row, int dst_col, int src_row, int src_col, int rows, int cols) {
  // Source and target may overlap, so a move down or to the right copies from the end backwards.
  // Moving rows 0 to 3 down by one must write row 4 first, or row 0 would be repeated all the way
  // down.
  bool down = dst_row > src_row || (dst_row == src_row && dst_col > src_col);
  for (int i = 0; i < rows; ++i) {
    int r = down ? rows - 1 - i : i;
    for (int j = 0; j < cols; ++j) {
      int c = down ? cols - 1 - j : j;
      Cell from = text_.read_cell(src_row + r + 1, src_col + c + 1);
      text_.put_cell(dst_row + r + 1, dst_col + c + 1, from.ch, from.attr);
    }
  }
}

std::string HostTerminalView::bytes_of(Key k) {
  // Drops what was gathered before, so the result holds this key's bytes alone.
  typed_.clear();
  if (k.extended()) {
    uint8_t s = k.scan;
    // The searches below do not stop at a hit; a key that none of them knows leaves `typed_`
    // empty.
    for (const PcKey& p : kKeys)
      if (p.scan == s) vterm_keyboard_key(vt_, p.key, p.mod);
    if (s >= scan::kF1 && s <= scan::kF10)
      vterm_keyboard_key(vt_, VTermKey(VTERM_KEY_FUNCTION(s - scan::kF1 + 1)), VTERM_MOD_NONE);
    // Finds the letter by trying all 26 against the scan code. It is sent in lower case, so Alt+A
    // comes out as escape and "a".
    for (char c = 'A'; c <= 'Z'; ++c)
      if (scan::alt_letter(c) == s) vterm_keyboard_unichar(vt_, uint32_t(c - 'A' + 'a'), VTERM_MOD_ALT);
    return typed_;
  }
  // These have codes below 32 as well, so they must be taken before the control code branch;
  // libvterm's form can differ from the code, as Backspace is sent as 127.
  switch (k.code) {
    case keycode::kEnter: vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE); return typed_;
    case keycode::kBackspace: vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE); return typed_;
    case keycode::kTab: vterm_keyboard_key(vt_, VTERM_KEY_TAB, VTERM_MOD_NONE); return typed_;
    case keycode::kEsc: vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE); return typed_;
    default: break;
  }
  if (k.code < 32) return std::string(1, char(k.code));  // Ctrl+letters, Ctrl+C among them
  char c = char(k.code);
  return cp866_to_utf8(std::string_view(&c, 1));
}

}  // namespace torva
