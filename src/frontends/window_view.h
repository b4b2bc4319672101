// The window's own thread: it owns the SDL window, renderer and textures,
// turns window events into keys for the frontend's inbox, and draws the
// picture it is handed, scaled to the window.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontends/window_frontend.h"
#include "pc/vga_picture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace torva {

class WindowView {
 public:
  explicit WindowView(WindowFrontend::Inbox& inbox) : inbox_(inbox) {}
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // Starts the thread and opens the window there; false with the reason
  // when it does not open.
  bool open(int scale, std::string& why_not);
  // Hands over what changed in the picture (any thread but the window's).
  void show(const VgaPicture& picture, const PixelRect& damage);
  // The watch panel's picture (kWatchPictureWidth x kWatchPictureHeight),
  // or nothing to take it away.
  void show_panel(std::vector<uint32_t> pixels);
  // The window's pixels once what was handed over is drawn.
  std::vector<uint32_t> read_frame(int& w, int& h);
  // Returns once what was handed over is on the screen.
  void sync();
  void hide();

  // The desktop's clipboard, asked on the window's thread (X11 answers
  // there); UTF-8.
  std::string clipboard_text();
  void set_clipboard_text(const std::string& utf8);

  bool fullscreen() const { return fullscreen_; }
  ViewBox box() const;

 private:
  enum Request { kFrame = 1, kRead, kHide, kStop, kClipboard };
  struct ReadRequest;
  struct ClipboardRequest;
  void post(Request r, void* data = nullptr) const;
  void run(int scale);
  bool create(int scale);
  void destroy();
  void handle(const SDL_Event& e);
  void take_frame();
  void render();
  void toggle_fullscreen();
  void keep_four_by_three(int w, int h);
  void take_panel();

  WindowFrontend::Inbox& inbox_;
  std::thread thread_;
  uint32_t event_ = 0;  // SDL event type of our requests

  // Between open() and the thread: whether the window opened.
  std::mutex open_mutex_;
  std::condition_variable open_cv_;
  bool open_done_ = false;
  std::string why_not_;

  // The picture handed over, waiting to be drawn.
  mutable std::mutex frame_mutex_;
  std::vector<uint32_t> pixels_;
  int width_ = 0, height_ = 0;
  PixelRect damage_;
  bool posted_ = false;  // a frame request is on its way
  std::vector<uint32_t> panel_pixels_;
  bool panel_posted_ = false;  // panel_pixels_ changed since the window's thread took them
  ViewBox box_;

  std::atomic<bool> fullscreen_{false};

  // The window's thread only.
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* text_texture_ = nullptr;      // 720x400
  SDL_Texture* graphics_texture_ = nullptr;  // 640x480
  SDL_Texture* prescaled_ = nullptr;         // text at whole multiples, smoothed to 4:3 from there
  SDL_Texture* panel_texture_ = nullptr;     // the watch panel, while it is on
  bool panel_on_ = false;
  int prescaled_w_ = 0, prescaled_h_ = 0;
  int shown_w_ = 0, shown_h_ = 0;  // size of the picture in the textures
  std::vector<uint32_t> upload_;   // the changed area on its way to a texture
  bool stale_ = true;              // the window needs drawing
  bool swallow_text_ = false;      // the key just handled also sends text that is not ours
  bool running_ = true;
  int sized_w_ = 0, sized_h_ = 0;  // the window's size as we last set it
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } windowed_;  // where the window stood before fullscreen
};

}  // namespace torva
