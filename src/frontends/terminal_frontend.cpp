#include "frontends/terminal_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "frontends/terminal_keys.h"
#include "frontends/terminal_picture.h"
#include "frontends/terminal_renderer.h"
#include "frontends/terminal_session.h"
#include "frontends/terminfo_keys.h"
#include "frontends/tone_player.h"
#include "pc/machine.h"
#include "pc/wall_clock.h"

namespace torva {
namespace {

// At most one frame in this time unless forced: about 60 a second.
constexpr double kFrameInterval = 0.016;
// Keys held while the terminal is too small, at most.
constexpr size_t kMaxHeldKeys = 4096;
// The interpreter polls the keyboard after every line; the terminal is read
// at most this often so that the poll stays a clock check.
constexpr double kPumpInterval = 0.005;

double steady_now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

// Cursor shapes confuse the Linux console, which reads them as LED codes.
bool terminal_knows_cursor_shapes() {
  const char* term = std::getenv("TERM");
  if (!term) return true;
  return std::strncmp(term, "linux", 5) != 0 && std::strcmp(term, "dumb") != 0;
}

// What the terminal's description says its Backspace sends; the erase
// character it was set up with when the description does not say.
bool backspace_is_ctrl_h(const TerminalSession& session) {
  std::optional<unsigned char> kbs = terminfo_backspace(std::getenv("TERM"));
  return (kbs ? *kbs : session.erase_char()) == 8;
}

class TerminalFrontend final : public Frontend {
 public:
  TerminalFrontend(std::unique_ptr<TerminalSession> session, TerminalOptions options, bool shapes,
                   TonePlayerOpener open_player)
      : session_(std::move(session)),
        options_(options),
        open_player_(std::move(open_player)),
        renderer_(shapes),
        decoder_(backspace_is_ctrl_h(*session_)) {
    session_->size(cols_, rows_);
  }
  ~TerminalFrontend() override { session_->restore(); }

  void present(const Machine& pc, bool force) override {
    shown_ = &pc;
    if (finished_) return;
    take_resize();
    if (!stale_ && pc.text.generation() == drawn_generation_ && pc.graphics.generation() == drawn_graphics_ &&
        pc.mode() == drawn_mode_ && pc.watch.generation == drawn_watch_)
      return;
    double t = steady_now();
    if (!force && t - last_frame_ < kFrameInterval) return;
    draw(pc, t);
  }

  void pump(Machine& pc) override {
    shown_ = &pc;
    if (finished_) return;
    double t = steady_now();
    if (t - last_pump_ < kPumpInterval) return;
    last_pump_ = t;
    read_input(t);
    decoder_.tick(t, keys_);
    if (too_small()) return;  // held until the screen can be seen
    take_watch_keys(pc);
    for (Key k : keys_) pc.push_key(k);
    keys_.clear();
  }

  std::optional<Key> next_key(Machine& pc, std::optional<double> timeout) override {
    if (finished_) return std::nullopt;  // the terminal is cooked again: a read would block
    present(pc, true);
    double until = timeout ? steady_now() + std::max(0.0, *timeout) : std::numeric_limits<double>::infinity();
    for (;;) {
      if (take_resize()) present(pc, true);
      double t = steady_now();
      last_pump_ = t;
      if (!read_input(t)) pc.end_session(3);  // the terminal is gone: no key will ever come
      decoder_.tick(t, keys_);
      if (!too_small()) take_watch_keys(pc);
      if (!keys_.empty() && !too_small()) {
        Key first = keys_.front();
        for (size_t i = 1; i < keys_.size(); ++i) pc.push_key(keys_[i]);
        keys_.clear();
        return first;
      }
      if (t >= until) return std::nullopt;
      double wait = until - t;
      if (auto d = decoder_.deadline()) wait = std::min(wait, std::max(0.0, *d - t));
      wait_for_input(wait, true);
    }
  }

  double time_of_day() const override { return host_now().seconds; }

  void today(int& day, int& month, int& year) const override {
    HostNow n = host_now();
    day = n.day;
    month = n.month;
    year = n.year;
  }

  // Real time passes; a resize meanwhile is still redrawn. Keys typed now
  // wait in the terminal until the next poll.
  void sleep(double seconds) override {
    double until = steady_now() + std::max(0.0, seconds);
    for (;;) {
      if (take_resize() && shown_ && !finished_) draw(*shown_, steady_now());
      double left = until - steady_now();
      if (left <= 0) return;
      wait_for_input(left, false);
    }
  }

  // The machine waits the tone's length; the sound card plays it meanwhile,
  // or the terminal rings once for it. The bell is the terminal's own.
  void tone(int freq, int ticks) override {
    if (TonePlayer* p = player()) p->play(freq, ticks / Machine::kTicksPerSecond);
    else if (!finished_ && !options_.mute) session_->write("\a");
  }

  void bell() override {
    if (!finished_ && !options_.mute) session_->write("\a");
  }

  // The terminal is the other program's while it runs, as it was before we
  // took it; then ours again, drawn anew (its screen is gone). Keys typed
  // to it are not ours.
  bool lend_terminal(const std::function<void()>& run) override {
    if (finished_ || hung_up_) return false;
    struct Retake {
      TerminalFrontend& fe;
      ~Retake() {
        fe.session_->resume();
        fe.take_resize();
        if (fe.shown_) fe.draw(*fe.shown_, steady_now());
      }
    };
    session_->restore();
    Retake retake{*this};
    run();
    return true;
  }

  // The terminal goes back to how it was, and the last screen stays
  // readable below the prompt, as a DOS program's screen stayed after it
  // ended (the usage text of "/?", an option message, a program's output).
  // The oldest paste not yet taken, else the last one again.
  std::string clipboard_text() override {
    if (std::optional<std::string> p = decoder_.take_paste()) last_paste_ = std::move(*p);
    return last_paste_;
  }
  // The terminal's clipboard, for terminals that take it (OSC 52).
  void set_clipboard_text(const std::string& utf8) override {
    if (finished_ || hung_up_) return;
    session_->write("\x1b]52;c;" + base64(utf8) + "\a");
  }

  void finish(Machine& pc, int status) override {
    (void)status;
    if (finished_) return;
    finished_ = true;
    std::string rows = plain_rows(pc.text);
    session_->restore();
    if (!rows.empty() && !hung_up_) session_->write(rows);
    if (!no_sound_.empty())
      std::fprintf(stderr, "torva: звук не открылся (%s); тоны звучали звонком терминала\n",
                   no_sound_.c_str());
  }

 private:
  // Opened at the first tone; a device that is not there is asked once.
  TonePlayer* player() {
    if (open_player_ && !options_.mute) {
      std::string why_not;
      player_ = open_player_(why_not);
      open_player_ = nullptr;
      if (!player_) no_sound_ = why_not.empty() ? "нет аудиоустройства" : why_not;
    }
    return player_.get();
  }

  // The text screen, or the graphics screen as a picture; each starts
  // afresh when the other was on the terminal.
  void draw(const Machine& pc, double t) {
    const bool graphics = pc.mode() == ScreenMode::graphics;
    if (graphics != (drawn_mode_ == ScreenMode::graphics)) {
      renderer_.invalidate();
      picture_.invalidate();
    }
    // The watch panel takes the right of a terminal wide enough, beside
    // the text screen.
    const bool panel =
        !graphics && pc.watch.on && cols_ >= TerminalRenderer::kCols + TerminalRenderer::kPanelRoom;
    const int cols = panel ? cols_ - TerminalRenderer::kPanelRoom : cols_;
    std::string out = graphics ? picture_.frame(pc.graphics, cols_, rows_)
                               : renderer_.frame(pc.text, cols, rows_, options_.centre);
    if (panel) out += renderer_.watch_panel(pc.watch, pc.text, cols, rows_, options_.centre);
    if (!out.empty()) session_->write(out);
    drawn_watch_ = pc.watch.generation;
    drawn_generation_ = pc.text.generation();
    drawn_graphics_ = pc.graphics.generation();
    drawn_mode_ = pc.mode();
    stale_ = false;
    last_frame_ = t;
  }

  // F12 is the watch panel's, not the machine's.
  void take_watch_keys(Machine& pc) {
    const auto toggles = std::remove_if(keys_.begin(), keys_.end(), toggles_watch);
    for (auto k = toggles; k != keys_.end(); ++k) pc.watch.toggle();
    if (toggles == keys_.end()) return;
    keys_.erase(toggles, keys_.end());
    present(pc, true);
  }

  // Keys typed while the screen cannot be shown wait for it: they would
  // act on a program the user does not see.
  bool too_small() const { return cols_ < TerminalRenderer::kCols || rows_ < TerminalRenderer::kRows; }

  bool take_resize() {
    if (!session_->take_redraw()) return false;
    session_->size(cols_, rows_);
    renderer_.invalidate();  // also after a resume, when the screen was someone else's
    picture_.invalidate();
    stale_ = true;
    return true;
  }

  // Reads what the terminal has sent and decodes it into keys_. False once
  // the terminal has hung up.
  bool read_input(double t) {
    char buf[512];
    bool got = false;
    for (;;) {
      ssize_t n = ::read(session_->input_fd(), buf, sizeof buf);
      if (n > 0) {
        got = true;
        // Keys held for a too-small screen are bounded: a paste beyond
        // this is not typing.
        if (keys_.size() < kMaxHeldKeys) decoder_.feed(std::string_view(buf, size_t(n)), t, keys_);
        if (size_t(n) < sizeof buf) break;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) hung_up_ = true;  // EIO after a hang-up
      break;
    }
    // A raw read returns 0 at once when no byte waits, so an end of input
    // shows only as poll() saying "readable" (or "hung up") with nothing
    // to read, again and again.
    if (got) {
      empty_polls_ = 0;
    } else if (poll_hup_ || empty_polls_ > 100) {
      hung_up_ = true;
    }
    return !hung_up_;
  }

  // Waits up to `seconds` for input (when asked for) or a resize.
  void wait_for_input(double seconds, bool keys) {
    pollfd fds[2] = {{session_->wake_fd(), POLLIN, 0}, {session_->input_fd(), POLLIN, 0}};
    int ms = std::isinf(seconds) ? -1 : int(std::min(std::ceil(seconds * 1000), 3600000.0));
    int n = ::poll(fds, keys ? 2 : 1, ms);
    if (n > 0 && keys) {
      if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) poll_hup_ = true;
      else if (fds[1].revents & POLLIN) ++empty_polls_;  // cleared by the read if bytes came
    }
  }

  std::unique_ptr<TerminalSession> session_;
  TerminalOptions options_;
  TonePlayerOpener open_player_;  // until the first tone
  std::unique_ptr<TonePlayer> player_;
  std::string no_sound_;  // why the player did not open
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  std::string last_paste_;
  uint64_t drawn_watch_ = 0;
  std::vector<Key> keys_;           // decoded, not yet handed to the machine
  const Machine* shown_ = nullptr;  // for redrawing a resize while asleep
  int cols_ = 80, rows_ = 25;
  double last_frame_ = -1, last_pump_ = -1;
  uint64_t drawn_generation_ = 0, drawn_graphics_ = 0;
  ScreenMode drawn_mode_ = ScreenMode::text80;
  TerminalPicture picture_{terminal_has_true_colour()};
  bool stale_ = true;  // the terminal needs a frame whatever the generation
  bool finished_ = false;
  bool hung_up_ = false;
  bool poll_hup_ = false;  // poll() reported the terminal hung up
  int empty_polls_ = 0;    // "readable" reports in a row that brought no byte
};

}  // namespace

std::unique_ptr<Frontend> make_terminal_frontend(const TerminalOptions& options,
                                                 TonePlayerOpener open_player) {
  auto session = TerminalSession::open();
  if (!session) return nullptr;
  bool shapes = terminal_knows_cursor_shapes();
  session->set_cursor_shapes(shapes);
  return std::make_unique<TerminalFrontend>(std::move(session), options, shapes, std::move(open_player));
}

}  // namespace torva
