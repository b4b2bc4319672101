// Kept apart: <term.h> defines macros named like ordinary words.
#include "frontends/terminfo_keys.h"

#include <curses.h>
#include <term.h>

#include <string>

namespace torva {

std::optional<unsigned char> terminfo_backspace(const char* term) {
  if (!term || !*term) return std::nullopt;
  int err = 0;
  TERMINAL* saved = cur_term;
  // Loaded for the lookup only; with `err` given, an unknown terminal is
  // reported here and not printed.
  if (setupterm(term, -1, &err) != OK) {
    set_curterm(saved);
    return std::nullopt;
  }
  std::string kbs;
  if (char* s = tigetstr("kbs"); s && s != reinterpret_cast<char*>(-1)) kbs = s;
  del_curterm(cur_term);
  set_curterm(saved);
  if (kbs == "\x08" || kbs == "\x7f") return static_cast<unsigned char>(kbs[0]);
  return std::nullopt;
}

}  // namespace torva
