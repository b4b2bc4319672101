/*
 * Turns clipboard text into CP866 lines. The whole text is converted first, which also counts the
 * replaced characters, and is then split and filtered byte by byte.
 */
#include "ui/pasted_text.h"

#include "core/context.h"
#include "pc/cp866.h"

namespace torva {

PastedText paste_lines(std::string_view utf8) {
  PastedText p;
  const std::string cp866 = utf8_to_cp866(utf8, &p.missing);
  std::string line;
  bool open = false;  // a line has begun that no line end closed yet
  for (size_t i = 0; i < cp866.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(cp866[i]);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < cp866.size() && cp866[i + 1] == '\n') ++i;
      p.lines.push_back(std::move(line));
      line.clear();
      open = false;
      continue;
    }
    // Set even when the byte itself is dropped, so a last line holding only a control code still
    // counts as an empty line.
    open = true;
    if (c == '\t') line += "     ";
    else if (c >= 32 && c != 127) line += char(c);
  }
  if (open) p.lines.push_back(std::move(line));
  return p;
}

PastedText paste_from_host(Context& cx) { return paste_lines(cx.pc.host_clipboard()); }

std::string missing_notice(int missing) { return ru("заменено на ?: ") + std::to_string(missing); }

}  // namespace torva
