// Web frontend: the virtual PC in a web page. The picture is composed as a
// VGA card shows it and handed to the page's canvas; keys come from the
// page; tones go to WebAudio. The module runs on the page's own thread, so
// every wait for a key or for time gives the page back to the browser
// (Asyncify), and a long run lets it draw and take keys now and then.
#pragma once
#include <deque>
#include <memory>
#include <string>

#include "frontends/tone_player.h"
#include "pc/frontend.h"
#include "pc/vga_picture.h"

namespace torva {

class WebFrontend final : public Frontend {
 public:
  WebFrontend(const Font8x16& font, std::unique_ptr<TonePlayer> player);
  ~WebFrontend() override;

  void present(const Machine& pc, bool force) override;
  void pump(Machine& pc) override;
  std::optional<Key> next_key(Machine& pc, std::optional<double> timeout) override;
  double time_of_day() const override;
  void today(int& day, int& month, int& year) const override;
  void sleep(double seconds) override;
  void tone(int freq, int ticks) override;
  void bell() override;
  void finish(Machine& pc, int status) override;

  // From the page: a key pressed (see web_keys.h).
  void key(const std::string& code, char32_t typed, int mods);
  // The shown text page's rows (UTF-8), for the page's tests.
  std::string text_rows() const;

 private:
  void draw(const Machine& pc, double t);
  void deliver(Machine& pc);
  // Lets the browser draw and run its events when the module has kept it
  // waiting for a while.
  void yield_now_and_then();

  VgaPicture picture_;
  std::unique_ptr<TonePlayer> player_;
  std::deque<Key> inbox_;
  const Machine* shown_ = nullptr;
  bool finished_ = false;
  bool drawn_ = false;
  uint64_t drawn_text_ = 0, drawn_graphics_ = 0, drawn_display_ = 0;
  double start_ = 0, last_frame_ = -1, next_turn_ = 0, last_yield_ = 0;
  unsigned calls_ = 0;  // pumps since the clock was last read
};

}  // namespace torva
