// The full-screen program editor: start-up checks, the main loop with its
// cursor normalisation, and the keys. It always inserts and never splits or
// joins lines; the page of 20 lines is redrawn only when it must be.
#include "editor/editor.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/context.h"
#include "editor/calculator.h"
#include "editor/editor_state.h"
#include "files/help_text.h"
#include "files/help_viewer.h"
#include "lang/keywords.h"
#include "lang/memory.h"
#include "pc/cp866.h"
#include "ui/input_line.h"
#include "ui/pasted_text.h"

namespace torva {

using namespace editor;

namespace {

constexpr long kStartTextMemory = 4096;  // needed to open at all
constexpr long kTextReserve = 2048;      // kept back while editing
constexpr int kTitleWidth = 80;

void error_tone(Context& cx) { cx.pc.tone(999, 1); }

// Until one second has passed on the clock or a key comes; the key is
// swallowed. Each wait lasts at least one timer tick, so the loop always
// advances the clock and ends even when waits return at once.
void wait_a_second(Context& cx) {
  const double tick = 1.0 / Machine::kTicksPerSecond;
  const double start = cx.pc.clock();
  for (;;) {
    double passed = cx.pc.clock() - start;
    if (passed < 0) passed += 86400;  // past midnight
    if (passed >= 1.0) return;
    if (cx.pc.wait_key_for(std::max(1.0 - passed, tick))) return;
  }
}

void go_to_line(State& s, int number) {
  s.page = (number - 1) / kPageRows;
  s.row = number % kPageRows == 0 ? kPageRows : number % kPageRows;
}

// Every change of the store is one step of the undo history.
void begin_change(State& s) { s.cx.edit_history.begin(s.cursor()); }
void end_change(State& s, EditHistory::Kind kind = EditHistory::Kind::kOther) {
  s.cx.edit_history.commit(s.cx.sh.program, s.cursor(), kind);
}

void insert_text(State& s, const std::string& text, EditHistory::Kind kind = EditHistory::Kind::kOther) {
  const std::string& l = s.line();
  if (s.col >= 77 - int(text.size())) {
    error_tone(s.cx);
    return;
  }
  std::string edited = l.substr(0, size_t(s.col - 1)) + text + l.substr(size_t(s.col - 1));
  if (edited.size() > size_t(kWidth)) edited.resize(size_t(kWidth));
  begin_change(s);
  s.set_line(std::move(edited));
  s.col += int(text.size());
  end_change(s, kind);
  draw_current_line(s);
}

// A paste from the desktop: text without a line end goes in at the cursor
// as typing would (what passes column 75 is lost); several lines become
// program lines inserted at the cursor's line as Ctrl+V inserts them. One
// step of the history either way. Characters CP866 lacks are counted on the
// title row until the next key.
void paste(State& s) {
  PastedText p = paste_from_host(s.cx);
  if (p.lines.empty()) {
    error_tone(s.cx);
    return;
  }
  ProgramStore& store = s.cx.sh.program;
  begin_change(s);
  if (p.lines.size() == 1) {
    const std::string& l = s.line();
    const size_t at = std::min(size_t(s.col - 1), l.size());
    std::string edited = l.substr(0, at) + p.lines[0] + l.substr(at);
    if (edited.size() > size_t(kWidth)) edited.resize(size_t(kWidth));
    s.set_line(std::move(edited));
    s.col = std::min(int(at + p.lines[0].size()) + 1, kWidth + 1);
  } else {
    const int first = s.line_number();
    for (size_t i = 0; i < p.lines.size() && first + int(i) <= kProgramLines; ++i) {
      std::string text = std::move(p.lines[i]);
      if (text.size() > size_t(kWidth)) text.resize(size_t(kWidth));
      s.cx.edit_history.insert(store, first + int(i));
      s.cx.edit_history.set(store, first + int(i), std::move(text));
    }
    s.col = 1;
  }
  end_change(s);
  s.redraw = true;
  if (p.missing > 0) {
    fill(s.cx, 1, 1, kTitleWidth, kRefusalAttr);
    put_text(s.cx, 1, 2, missing_notice(p.missing), kRefusalAttr);
    s.title_stale = true;
  }
}

// Undo or redo: the store as it was, the cursor where the change was made.
void replay(State& s, bool undo) {
  EditCursor at;
  EditHistory& h = s.cx.edit_history;
  if (!(undo ? h.undo(s.cx.sh.program, at) : h.redo(s.cx.sh.program, at))) {
    error_tone(s.cx);
    return;
  }
  go_to_line(s, at.line);
  s.col = at.col;
  s.redraw = true;
}

void search(State& s) {
  if (s.search.empty()) return;
  for (int n = s.line_number() + 1; n <= kProgramLines; ++n) {
    size_t at = s.cx.sh.program[n].find(s.search);
    if (at == std::string::npos) continue;
    go_to_line(s, n);
    s.col = int(at) + 1;
    s.redraw = true;
    return;
  }
  put_text(s.cx, 1, 1, ru("  не найдена   "), kRefusalAttr);
  s.cx.pc.bell();
  wait_a_second(s.cx);
}

void search_with_prompt(State& s) {
  TextScreen& t = s.cx.pc.text;
  fill(s.cx, 1, 1, kTitleWidth, kHelpAttr);
  put_text(s.cx, 1, 1, ru("Введите строку: "), kHelpAttr);
  t.set_colour(1, 3);
  t.locate(1, 17);
  std::string answer;
  input_line(s.cx, answer);
  if (!answer.empty()) s.search = answer;
  search(s);
}

void show_clock(State& s) {
  int h, m, sec;
  s.cx.pc.time(h, m, sec);
  char hms[9];
  std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", h, m, sec);
  put_text(s.cx, 1, 70, char(kBar) + std::string(hms) + char(kBar), kHelpAttr);
  wait_a_second(s.cx);
}

// Keyword slots reachable with Alt+letter: the slot is the key's scan code.
bool keyword_key(uint8_t code) {
  return (code >= 17 && code <= 25) || (code >= 30 && code <= 38) || (code >= 44 && code <= 50);
}

struct Args {
  int& line;
  int& column;
  int& marked;
  int editor_page;
  const std::string& help_file;
  int help_lines;
  int help_page;
};

void select_page(Context& cx, int page) {
  TextScreen& t = cx.pc.text;
  cx.pc.show_text(80);
  t.set_active_page(page);
  t.set_shown_page(page);
}

// The character keys; none of them leaves the editor.
void character_key(State& s, uint8_t c) {
  const std::string& l = s.line();
  switch (c) {
    case keycode::kEnter:
      ++s.row;
      s.col = 1;
      return;
    case keycode::kBackspace:
      if (s.col > 1) {
        std::string edited = l;
        edited.erase(size_t(s.col - 2), 1);
        begin_change(s);
        s.set_line(std::move(edited));
        --s.col;
        end_change(s);
        draw_current_line(s);
      }
      return;
    case 22:  // Ctrl+V: an empty line at the cursor, line 1000 is lost
      begin_change(s);
      s.cx.edit_history.insert(s.cx.sh.program, s.line_number());
      end_change(s);
      s.redraw = true;
      return;
    case 25:  // Ctrl+Y: delete the line, the rest moves up
      begin_change(s);
      s.cx.edit_history.erase(s.cx.sh.program, s.line_number());
      end_change(s);
      s.redraw = true;
      return;
    case 26:  // Ctrl+Z
      replay(s, true);
      return;
    case 3:  // Ctrl+C, the desktop's clipboard too
      s.clipboard = l;
      s.cx.pc.set_host_clipboard(cp866_text_to_utf8(l));
      return;
    case 16:  // Ctrl+P
      if (s.clipboard.empty()) {
        error_tone(s.cx);
        return;
      }
      begin_change(s);
      s.cx.edit_history.insert(s.cx.sh.program, s.line_number());
      s.set_line(s.clipboard);
      end_change(s);
      s.redraw = true;
      return;
    case keycode::kTab: insert_text(s, "     "); return;
    default:
      if (c < 32) {
        error_tone(s.cx);
        return;
      }
      insert_text(s, std::string(1, char(c)), EditHistory::Kind::kTyping);
  }
}

// The extended keys; returns the status when the key leaves the editor.
std::optional<int> extended_key(State& s, const Args& a, uint8_t code) {
  Context& cx = s.cx;
  switch (code) {
    case scan::kUp: --s.row; break;
    case scan::kDown: ++s.row; break;
    case scan::kLeft: --s.col; break;
    case scan::kRight: ++s.col; break;
    case scan::kHome: s.col = 1; break;
    case scan::kEnd: s.col = int(s.line().size()) + 1; break;
    case scan::kPgUp:
      --s.page;
      s.redraw = true;
      break;
    case scan::kPgDn:
      ++s.page;
      s.redraw = true;
      break;
    case scan::kCtrlPgUp:
      s.page = 0;
      s.redraw = true;
      break;
    case scan::kCtrlPgDn:
      s.page = kPages - 1;
      s.redraw = true;
      break;
    case scan::kCtrlHome:
      s.row = 1;
      s.col = 1;
      break;
    case scan::kCtrlEnd:
      s.row = kPageRows;
      s.col = int(s.line().size()) + 1;
      break;
    case scan::kDel:
      if (s.col <= kWidth) {
        if (size_t(s.col - 1) < s.line().size()) {
          std::string edited = s.line();
          edited.erase(size_t(s.col - 1), 1);
          begin_change(s);
          s.set_line(std::move(edited));
          end_change(s);
        }
        draw_current_line(s);
      }
      break;
    case scan::kF1:
    case scan::kCtrlF1:  // at the section of the word under the cursor
      show_help(cx, a.help_file, a.help_lines, a.help_page,
                code == scan::kCtrlF1 ? word_at(s.line(), s.col) : std::string());
      select_page(cx, a.editor_page);
      break;
    case scan::kF7:
      search_with_prompt(s);
      draw_title(s);
      break;
    case scan::kAltF7:
      search(s);
      draw_title(s);
      break;
    case scan::kF8:
      show_clock(s);
      draw_title(s);
      break;
    case scan::kF9:
      run_calculator(cx, 1, 64, 1, 3);
      draw_title(s);
      break;
    case scan::kRedo: replay(s, false); break;
    case scan::kPaste: paste(s); break;
    case scan::kF10:
    case scan::kCtrlF10: {
      a.line = s.line_number();
      a.column = s.col;
      cx.pc.text.set_colour(7, 0);
      cx.pc.text.clear();
      if (code == scan::kF10) return -1;
      a.marked = s.line_number();
      return -2;
    }
    default:
      if (keyword_key(code)) {
        insert_text(s, std::string(kKeywords + (code - 1) * 4, 4) + ' ');
        break;
      }
      error_tone(cx);
  }
  return std::nullopt;
}

// The refusals checked before anything is drawn; -1 when the editor may open.
int start_check(const Context& cx, int line, int column, const std::string& title) {
  if (text_memory(cx) < kStartTextMemory) return 0;
  // The store is a fixed array of lines 1..1000, so its index range always holds.
  if (line < 1 || line > kProgramLines) return 2;
  // Columns past the end are handed back by the editor itself (76 after a
  // full line) and by error reports; they open just after the line.
  if (column < 1) return 3;
  if (title.size() > size_t(kTitleWidth)) return 4;
  for (int n = 1; n <= kProgramLines; ++n)
    if (cx.sh.program[n].size() > size_t(kWidth)) return 5;
  return -1;
}

void normalise(State& s) {
  if (s.row < 1) {
    --s.page;
    s.row = kPageRows;
    s.redraw = true;
  }
  if (s.row > kPageRows) {
    ++s.page;
    s.row = 1;
    s.redraw = true;
  }
  if (s.page < 0) {
    s.page = 0;
    s.redraw = false;
  } else if (s.page > kPages - 1) {
    s.page = kPages - 1;
    s.redraw = false;
  }
  const int length = int(s.line().size());
  if (s.col < 1) s.col = length + 1;
  if (length + 1 < s.col) s.col = 1;
}

}  // namespace

int edit_program(Context& cx, int& line, int& column, int& marked, const std::string& title, int editor_page,
                 const std::string& help_file, int help_lines, int help_page) {
  int refusal = start_check(cx, line, column, title);
  if (refusal >= 0) return refusal;

  cx.edit_history.follow(cx.sh.program);
  State s{cx, title, marked};
  go_to_line(s, line);
  s.col = std::min(column, kWidth + 1);
  const Args args{line, column, marked, editor_page, help_file, help_lines, help_page};

  select_page(cx, editor_page);
  TextScreen& t = cx.pc.text;
  draw_title(s);
  draw_help_rows(cx);
  cx.pc.flush_keys();

  for (;;) {
    const long free_bytes = text_memory(cx) - kTextReserve;
    if (free_bytes < 0) return 0;
    fill(cx, 2, 1, 80, kFrameAttr);
    normalise(s);
    draw_status(s, free_bytes);
    if (s.redraw) {
      s.redraw = false;
      draw_page(s);
    }
    draw_char_code(s);
    t.locate(s.row + 2, s.col + 4);
    t.set_cursor_visible(true);
    const Key k = cx.pc.wait_key();
    if (s.title_stale) {  // a paste's message stays until the next key
      s.title_stale = false;
      draw_title(s);
    }
    if (!k.extended()) {
      character_key(s, k.code);
      continue;
    }
    if (std::optional<int> status = extended_key(s, args, k.scan)) return *status;
  }
}

}  // namespace torva
