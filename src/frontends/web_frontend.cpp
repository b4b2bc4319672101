#include "frontends/web_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "frontends/headless_frontend.h"
#include "frontends/sdl_module.h"
#include "frontends/terminal_frontend.h"
#include "frontends/web_keys.h"
#include "pc/machine.h"
#include "pc/wall_clock.h"

namespace torva {
namespace {

// At most one frame in this time unless forced: about 60 a second.
constexpr double kFrameInterval = 1 / 60.0;
// A long run gives the browser a turn this often, so that the page draws,
// takes keys (the interrupt key among them) and does not look hung.
constexpr double kYieldInterval = 0.05;
// The interpreter pumps after every line; the clock is read once in so many.
constexpr unsigned kPumpsPerClock = 64;
// The longest sleep between two looks at the keys.
constexpr int kWaitSliceMs = 10;

WebFrontend* the_page = nullptr;

// The page's side, in web/torva_page.js; Module.torvaPage is absent under Node.
EM_JS(int, page_present, (), { return Module["torvaPage"] ? 1 : 0; });
EM_JS(void, page_draw, (const uint32_t* pixels, int w, int h, int x, int y, int dw, int dh),
      { Module["torvaPage"].draw(HEAPU8, pixels, w, h, x, y, dw, dh); });
EM_JS(void, page_tone, (int freq, double seconds), { Module["torvaPage"].tone(freq, seconds); });
EM_JS(void, page_finished, (int status), { Module["torvaPage"].finished(status); });

// A turn for the browser that waits for nothing: a message posted to
// itself, which comes back once the browser has drawn and taken the events
// due. A zero timeout does the same but is held to 4 ms once timeouts nest
// (each yield of a long run nests in the one before): 8% of such a run.
EM_ASYNC_JS(void, page_yield, (), {
  await new Promise(function(resume) {
    const channel = new MessageChannel();
    channel.port1.onmessage = function() { resume(); };
    channel.port2.postMessage(0);
  });
});

double now() { return emscripten_get_now() / 1000.0; }

class WebTonePlayer final : public TonePlayer {
 public:
  void play(int freq, double seconds) override { page_tone(freq, seconds); }
  void bell() override { page_tone(800, 0.1); }
  uint32_t queued() const override { return 0; }  // the page schedules them itself
  int rate() const override { return 48000; }
};

}  // namespace

WebFrontend::WebFrontend(const Font8x16& font, std::unique_ptr<TonePlayer> player)
    : picture_(font), player_(std::move(player)), start_(now()), last_yield_(start_) {
  the_page = this;
}

WebFrontend::~WebFrontend() {
  if (the_page == this) the_page = nullptr;
}

void WebFrontend::draw(const Machine& pc, double t) {
  const PixelRect damage = picture_.draw(pc, t - start_);
  next_turn_ = start_ + picture_.next_turn(t - start_);
  drawn_text_ = pc.text.generation();
  drawn_graphics_ = pc.graphics.generation();
  drawn_display_ = pc.display_changes();
  drawn_ = true;
  last_frame_ = t;
  if (damage.empty()) return;
  page_draw(picture_.pixels(), picture_.width(), picture_.height(), damage.x, damage.y, damage.w, damage.h);
}

void WebFrontend::present(const Machine& pc, bool force) {
  shown_ = &pc;
  if (finished_) return;
  const double t = now();
  if (!force && t - last_frame_ < kFrameInterval) return;
  const bool changed = !drawn_ || pc.text.generation() != drawn_text_ ||
                       pc.graphics.generation() != drawn_graphics_ ||
                       pc.display_changes() != drawn_display_ || t >= next_turn_;
  if (changed) draw(pc, t);
}

void WebFrontend::yield_now_and_then() {
  const double t = now();
  if (t - last_yield_ < kYieldInterval) return;
  if (shown_) present(*shown_, true);
  page_yield();
  last_yield_ = now();
}

void WebFrontend::deliver(Machine& pc) {
  for (Key k : inbox_) pc.push_key(k);
  inbox_.clear();
}

void WebFrontend::pump(Machine& pc) {
  shown_ = &pc;
  if (finished_) return;
  if (++calls_ < kPumpsPerClock && inbox_.empty()) return;
  calls_ = 0;
  yield_now_and_then();
  deliver(pc);
}

std::optional<Key> WebFrontend::next_key(Machine& pc, std::optional<double> timeout) {
  shown_ = &pc;
  if (finished_) return std::nullopt;
  present(pc, true);
  const double until = timeout ? now() + std::max(0.0, *timeout) : std::numeric_limits<double>::infinity();
  for (;;) {
    if (!inbox_.empty()) {
      const Key first = inbox_.front();
      inbox_.pop_front();
      deliver(pc);
      return first;
    }
    const double t = now();
    if (t >= until) return std::nullopt;
    if (t >= next_turn_) present(pc, true);  // the cursor or a blinking character turns
    const double wake = std::min({until, next_turn_, t + kWaitSliceMs / 1000.0});
    emscripten_sleep(unsigned(std::max(1.0, std::ceil((wake - t) * 1000))));
    last_yield_ = now();
  }
}

double WebFrontend::time_of_day() const { return host_now().seconds; }

void WebFrontend::today(int& day, int& month, int& year) const {
  HostNow n = host_now();
  day = n.day;
  month = n.month;
  year = n.year;
}

// Real time passes and the cursor goes on blinking; keys typed meanwhile
// wait for the next poll.
void WebFrontend::sleep(double seconds) {
  const double until = now() + std::max(0.0, seconds);
  for (;;) {
    const double t = now();
    if (t >= until) return;
    if (shown_ && !finished_ && t >= next_turn_) present(*shown_, true);
    const double wake = std::min({until, next_turn_, t + kWaitSliceMs / 1000.0});
    emscripten_sleep(unsigned(std::max(0.0, std::ceil((wake - t) * 1000))));
    last_yield_ = now();
  }
}

void WebFrontend::tone(int freq, int ticks) {
  if (player_) player_->play(freq, ticks / Machine::kTicksPerSecond);
}

void WebFrontend::bell() {
  if (player_) player_->bell();
}

void WebFrontend::finish(Machine& pc, int status) {
  present(pc, true);
  finished_ = true;
  page_finished(status);
}

void WebFrontend::key(const std::string& code, char32_t typed, int mods) {
  if (std::optional<Key> k = web_key(code, typed, mods)) inbox_.push_back(*k);
}

std::string WebFrontend::text_rows() const { return shown_ ? format_shown_rows(*shown_) : std::string(); }

// The browser's stand-ins for the native build's window, sound and terminal.
std::unique_ptr<Frontend> open_window_frontend(const WindowOptions& options,
                                               std::unique_ptr<TonePlayer> player, std::string& why_not) {
  if (!page_present()) {
    why_not = "страница браузера не найдена (под Node есть только --screen=headless)";
    return nullptr;
  }
  return std::make_unique<WebFrontend>(options.font ? *options.font : builtin_font(), std::move(player));
}

std::unique_ptr<TonePlayer> open_tone_player(std::string& why_not) {
  if (!page_present()) {
    why_not = "под Node звука нет";
    return nullptr;
  }
  return std::make_unique<WebTonePlayer>();
}

std::unique_ptr<Frontend> make_terminal_frontend(const TerminalOptions&, TonePlayerOpener) { return nullptr; }

}  // namespace torva

// What the page calls.
extern "C" {

EMSCRIPTEN_KEEPALIVE void torva_web_key(const char* code, int typed, int mods) {
  if (torva::the_page) torva::the_page->key(code, char32_t(typed), mods);
}

// The shown page's rows; the text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* torva_web_text() {
  static std::string rows;
  rows = torva::the_page ? torva::the_page->text_rows() : std::string();
  return rows.c_str();
}
}
