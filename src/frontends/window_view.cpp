#include "frontends/window_view.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>

#include "frontends/quiet_stderr.h"
#include "frontends/window_keys.h"
#include "pc/watch_panel.h"

namespace torva {

struct WindowView::ReadRequest {
  bool pixels_wanted = true;
  std::promise<void> done;
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
};

struct WindowView::ClipboardRequest {
  bool set = false;
  std::string text;
  std::promise<void> done;
};

WindowView::~WindowView() {
  if (!thread_.joinable()) return;
  post(kStop);
  thread_.join();
}

bool WindowView::open(int scale, std::string& why_not) {
  thread_ = std::thread([this, scale] { run(scale); });
  std::unique_lock lock(open_mutex_);
  open_cv_.wait(lock, [&] { return open_done_; });
  if (why_not_.empty()) return true;
  why_not = why_not_;
  lock.unlock();
  thread_.join();
  return false;
}

void WindowView::post(Request r, void* data) const {
  SDL_Event e{};
  e.type = event_;
  e.user.code = r;
  e.user.data1 = data;
  SDL_PushEvent(&e);
}

void WindowView::run(int scale) {
  const bool ok = create(scale);
  {
    std::lock_guard lock(open_mutex_);
    open_done_ = true;
  }
  open_cv_.notify_all();
  if (!ok) {
    SDL_TLSCleanup();
    return;
  }
  while (running_) {
    SDL_Event e;
    // The timeout only bounds how long a lost wake-up could delay a frame.
    if (SDL_WaitEventTimeout(&e, 250)) handle(e);
    while (running_ && SDL_PollEvent(&e)) handle(e);
    if (running_ && stale_) render();
  }
  destroy();
  SDL_TLSCleanup();  // SDL's own per-thread state of a thread it did not start
}

bool WindowView::create(int scale) {
  auto fail = [&](const std::string& why) {
    why_not_ = why.empty() ? "?" : why;
    destroy();
    return false;
  };
  // SIGINT and SIGTERM keep their usual meaning rather than pressing the
  // close button.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why_not_ = SDL_GetError();
      SDL_Quit();
      return false;
    }
  }
  // Without a display SDL falls back on drivers that draw into memory: a
  // window nobody sees is no window, unless asked for by name (the tests).
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && driver == asked))
    return fail("нет дисплея");
  event_ = SDL_RegisterEvents(1);
  // The largest whole multiple of the 4:3 text picture that fits the
  // desktop beside its panels, --scale being the most wanted.
  SDL_Rect usable{0, 0, 0, 0};
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
  if (known) scale = fit_scale(usable.w, usable.h, 0, 0, scale);
  else scale = std::max(scale, 1);
  window_ = SDL_CreateWindow("torva", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720 * scale,
                             540 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!window_) return fail(SDL_GetError());
  SDL_SetWindowMinimumSize(window_, 320, 240);
  // No vertical sync: drawing must never hold anything up.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return fail(SDL_GetError());
  text_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    VgaPicture::kTextWidth, VgaPicture::kTextHeight);
  graphics_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        VgaPicture::kGraphicsWidth, VgaPicture::kGraphicsHeight);
  if (!text_texture_ || !graphics_texture_) return fail(SDL_GetError());
  SDL_ShowWindow(window_);
  // A window manager's frame is known once the window is shown: a scale
  // that fitted without it may no longer fit with it.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (known && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
    const int framed = fit_scale(usable.w, usable.h, left + right, top + bottom, scale);
    if (framed < scale) {
      scale = framed;
      SDL_SetWindowSize(window_, 720 * scale, 540 * scale);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  SDL_GetWindowSize(window_, &sized_w_, &sized_h_);
  SDL_StartTextInput();
  return true;
}

void WindowView::destroy() {
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  if (panel_texture_) SDL_DestroyTexture(panel_texture_);
  panel_texture_ = nullptr;
  if (text_texture_) SDL_DestroyTexture(text_texture_);
  if (graphics_texture_) SDL_DestroyTexture(graphics_texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  prescaled_ = text_texture_ = graphics_texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  // All of SDL, not only its video, so that nothing of it stays behind; the
  // sound is closed before the window goes.
  SDL_Quit();
}

void WindowView::show(const VgaPicture& picture, const PixelRect& damage) {
  std::lock_guard lock(frame_mutex_);
  PixelRect d = damage;
  if (picture.width() != width_ || picture.height() != height_) {
    width_ = picture.width();
    height_ = picture.height();
    pixels_.assign(size_t(width_) * size_t(height_), 0);
    d = PixelRect{0, 0, width_, height_};
  }
  if (d.empty()) return;
  for (int y = d.y; y < d.y + d.h; ++y) {
    const size_t at = size_t(y) * size_t(width_) + size_t(d.x);
    std::memcpy(pixels_.data() + at, picture.pixels() + at, size_t(d.w) * sizeof(uint32_t));
  }
  damage_.add(d);
  if (!posted_) {
    posted_ = true;
    post(kFrame);
  }
}

void WindowView::show_panel(std::vector<uint32_t> pixels) {
  std::lock_guard lock(frame_mutex_);
  panel_pixels_ = std::move(pixels);
  panel_posted_ = true;
  if (!posted_) {
    posted_ = true;
    post(kFrame);
  }
}

// The panel on or off: a window that is the user's to size grows by the
// panel's width (as far as the desktop allows) or gives it back.
void WindowView::take_panel() {
  std::vector<uint32_t> pixels;
  {
    std::lock_guard lock(frame_mutex_);
    if (!panel_posted_) return;
    panel_posted_ = false;
    pixels = std::move(panel_pixels_);
    panel_pixels_.clear();
  }
  const bool on = !pixels.empty();
  if (on) {
    if (!panel_texture_)
      panel_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         kWatchPictureWidth, kWatchPictureHeight);
    if (panel_texture_)
      SDL_UpdateTexture(panel_texture_, nullptr, pixels.data(), kWatchPictureWidth * int(sizeof(uint32_t)));
  }
  if (on != panel_on_ &&
      !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED))) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    w = on ? w + w / 3 : w * 3 / 4;
    SDL_Rect usable{0, 0, 0, 0};
    const bool known = SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) == 0;
    if (!known || w <= usable.w) {
      sized_w_ = w;
      sized_h_ = h;
      SDL_SetWindowSize(window_, w, h);
      int x = 0, y = 0;
      SDL_GetWindowPosition(window_, &x, &y);
      if (known && x + w > usable.x + usable.w) SDL_SetWindowPosition(window_, usable.x + usable.w - w, y);
    }
  }
  panel_on_ = on;
  stale_ = true;
}

void WindowView::take_frame() {
  // Copied out under the lock, uploaded without it: an upload may wait for
  // the graphics driver, and the program must not wait with it.
  PixelRect d;
  int width = 0, height = 0;
  {
    std::lock_guard lock(frame_mutex_);
    posted_ = false;
    if (damage_.empty()) return;
    d = damage_;
    damage_ = PixelRect{};
    width = width_;
    height = height_;
    upload_.resize(size_t(d.w) * size_t(d.h));
    for (int y = 0; y < d.h; ++y)
      std::memcpy(upload_.data() + size_t(y) * size_t(d.w),
                  pixels_.data() + size_t(d.y + y) * size_t(width) + size_t(d.x),
                  size_t(d.w) * sizeof(uint32_t));
  }
  shown_w_ = width;
  shown_h_ = height;
  SDL_Texture* t = height == VgaPicture::kGraphicsHeight ? graphics_texture_ : text_texture_;
  const SDL_Rect r{d.x, d.y, d.w, d.h};
  SDL_UpdateTexture(t, &r, upload_.data(), d.w * int(sizeof(uint32_t)));
  stale_ = true;
}

void WindowView::handle(const SDL_Event& e) {
  if (e.type == event_) {
    switch (e.user.code) {
      case kFrame:
        take_panel();
        take_frame();
        break;
      case kRead: {
        auto* req = static_cast<ReadRequest*>(e.user.data1);
        take_panel();
        take_frame();
        if (stale_) render();
        if (!req->pixels_wanted) {
          req->done.set_value();
          break;
        }
        SDL_GetRendererOutputSize(renderer_, &req->w, &req->h);
        req->pixels.assign(size_t(req->w) * size_t(req->h), 0);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, req->pixels.data(),
                                 req->w * 4) != 0)
          req->pixels.clear();
        for (uint32_t& p : req->pixels) p &= 0xFFFFFF;
        req->done.set_value();
        break;
      }
      case kHide:
        SDL_StopTextInput();
        SDL_HideWindow(window_);
        break;
      case kStop: running_ = false; break;
      case kClipboard: {
        auto* req = static_cast<ClipboardRequest*>(e.user.data1);
        if (req->set) {
          SDL_SetClipboardText(req->text.c_str());
        } else if (char* text = SDL_GetClipboardText()) {
          req->text = text;
          SDL_free(text);
        }
        req->done.set_value();
        break;
      }
    }
    return;
  }
  switch (e.type) {
    case SDL_QUIT: {
      std::lock_guard lock(inbox_.mutex);
      inbox_.close = true;
      inbox_.changed.notify_all();
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_RESIZED) keep_four_by_three(e.window.data1, e.window.data2);
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
        stale_ = true;
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = e.key.keysym;
      const bool alt = (k.mod & KMOD_ALT) && !(k.mod & (KMOD_CTRL | KMOD_MODE));
      // A character key taken with Ctrl or Alt may still send its character
      // as text right after: that text is not typed.
      const bool printable = k.sym >= 0x20 && k.sym != 0x7F && !(k.sym & SDLK_SCANCODE_MASK);
      swallow_text_ = false;
      if (k.sym == SDLK_F11 || (alt && (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER))) {
        if (!e.key.repeat) toggle_fullscreen();
      } else if (auto key = window_key(k.scancode, k.sym, k.mod); key && toggles_watch(*key)) {
        if (!e.key.repeat) {
          std::lock_guard lock(inbox_.mutex);
          ++inbox_.watch_toggles;
          inbox_.changed.notify_all();
        }
      } else if (key) {
        std::lock_guard lock(inbox_.mutex);
        inbox_.keys.push_back(*key);
        inbox_.changed.notify_all();
        swallow_text_ = printable;
      }
      break;
    }
    case SDL_TEXTINPUT: {
      if (swallow_text_) {
        swallow_text_ = false;
        break;
      }
      std::lock_guard lock(inbox_.mutex);
      window_text(e.text.text, inbox_.keys);
      inbox_.changed.notify_all();
      break;
    }
    default: break;
  }
}

// A window the user resizes takes the largest 4:3 size inside what was
// asked; fullscreen and maximised windows are the desktop's to size.
void WindowView::keep_four_by_three(int w, int h) {
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) return;
  if (w == sized_w_ && h == sized_h_) return;  // our own resize coming back
  four_by_three(w, h, panel_on_);
  sized_w_ = w;
  sized_h_ = h;
  SDL_SetWindowSize(window_, w, h);
}

void WindowView::toggle_fullscreen() {
  const bool on = !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (on) {
    // With no window manager nobody makes the window as large as the
    // display, though SDL then draws for that size: it is made so before,
    // so that the picture is scaled and centred in the first frame.
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect whole{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &whole) == 0) {
      sized_w_ = whole.w;
      sized_h_ = whole.h;
      SDL_SetWindowPosition(window_, whole.x, whole.y);
      SDL_SetWindowSize(window_, whole.w, whole.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    if (windowed_.w > 0) {
      sized_w_ = windowed_.w;
      sized_h_ = windowed_.h;
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
  }
  fullscreen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  stale_ = true;
}

ViewBox WindowView::box() const {
  std::lock_guard lock(frame_mutex_);
  return box_;
}

void WindowView::render() {
  stale_ = false;
  if (shown_w_ == 0) return;  // nothing handed over yet
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const PanelLayout layout = panel_layout(out_w, out_h, shown_w_, shown_h_);
  const ViewBox box =
      panel_on_ && panel_texture_ ? layout.picture : view_box(out_w, out_h, shown_w_, shown_h_);
  {
    std::lock_guard lock(frame_mutex_);
    box_ = box;
  }
  SDL_Texture* source = shown_h_ == VgaPicture::kGraphicsHeight ? graphics_texture_ : text_texture_;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect dest{box.x, box.y, box.w, box.h};
  const bool square = shown_h_ * 4 == shown_w_ * 3;
  if (square || box.scale < 1) {
    // Whole multiples need no smoothing; a window smaller than the picture
    // gets it.
    SDL_SetTextureScaleMode(source, box.scale < 1 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, source, nullptr, &dest);
  } else {
    // Text rows stand taller than they are wide (720x400 on a 4:3 screen):
    // blown up by whole multiples first, the last fraction smoothed, so the
    // glyphs stay sharp.
    const int w = shown_w_ * box.scale;
    const int h = shown_h_ * int(std::ceil(double(box.h) / shown_h_));
    if (!prescaled_ || prescaled_w_ != w || prescaled_h_ != h) {
      if (prescaled_) SDL_DestroyTexture(prescaled_);
      prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      prescaled_w_ = w;
      prescaled_h_ = h;
      if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
    }
    if (prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
      SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
      SDL_RenderCopy(renderer_, source, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, prescaled_, nullptr, &dest);
    } else {
      SDL_SetTextureScaleMode(source, SDL_ScaleModeLinear);
      SDL_RenderCopy(renderer_, source, nullptr, &dest);
    }
  }
  if (panel_on_ && panel_texture_) {
    const SDL_Rect panel{layout.x, layout.y, layout.w, layout.h};
    SDL_SetTextureScaleMode(panel_texture_, SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, panel_texture_, nullptr, &panel);
  }
  SDL_RenderPresent(renderer_);
}

std::string WindowView::clipboard_text() {
  ClipboardRequest req;
  auto done = req.done.get_future();
  post(kClipboard, &req);
  done.wait();
  return req.text;
}

void WindowView::set_clipboard_text(const std::string& utf8) {
  ClipboardRequest req;
  req.set = true;
  req.text = utf8;
  auto done = req.done.get_future();
  post(kClipboard, &req);
  done.wait();
}

std::vector<uint32_t> WindowView::read_frame(int& w, int& h) {
  ReadRequest req;
  auto done = req.done.get_future();
  post(kRead, &req);
  done.wait();
  w = req.w;
  h = req.h;
  return std::move(req.pixels);
}

void WindowView::sync() {
  ReadRequest req;
  req.pixels_wanted = false;
  auto done = req.done.get_future();
  post(kRead, &req);
  done.wait();
}

void WindowView::hide() { post(kHide); }

}  // namespace torva
