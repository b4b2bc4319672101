// The editor's working state for one call, shared by its drawing and its
// key handling. Nothing here outlives the call.
#pragma once
#include <cstdint>
#include <string>

#include "core/edit_history.h"

namespace torva {
struct Context;

namespace editor {

constexpr int kPages = 50;  // pages 0..49 of 20 lines
constexpr int kPageRows = 20;
constexpr int kWidth = 75;      // characters of a line
constexpr int kTextColumn = 5;  // screen column of a line's first character

constexpr uint8_t kFrameAttr = 0x5B;    // 11 on 5: title, status row, labels
constexpr uint8_t kTextAttr = 0x70;     // 0 on 7: program text
constexpr uint8_t kMarkedAttr = 0x07;   // 7 on 0: the marked line
constexpr uint8_t kHelpAttr = 0x31;     // 1 on 3: key help, prompts, clock
constexpr uint8_t kRefusalAttr = 0x4E;  // 14 on 4: "not found"
constexpr uint8_t kBar = 179;           // "│" in code page 866

struct State {
  State(Context& context, const std::string& title_line, int marked_line)
      : cx(context), title(title_line), marked(marked_line) {}
  Context& cx;
  const std::string& title;
  int marked;
  int page = 0, row = 1, col = 1;  // P, R, X
  bool redraw = true;
  bool title_stale = false;  // row 1 holds a message: the title comes back at the next key
  std::string clipboard;
  std::string search;

  int line_number() const { return page * kPageRows + row; }
  EditCursor cursor() const { return EditCursor{line_number(), col}; }
  const std::string& line() const;  // the cursor's line in the store
  void set_line(std::string text);  // within a change of the undo history
};

// Drawing, all by cells so that nothing ever scrolls.
void put_text(Context& cx, int row, int col, const std::string& cp866, uint8_t attr);
void fill(Context& cx, int row, int from, int to, uint8_t attr);
void draw_title(const State& s);
void draw_help_rows(Context& cx);
void draw_page(State& s);
void draw_current_line(State& s);
void draw_status(State& s, long free_bytes);  // everything but the character code
void draw_char_code(State& s);

}  // namespace editor
}  // namespace torva
