// Whole sessions of the built program in the headless frontend: a key
// script in, the exit status and the parsed screen dump out.
//
//   torva::scenario::Session s;                 // a fresh temporary directory
//   s.write("PROG.MRT", "...");                 // files the session needs
//   auto r = s.run("<F7><Enter>", {"/R", "PROG"});
//   EXPECT_EQ(r.status, 3);
//   EXPECT_EQ(r.dump.row(0, 1), "...");         // page 0, row 1, UTF-8
//
// The program runs with the temporary directory as its working directory
// (drive C:'s current directory), standard input from /dev/null.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torva::scenario {

struct Tone {
  int freq = 0, ticks = 0;
  bool bell = false;
  friend bool operator==(const Tone&, const Tone&) = default;
};

struct Dump {
  static constexpr int kPages = 4, kRows = 25;
  std::array<std::vector<std::string>, kPages> pages;           // kRows UTF-8 rows, trailing blanks removed
  std::array<std::vector<std::vector<uint8_t>>, kPages> attrs;  // kRows rows of `width` attribute bytes
  int width = 80;
  int shown = 0;
  int cursor_row = 0, cursor_col = 0;  // of the shown page, 1-based
  std::string mode;                    // text80, text40, graphics
  std::vector<Tone> tones;
  std::vector<std::string> watch;  // the watch panel's rows (UTF-8), when it was on

  // 1-based row of a page; "" when blank.
  const std::string& row(int page, int r) const;
  // `len` cells from column `col` (1-based) as UTF-8, blanks included.
  std::string cells(int page, int r, int col, int len) const;
  uint8_t attr(int page, int r, int col) const;
  // Rows of a page joined with "\n" (trailing empty rows dropped).
  std::string text(int page) const;
  // True when some row of the page contains `utf8`.
  bool contains(int page, std::string_view utf8) const;
};

// Parses the dump format; throws std::runtime_error on anything malformed.
Dump parse_dump(const std::string& text);

struct Result {
  int status = -1;  // exit status, or 128 + signal when it was killed
  bool has_dump = false;
  Dump dump;
  std::string dump_text;  // the dump file as written
  std::string out, err;   // standard output and error of the program
  std::string picture;    // the dump's BMP of the graphics screen, when it was used
};

class Session {
 public:
  Session();
  // In this directory, emptied first and removed at the end: for runs whose
  // paths on screen must not change from one session to the next.
  explicit Session(std::string base);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, std::string_view bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Empties the working directory for the next run.
  void clear() const;

  // --screen=headless --keys=<script> --dump=<file> and the DOS tail words
  // (UTF-8, as a shell would pass them).
  Result run(std::string_view keys, const std::vector<std::string>& tail = {}) const;
  // The program with exactly these arguments and this standard input.
  Result run_args(const std::vector<std::string>& args, std::string_view stdin_text = {}) const;

  // Runs this binary instead of the build's (a copy with a home of its own,
  // whose screen files no other session meets).
  void use_binary(std::string path) { binary_ = std::move(path); }

 private:
  std::string binary_ = TORVA_BINARY;
  std::string base_;  // holds the working directory and the harness's own files apart
  std::string dir_;
};

// A program file as a student saves it: the lines given in UTF-8 (one a
// line of the text), written in CP866 with CR LF.
std::string program_file(const std::string& utf8_lines);

}  // namespace torva::scenario
