/*
 * Runs on the interpreter's thread: composes the machine's picture when something on it has
 * changed, hands the damaged part to WindowView, and moves keys, panel toggles and close requests
 * from the inbox into the machine. present and pump are frequent polls held back by a coarse
 * clock, while next_key and sleep wait and redraw when the blink turns. The window's thread fills
 * inbox_, so it is read under its mutex; the drawn_ fields belong to this side and tell changed
 * what the last frame showed. The free functions at the top are plain geometry, which WindowView
 * uses as well.
 */
#include "frontends/window_frontend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <time.h>

#include "frontends/window_view.h"
#include "pc/wall_clock.h"
#include "pc/watch_panel.h"

namespace torva {
namespace {

// At most one frame in this time unless forced: about 60 a second.
constexpr double kFrameInterval = 1 / 60.0;
// The interpreter polls the keyboard after every line; the inbox is looked
// at most this often so that the poll stays a clock check.
constexpr double kPumpInterval = 0.005;

double steady_now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The interpreter asks after every line whether a frame or a look at the
// keys is due; a clock that ticks every few milliseconds answers that at a
// fraction of the precise clock's cost.
double coarse_now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The time must be finite, as infinity cannot be cast to a clock duration; next_key tests for it
// before calling.
std::chrono::steady_clock::time_point steady_at(double seconds) {
  using namespace std::chrono;
  return steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(seconds)));
}

}  // namespace

ViewBox view_box(int window_w, int window_h, int pic_w, int pic_h) {
  (void)pic_h;
  // The height follows from the width alone, so 720x400 text becomes 720x540. In a window of
  // 1500x1100 the scale is min(2, 2) = 2, the box 1440x1080 at (30, 10).
  const int sw = pic_w, sh = pic_w * 3 / 4;  // as it stands on a 4:3 monitor
  ViewBox b;
  b.scale = std::min(window_w / sw, window_h / sh);
  if (b.scale >= 1) {
    b.w = sw * b.scale;
    b.h = sh * b.scale;
  } else {
    // A window of 360x300 has whole scale 0; the fraction min(0.5, 0.55) gives 360x270.
    double s = std::min(double(window_w) / sw, double(window_h) / sh);
    b.w = std::max(1, int(sw * s));
    b.h = std::max(1, int(sh * s));
  }
  b.x = (window_w - b.w) / 2;
  b.y = (window_h - b.h) / 2;
  return b;
}

int fit_scale(int usable_w, int usable_h, int frame_w, int frame_h, int most) {
  // 2560x1400 with a frame of 10x40 gives min(3, 2) = 2. The floor of 1 is applied last, so it
  // wins over everything else.
  int scale = std::min((usable_w - frame_w) / 720, (usable_h - frame_h) / 540);
  if (most > 0) scale = std::min(scale, most);
  return std::max(scale, 1);
}

void four_by_three(int& w, int& h, bool panel) {
  const int across = panel ? 16 : 4, down = panel ? 9 : 3;
  // Only the side that is too long shrinks: 1000x600 becomes 800x600, and 800x900 becomes 800x600.
  if (w * down > h * across) w = h * across / down;
  h = w * down / across;
}

PanelLayout panel_layout(int window_w, int window_h, int pic_w, int pic_h) {
  PanelLayout l;
  // For 1920x1080 and a 720 wide picture, the picture gets 1440x1080 at x = 0 and the panel
  // 480x1080 at x = 1440.
  l.picture = view_box(window_w * 3 / 4, window_h, pic_w, pic_h);
  l.w = l.picture.w / 3;
  l.h = l.picture.h;
  l.picture.x = (window_w - l.picture.w - l.w) / 2;
  l.x = l.picture.x + l.picture.w;
  l.y = l.picture.y;
  return l;
}

WindowFrontend::WindowFrontend(const Font8x16& font, std::unique_ptr<TonePlayer> player)
    : font_(font),
      picture_(font),
      player_(std::move(player)),
      view_(std::make_unique<WindowView>(inbox_)),
      start_(steady_now()) {}

// The view must be gone before the members are: inbox_ is declared after view_ and would be
// destroyed first, while the window's thread could still write to it.
WindowFrontend::~WindowFrontend() {
  player_.reset();  // before the window's thread ends SDL
  view_.reset();
}

bool WindowFrontend::open(int scale, std::string& why_not) { return view_->open(scale, why_not); }

bool WindowFrontend::changed(const Machine& pc, double t) const {
  // The first call is always true. Changes to the watch data count only while the panel is on.
  return !drawn_ || pc.text.generation() != drawn_text_ || pc.graphics.generation() != drawn_graphics_ ||
         pc.display_changes() != drawn_display_ || t >= next_turn_at() || pc.watch.on != watch_shown_ ||
         (pc.watch.on && pc.watch.generation != drawn_watch_);
}

void WindowFrontend::draw(const Machine& pc, double t) {
  // The picture works in seconds since start_; next_turn_ is kept in the same time, and
  // next_turn_at adds start_ back.
  const double phase = t - start_;
  const PixelRect damage = picture_.draw(pc, phase);
  next_turn_ = picture_.next_turn(phase);
  drawn_text_ = pc.text.generation();
  drawn_graphics_ = pc.graphics.generation();
  drawn_display_ = pc.display_changes();
  drawn_ = true;
  last_frame_ = t;
  last_frame_coarse_ = coarse_now();
  // An empty vector switches the panel off. This comes before the damage test so that a panel
  // change gets through when the picture itself is unchanged.
  if (pc.watch.on != watch_shown_ || (pc.watch.on && pc.watch.generation != drawn_watch_)) {
    watch_shown_ = pc.watch.on;
    drawn_watch_ = pc.watch.generation;
    view_->show_panel(watch_shown_ ? watch_picture(pc.watch, font_) : std::vector<uint32_t>());
  }
  if (damage.empty()) return;
  view_->show(picture_, damage);
  ++frames_;
}

void WindowFrontend::present(const Machine& pc, bool force) {
  shown_ = &pc;
  if (finished_) return;
  // A change skipped here is not lost: the drawn_ fields stay as they were, so a later call still
  // finds it. `force` lifts this limit only; an unchanged screen is still not redrawn.
  if (!force && coarse_now() - last_frame_coarse_ < kFrameInterval) return;
  const double t = steady_now();
  if (changed(pc, t)) draw(pc, t);
}

void WindowFrontend::deliver(Machine& pc) {
  for (Key k : inbox_.keys) pc.push_key(k);
  inbox_.keys.clear();
  for (; inbox_.watch_toggles > 0; --inbox_.watch_toggles) pc.watch.toggle();
  // The flag is cleared as it is passed on, so one click makes one request.
  if (inbox_.close) {
    inbox_.close = false;
    pc.request_close();
  }
}

void WindowFrontend::pump(Machine& pc) {
  shown_ = &pc;
  if (finished_) return;
  const double t = coarse_now();
  if (t - last_pump_ < kPumpInterval) return;
  last_pump_ = t;
  std::lock_guard lock(inbox_.mutex);
  deliver(pc);
}

std::optional<Key> WindowFrontend::next_key(Machine& pc, std::optional<double> timeout) {
  shown_ = &pc;
  if (finished_) return std::nullopt;
  present(pc, true);
  // The deadline is tested after the inbox, so a timeout of zero or less still returns a key that
  // is already waiting.
  const double until =
      timeout ? steady_now() + std::max(0.0, *timeout) : std::numeric_limits<double>::infinity();
  std::unique_lock lock(inbox_.mutex);
  for (;;) {
    if (inbox_.close) {
      inbox_.close = false;
      lock.unlock();
      pc.request_close();
      return std::nullopt;
    }
    if (inbox_.watch_toggles > 0) {  // the panel changes while a key is awaited
      deliver(pc);
      // Drawing goes on without the inbox lock, so the window's thread can keep queuing. The loop
      // then starts over, since the inbox may have changed meanwhile.
      lock.unlock();
      present(pc, true);
      lock.lock();
      continue;
    }
    if (!inbox_.keys.empty()) {
      const Key first = inbox_.keys.front();
      inbox_.keys.erase(inbox_.keys.begin());
      // The keys behind the first go to the machine in order: of a, b, c the call returns a and
      // pushes b and c.
      deliver(pc);
      return first;
    }
    const double t = steady_now();
    if (t >= until) return std::nullopt;
    if (t >= next_turn_at()) {  // the cursor or a blinking character turns
      lock.unlock();
      present(pc, true);
      lock.lock();
      continue;
    }
    const double wake = std::min(until, next_turn_at());
    // An early or spurious wake does no harm, as the loop tests everything again.
    if (std::isinf(wake)) inbox_.changed.wait(lock);
    else inbox_.changed.wait_until(lock, steady_at(wake));
  }
}

double WindowFrontend::time_of_day() const { return host_now().seconds; }

void WindowFrontend::today(int& day, int& month, int& year) const {
  // One reading serves all three values, so they agree even when midnight passes.
  HostNow n = host_now();
  day = n.day;
  month = n.month;
  year = n.year;
}

// Real time passes and the cursor goes on blinking; keys typed meanwhile
// wait in the inbox for the next poll.
void WindowFrontend::sleep(double seconds) {
  const double until = steady_now() + std::max(0.0, seconds);
  for (;;) {
    const double t = steady_now();
    if (t >= until) return;
    if (shown_ && !finished_ && t >= next_turn_at()) present(*shown_, true);
    std::this_thread::sleep_until(steady_at(std::min(until, next_turn_at())));
  }
}

void WindowFrontend::tone(int freq, int ticks) {
  if (player_) player_->play(freq, ticks / Machine::kTicksPerSecond);
}

void WindowFrontend::bell() {
  if (player_) player_->bell();
}

void WindowFrontend::finish(Machine& pc, int status) {
  (void)pc;
  (void)status;
  // From here on present, pump and next_key return at once. The window is only hidden; its thread
  // runs until the destructor.
  finished_ = true;
  view_->hide();
}

std::string WindowFrontend::clipboard_text() { return finished_ ? std::string() : view_->clipboard_text(); }

void WindowFrontend::set_clipboard_text(const std::string& utf8) {
  if (!finished_) view_->set_clipboard_text(utf8);
}

bool WindowFrontend::fullscreen() const { return view_->fullscreen(); }

std::vector<uint32_t> WindowFrontend::read_frame(int& w, int& h) { return view_->read_frame(w, h); }

void WindowFrontend::wait_drawn() { view_->sync(); }

ViewBox WindowFrontend::view() const { return view_->box(); }

std::unique_ptr<Frontend> make_window_frontend(const WindowOptions& options,
                                               std::unique_ptr<TonePlayer> player, std::string& why_not) {
  if (!options.font) {
    why_not = "no font";
    return nullptr;
  }
  // The frontend keeps a reference to the font, which must outlive it.
  auto fe = std::make_unique<WindowFrontend>(*options.font, std::move(player));
  if (!fe->open(options.scale, why_not)) return nullptr;
  return fe;
}

}  // namespace torva
