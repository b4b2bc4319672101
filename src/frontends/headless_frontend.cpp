#include "frontends/headless_frontend.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "pc/wall_clock.h"

namespace torva {
namespace {

struct NamedKey {
  const char* name;
  Key key;
};

// Special keys a script may name; letters of Ctrl+ and Alt+ are handled apart.
const NamedKey kNamed[] = {
    {"Enter", Key::ch(keycode::kEnter)},
    {"Esc", Key::ch(keycode::kEsc)},
    {"Tab", Key::ch(keycode::kTab)},
    {"Bksp", Key::ch(keycode::kBackspace)},
    {"Ctrl+Bksp", Key::ch(keycode::kInterrupt)},
    {"Up", Key::ext(scan::kUp)},
    {"Down", Key::ext(scan::kDown)},
    {"Left", Key::ext(scan::kLeft)},
    {"Right", Key::ext(scan::kRight)},
    {"Home", Key::ext(scan::kHome)},
    {"End", Key::ext(scan::kEnd)},
    {"PgUp", Key::ext(scan::kPgUp)},
    {"PgDn", Key::ext(scan::kPgDn)},
    {"Ins", Key::ext(scan::kIns)},
    {"Del", Key::ext(scan::kDel)},
    {"F1", Key::ext(scan::kF1)},
    {"F2", Key::ext(scan::kF2)},
    {"F3", Key::ext(scan::kF3)},
    {"F4", Key::ext(scan::kF4)},
    {"F5", Key::ext(scan::kF5)},
    {"F6", Key::ext(scan::kF6)},
    {"F7", Key::ext(scan::kF7)},
    {"F8", Key::ext(scan::kF8)},
    {"F9", Key::ext(scan::kF9)},
    {"F10", Key::ext(scan::kF10)},
    {"Alt+F7", Key::ext(scan::kAltF7)},
    {"Ctrl+F10", Key::ext(scan::kCtrlF10)},
    {"Ctrl+Home", Key::ext(scan::kCtrlHome)},
    {"Ctrl+End", Key::ext(scan::kCtrlEnd)},
    {"Ctrl+PgUp", Key::ext(scan::kCtrlPgUp)},
    {"Ctrl+PgDn", Key::ext(scan::kCtrlPgDn)},
    {"Ctrl+F1", Key::ext(scan::kCtrlF1)},
    {"Ctrl+Shift+Z", Key::ext(scan::kRedo)},
    {"Ctrl+Shift+V", Key::ext(scan::kPaste)},
    {"Shift+Ins", Key::ext(scan::kPaste)},
};

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

// The key of a <Name>; names are matched without regard to case.
std::optional<Key> named_key(std::string_view name) {
  for (const NamedKey& n : kNamed)
    if (same_name(name, n.name)) return n.key;
  char letter = name.empty() ? 0 : ascii_upper(name.back());
  if (letter >= 'A' && letter <= 'Z') {
    if (name.size() == 6 && same_name(name.substr(0, 5), "Ctrl+")) return Key::ch(uint8_t(letter - 'A' + 1));
    if (name.size() == 5 && same_name(name.substr(0, 4), "Alt+")) return Key::ext(scan::alt_letter(letter));
  }
  return std::nullopt;
}

// Decodes one UTF-8 character at `i`; throws on a malformed sequence.
char32_t decode_utf8(std::string_view s, size_t& i) {
  if (std::optional<char32_t> cp = next_utf8(s, i)) return *cp;
  throw std::invalid_argument("сценарий клавиш: неверный UTF-8 в байте " + std::to_string(i + 1));
}

// The coarse clock (a few milliseconds fine) costs little enough to be read
// on every poll of the keyboard.
double steady_seconds() {
  timespec ts{};
  // The coarse clock is cheap; a host without one (the web build's) has the precise one.
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::string hex2(uint8_t b) {
  static const char digits[] = "0123456789abcdef";
  return {digits[b >> 4], digits[b & 15]};
}

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string row_text(const TextScreen& t, int page, int row) {
  std::string bytes;
  for (int c = 1; c <= t.width(); ++c) bytes += char(t.cell(page, row, c).ch);
  return trim_right(cp866_to_utf8(bytes));
}

// Today's date shifted by whole days (the virtual clock may pass midnight).
void local_date(int days_later, int& day, int& month, int& year) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  tm.tm_mday += days_later;
  tm.tm_hour = 12;  // away from any daylight-saving edge
  std::mktime(&tm);
  day = tm.tm_mday;
  month = tm.tm_mon + 1;
  year = tm.tm_year + 1900;
}

}  // namespace

std::vector<ScriptKey> parse_key_script(std::string_view s) {
  std::vector<ScriptKey> keys;
  bool now = false;
  size_t i = 0;
  if (s.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a byte-order mark is not a key
  while (i < s.size()) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '<') {
      if (i + 1 < s.size() && s[i + 1] == '<') {
        keys.push_back({Key::ch('<'), now});
        now = false;
        i += 2;
        continue;
      }
      // A name ends at the first ">", and a line end before it means the
      // ">" is missing: only the name's own bytes are searched, so a long
      // line of names reads in linear time.
      size_t close = s.find_first_of(">\r\n", i + 1);
      if (close == std::string_view::npos || s[close] != '>')
        throw std::invalid_argument("сценарий клавиш: \"<\" без \">\" в байте " + std::to_string(i + 1) +
                                    " (чтобы набрать \"<\", пишите <<)");
      std::string_view name = s.substr(i + 1, close - i - 1);
      i = close + 1;
      if (same_name(name, "Now")) {
        now = true;
        continue;
      }
      std::optional<Key> k = named_key(name);
      if (!k) throw std::invalid_argument("сценарий клавиш: неизвестная клавиша <" + std::string(name) + ">");
      keys.push_back({*k, now});
      now = false;
      continue;
    }
    size_t at = i;
    char32_t cp = decode_utf8(s, i);
    // Code 0 is how an extended key begins: a NUL would arrive as a key with
    // no scan code, which no keyboard sends.
    if (cp == 0)
      throw std::invalid_argument("сценарий клавиш: нулевой байт в байте " + std::to_string(at + 1));
    int b = cp866_from_unicode(cp);
    if (b < 0)
      throw std::invalid_argument("сценарий клавиш: у символа \"" + std::string(s.substr(at, i - at)) +
                                  "\" в байте " + std::to_string(at + 1) + " нет формы в CP866");
    keys.push_back({Key::ch(uint8_t(b)), now});
    now = false;
  }
  if (now) throw std::invalid_argument("сценарий клавиш: за <Now> в конце нет клавиши");
  return keys;
}

HeadlessFrontend::HeadlessFrontend(std::vector<ScriptKey> script)
    : script_(std::move(script)), real_start_(steady_seconds()) {
  HostNow n = host_now();
  start_ = double(long(n.seconds));
  day_ = n.day;
  month_ = n.month;
  year_ = n.year;
}

void HeadlessFrontend::attach(Machine& pc) { queue_typed_ahead(pc); }

// A program in an endless loop polls the keyboard after every line, so the
// pump is where real time is watched.
void HeadlessFrontend::pump(Machine&) { check_real_time(); }

void HeadlessFrontend::check_real_time() {
  if (limit_ && steady_seconds() - real_start_ >= *limit_) throw SessionEnd{kTimeLimitStatus};
}

void HeadlessFrontend::sleep(double seconds) {
  if (seconds > 0) elapsed_ += seconds;
  if (limit_ && elapsed_ >= *limit_) throw SessionEnd{kTimeLimitStatus};
  check_real_time();
}

void HeadlessFrontend::queue_typed_ahead(Machine& pc) {
  while (next_ < script_.size() && script_[next_].now) pc.push_key(script_[next_++].key);
}

std::optional<Key> HeadlessFrontend::next_key(Machine& pc, std::optional<double> timeout) {
  // A wait that may end by itself ends at once, as if its time had passed
  // with no key: scripts need not foresee it.
  if (timeout) {
    sleep(*timeout);
    return std::nullopt;
  }
  check_real_time();
  if (next_ >= script_.size()) pc.end_session(3);
  Key k = script_[next_++].key;
  queue_typed_ahead(pc);
  return k;
}

double HeadlessFrontend::time_of_day() const { return std::fmod(start_ + elapsed_, 86400.0); }

void HeadlessFrontend::today(int& day, int& month, int& year) const {
  int days_later = int(std::floor((start_ + elapsed_) / 86400.0));
  if (days_later == 0) {
    day = day_;
    month = month_;
    year = year_;
    return;
  }
  local_date(days_later, day, month, year);
}

// Name of the screen mode in the dump.
static const char* mode_name(const Machine& pc) {
  switch (pc.mode()) {
    case ScreenMode::graphics: return "graphics";
    case ScreenMode::text40: return "text40";
    case ScreenMode::text80: break;
  }
  return "text80";
}

std::string format_dump(const Machine& pc) {
  const TextScreen& t = pc.text;
  std::string out;
  for (int p = 0; p < TextScreen::kPages; ++p) {
    out += "page " + std::to_string(p) + "\n";
    for (int r = 1; r <= TextScreen::kRows; ++r) out += row_text(t, p, r) + "\n";
    out += "attrs " + std::to_string(p) + "\n";
    for (int r = 1; r <= TextScreen::kRows; ++r) {
      for (int c = 1; c <= t.width(); ++c) out += hex2(t.cell(p, r, c).attr);
      out += "\n";
    }
  }
  const Cursor& cur = t.cursor_of(t.shown_page());
  out += "shown " + std::to_string(t.shown_page()) + "\n";
  out += "cursor " + std::to_string(cur.row) + " " + std::to_string(cur.col) + "\n";
  out += std::string("mode ") + mode_name(pc) + "\n";
  out += "tones";
  for (const ToneRecord& tr : pc.tones()) {
    if (tr.freq == 0 && tr.ticks == 0) out += " bell";
    else out += " " + std::to_string(tr.freq) + ":" + std::to_string(tr.ticks);
  }
  out += "\n";
  // The watch panel, when on: what a window or terminal shows beside the screen.
  if (pc.watch.on) {
    out += "watch\n";
    for (const std::string& row : pc.watch.rows()) out += cp866_to_utf8(row) + "\n";
  }
  return out;
}

std::string format_shown_rows(const Machine& pc) {
  std::string out;
  for (int r = 1; r <= TextScreen::kRows; ++r) out += row_text(pc.text, pc.text.shown_page(), r) + "\n";
  return out;
}

}  // namespace torva
