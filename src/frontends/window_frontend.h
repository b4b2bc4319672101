// Window frontend: the virtual PC's screen in an SDL window as a VGA card
// shows it, keys from the window, tones through the sound card.
//
// The window lives on a thread of its own, which owns everything SDL video
// and answers the window system at once, also while a long command runs.
// The interpreter's thread composes the picture at most 60 times a second
// and hands over only what changed; keys and the close button come back
// through a queue.
#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontends/sdl_module.h"
#include "frontends/tone_player.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "pc/vga_picture.h"

namespace torva {

// The 4:3 area the picture takes in a window of w x h pixels for a picture
// of pic_w x pic_h (720x400 text is shown 720x540): the largest whole
// multiple that fits, or a smaller fraction when even one does not.
struct ViewBox {
  int x = 0, y = 0, w = 0, h = 0;
  int scale = 0;  // the whole multiple, 0 when the window is too small
};
ViewBox view_box(int window_w, int window_h, int pic_w, int pic_h);

// The scale a window opens at: the largest whole multiple of the 4:3 text
// picture (720x540) that, with the window's frame, fits the desktop's
// usable area; at most `most` (0: no limit), and 1 when not even that fits.
int fit_scale(int usable_w, int usable_h, int frame_w, int frame_h, int most);

// The largest 4:3 size inside w x h, for a window being resized; 16:9 with
// the watch panel, which takes a third of the picture's width beside it.
void four_by_three(int& w, int& h, bool panel = false);

// Where the picture and the watch panel stand in a window of w x h: the
// picture's box as view_box gives it for three quarters of the width, the
// panel (a third of the box's width) right of it, both centred together.
struct PanelLayout {
  ViewBox picture;
  int x = 0, y = 0, w = 0, h = 0;  // the panel
};
PanelLayout panel_layout(int window_w, int window_h, int pic_w, int pic_h);

class WindowView;  // the window's thread and what it owns

class WindowFrontend final : public Frontend {
 public:
  WindowFrontend(const Font8x16& font, std::unique_ptr<TonePlayer> player);
  ~WindowFrontend() override;
  // Opens the window on its thread; false with the reason when none opens.
  bool open(int scale, std::string& why_not);

  void present(const Machine& pc, bool force) override;
  void pump(Machine& pc) override;
  std::optional<Key> next_key(Machine& pc, std::optional<double> timeout) override;
  double time_of_day() const override;
  void today(int& day, int& month, int& year) const override;
  void sleep(double seconds) override;
  void tone(int freq, int ticks) override;
  void bell() override;
  void finish(Machine& pc, int status) override;
  std::string clipboard_text() override;
  void set_clipboard_text(const std::string& utf8) override;

  bool fullscreen() const;
  // What the window shows once everything handed over is drawn: 0xRRGGBB,
  // row after row, of its w x h pixels.
  std::vector<uint32_t> read_frame(int& w, int& h);
  // Returns once every frame handed over is on the screen.
  void wait_drawn();
  // Where the picture stands in the window at the last frame.
  ViewBox view() const;
  // The picture as composed before scaling.
  const VgaPicture& picture() const { return picture_; }
  // Frames handed to the window so far.
  long frames() const { return frames_; }

  // Shared with the window's thread.
  struct Inbox {
    std::mutex mutex;
    std::condition_variable changed;  // keys or a close came
    std::vector<Key> keys;
    bool close = false;
    int watch_toggles = 0;  // F12 presses, the watch panel's
  };

 private:
  bool changed(const Machine& pc, double t) const;
  void draw(const Machine& pc, double t);
  void deliver(Machine& pc);  // inbox locked
  double next_turn_at() const { return start_ + next_turn_; }

  const Font8x16& font_;
  VgaPicture picture_;
  std::unique_ptr<TonePlayer> player_;
  std::unique_ptr<WindowView> view_;
  Inbox inbox_;
  const Machine* shown_ = nullptr;
  double start_;  // steady seconds when the window opened: the blink phases count from it
  double last_frame_ = -1, last_pump_ = -1, next_turn_ = 0;
  double last_frame_coarse_ = -1;                 // last_frame_ on the coarse clock
  uint64_t drawn_text_ = 0, drawn_graphics_ = 0;  // generations last drawn
  uint64_t drawn_display_ = 0;                    // display_changes() last drawn
  uint64_t drawn_watch_ = 0;                      // the watch panel's generation last handed over
  bool watch_shown_ = false;
  bool drawn_ = false;
  long frames_ = 0;
  bool finished_ = false;
};

// Opens the window. Returns nullptr with the reason in `why_not` when no
// window can open (no display, no video driver). `player` may be null (no
// sound).
std::unique_ptr<Frontend> make_window_frontend(const WindowOptions& options,
                                               std::unique_ptr<TonePlayer> player, std::string& why_not);

}  // namespace torva
