// torva in a real terminal: a detached tmux session of 100x30 that the test
// types into (send-keys -H) and reads back (capture-pane -p). Tests skip
// when tmux is missing.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace torva::test {

class TmuxSession {
 public:
  static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  // Runs `command` (a shell command line) in `dir` in a new session on a
  // server of its own.
  TmuxSession(const std::string& dir, const std::string& command) {
    static int count = 0;
    socket_ = "torva-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    tmux("-f /dev/null new-session -d -x 100 -y 30 -c '" + dir + "' \"" + command + "\"");
    pane_pid_ = std::atoi(output("display-message -p '#{pane_pid}'").c_str());
  }
  // The server's end hangs the program up; it is given a moment to finish
  // what it does then (a recovery file), so that no file is written after
  // the test.
  ~TmuxSession() {
    tmux("kill-server");
    for (int i = 0; i < 60 && running(pane_pid_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Bytes as the terminal would send them, in hex: "1b 5b 41".
  void send_hex(const std::string& hex) { tmux("send-keys -H " + hex); }
  // The text of `file` pasted as a terminal pastes it: bracketed when the
  // program asked for that.
  void paste_file(const std::string& file) {
    tmux("load-buffer '" + file + "'");
    tmux("paste-buffer -p -d");
  }

  std::string screen() const { return output("capture-pane -p"); }

  // Waits until the screen shows `text`; false after `seconds`.
  bool wait_for(const std::string& text, double seconds = 10) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  // Alive and not yet a zombie (nobody may reap it soon).
  static bool running(pid_t pid) {
    if (pid <= 0 || kill(pid, 0) != 0) return false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    size_t close = all.rfind(')');
    return close != std::string::npos && close + 2 < all.size() && all[close + 2] != 'Z';
  }
  int tmux(const std::string& args) const {
    return std::system(("tmux -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
  }
  std::string output(const std::string& args) const {
    std::string out;
    if (FILE* p = popen(("tmux -L " + socket_ + " " + args + " 2>/dev/null").c_str(), "r")) {
      std::array<char, 4096> buf;
      size_t n;
      while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
      pclose(p);
    }
    return out;
  }
  std::string socket_;
  pid_t pane_pid_ = 0;
};

}  // namespace torva::test
