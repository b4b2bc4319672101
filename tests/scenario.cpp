/*
 * Runs the program under test as a child process in a folder of its own and collects its exit
 * status, output and screen dump. A Session keeps two folders: the child works in one, while the
 * other holds the keys, the dump and the redirected streams, so these never mix with the program's
 * files. Session::run writes the keys, removes the previous dump, starts the child through
 * run_args and passes the new dump to parse_dump. The parser reads strictly in order and throws
 * with the line number on a mismatch. In the resulting Dump pages count from 0, rows and columns
 * from 1.
 */
#include "scenario.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pc/cp866.h"

namespace torva::scenario {
namespace {

namespace fs = std::filesystem;

// A session that runs this long is stuck; the alarm survives exec and ends it.
constexpr unsigned kRunawaySeconds = 300;

// TORVA_SCENARIO_COMMAND (absolute paths, blank-separated) runs the build's
// program another way, e.g. "/usr/bin/node .../build-web/torva.js": the same
// sessions against the web build. A binary of a test's own runs as it is.
std::vector<std::string> command_of(const std::string& binary) {
  // The first word needs an absolute path because the child changes folder before execv, which
  // does not search PATH either. Words are split at blanks, so a path containing one cannot be
  // given.
  const char* other = std::getenv("TORVA_SCENARIO_COMMAND");
  if (binary != TORVA_BINARY || !other || !*other) return {binary};
  std::vector<std::string> words;
  std::istringstream in(other);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A file that cannot be opened reads as an empty string, so callers that must tell missing from
// empty check for existence first.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spill(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// UTF-8 characters of a row, one string each.
std::vector<std::string> chars_of(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    // The lead byte gives the length: "И" starts with 0xD0 and takes 2 bytes, a box-drawing
    // character starts with 0xE2 and takes 3. Anything below 0xC0 is taken as one byte.
    size_t n = 1;
    unsigned char c = static_cast<unsigned char>(row[i]);
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    out.push_back(row.substr(i, n));
    i += n;
  }
  return out;
}

// Lines count from 1. After a line has been read, `at` already equals its number; for a line not
// yet read callers pass at + 1.
[[noreturn]] void malformed(int line, const std::string& what) {
  throw std::runtime_error("dump line " + std::to_string(line) + ": " + what);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Row 0 or a row past the end throws std::out_of_range: r - 1 turns into a huge index that at()
// rejects.
const std::string& Dump::row(int page, int r) const { return pages.at(size_t(page)).at(size_t(r - 1)); }

// Counts characters, not bytes, and pads with blanks outside the stored text: columns 2 to 5 of
// "abc" give "bc" and two blanks.
std::string Dump::cells(int page, int r, int col, int len) const {
  std::vector<std::string> ch = chars_of(row(page, r));
  std::string out;
  for (int c = col; c < col + len; ++c) out += (c >= 1 && size_t(c) <= ch.size()) ? ch[size_t(c - 1)] : " ";
  return out;
}

uint8_t Dump::attr(int page, int r, int col) const {
  return attrs.at(size_t(page)).at(size_t(r - 1)).at(size_t(col - 1));
}

// Empty rows at the bottom are dropped and those in between kept. There is no newline after the
// last row, and an empty page gives an empty string.
std::string Dump::text(int page) const {
  const auto& rows = pages.at(size_t(page));
  size_t last = rows.size();
  while (last > 0 && rows[last - 1].empty()) --last;
  std::string out;
  for (size_t i = 0; i < last; ++i) out += (i ? "\n" : "") + rows[i];
  return out;
}

// Looks at one row at a time, so text that wraps onto the next row is not found.
bool Dump::contains(int page, std::string_view utf8) const {
  for (const std::string& r : pages.at(size_t(page)))
    if (r.find(utf8) != std::string::npos) return true;
  return false;
}

Dump parse_dump(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  Dump d;
  size_t at = 0;
  // The returned reference points into lines, which must therefore not change once parsing has
  // begun.
  auto next = [&](const std::string& what) -> const std::string& {
    if (at >= lines.size()) malformed(int(at + 1), "ended before " + what);
    return lines[at++];
  };
  // Returns what follows the word: "cursor 3 5" gives "3 5". The bare word is accepted too and
  // gives an empty string, as for a run with no tones.
  auto header = [&](const std::string& word) -> std::string {
    const std::string& l = next(word);
    if (l.compare(0, word.size() + 1, word + " ") != 0 && l != word)
      malformed(int(at), "expected \"" + word + "\", found \"" + l + "\"");
    return l.size() > word.size() ? l.substr(word.size() + 1) : "";
  };
  for (int p = 0; p < Dump::kPages; ++p) {
    if (header("page") != std::to_string(p)) malformed(int(at), "wrong page number");
    for (int r = 0; r < Dump::kRows; ++r) d.pages[size_t(p)].push_back(next("a page row"));
    if (header("attrs") != std::to_string(p)) malformed(int(at), "wrong attrs number");
    for (int r = 0; r < Dump::kRows; ++r) {
      const std::string& hex = next("an attribute row");
      if (hex.size() % 2) malformed(int(at), "odd number of hex digits");
      std::vector<uint8_t> bytes;
      for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
        if (hi < 0 || lo < 0) malformed(int(at), "not a hex digit");
        bytes.push_back(uint8_t(hi * 16 + lo));
      }
      // The first attribute row sets the width for the whole dump, so 160 hex digits mean 80
      // columns, and every later row on either kind of page must agree.
      if (p == 0 && r == 0) d.width = int(bytes.size());
      if (int(bytes.size()) != d.width) malformed(int(at), "attribute row of another width");
      d.attrs[size_t(p)].push_back(std::move(bytes));
    }
  }
  d.shown = std::stoi(header("shown"));
  std::istringstream cur(header("cursor"));
  if (!(cur >> d.cursor_row >> d.cursor_col)) malformed(int(at), "cursor needs row and column");
  d.mode = header("mode");
  std::istringstream tones(header("tones"));
  // "111:5" becomes frequency 111 for 5 ticks; a bell has neither and is marked by its flag.
  for (std::string t; tones >> t;) {
    if (t == "bell") {
      d.tones.push_back({0, 0, true});
      continue;
    }
    size_t colon = t.find(':');
    if (colon == std::string::npos) malformed(int(at), "tone \"" + t + "\" is not FREQ:TICKS");
    d.tones.push_back({std::stoi(t.substr(0, colon)), std::stoi(t.substr(colon + 1)), false});
  }
  if (at < lines.size() && lines[at] == "watch") {  // the watch panel, when it was on
    d.watch.assign(lines.begin() + long(at) + 1, lines.end());
    // The panel takes all the remaining lines, so the check for leftover text must be satisfied by
    // hand.
    at = lines.size();
  }
  if (at != lines.size()) malformed(int(at + 1), "unexpected text after the tones");
  return d;
}

Session::Session() {
  char tmpl[] = "/tmp/torva_scenario_XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("cannot create a temporary directory");
  base_ = tmpl;
  dir_ = base_ + "/work";
  fs::create_directory(dir_);
  fs::create_directory(base_ + "/control");
}

// Empties the given folder first, and the destructor removes it as well. The path should be
// absolute, because the child receives the keys and dump names built from it after moving to the
// work folder. dir_ is built from the member, the parameter having been moved from, which relies
// on base_ being declared first.
Session::Session(std::string base) : base_(std::move(base)), dir_(base_ + "/work") {
  fs::remove_all(base_);
  fs::create_directories(dir_);
  fs::create_directory(base_ + "/control");
}

Session::~Session() {
  // The error-code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(base_, ec);
}

void Session::write(const std::string& name, std::string_view bytes) const {
  fs::path p = path(name);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  spill(p, bytes);
}

// Every line gets CR LF, also a last one without a newline: "A=1\nB=2" becomes two complete lines.
std::string program_file(const std::string& utf8_lines) {
  std::string out;
  std::istringstream in(utf8_lines);
  for (std::string l; std::getline(in, l);) out += utf8_to_cp866(l) + "\r\n";
  return out;
}

std::string Session::read(const std::string& name) const { return slurp(path(name)); }

bool Session::exists(const std::string& name) const { return fs::exists(path(name)); }

// Leaves the control folder alone. The work folder is made again at once, as the child must be
// able to enter it.
void Session::clear() const {
  fs::remove_all(dir_);
  fs::create_directory(dir_);
}

Result Session::run(std::string_view keys, const std::vector<std::string>& tail) const {
  const std::string keys_file = base_ + "/control/keys.txt", dump_file = base_ + "/control/dump.txt";
  spill(keys_file, keys);
  // An old dump or picture left here would be taken for the result of this run if the child ended
  // without writing one.
  fs::remove(dump_file);
  fs::remove(dump_file + ".bmp");
  std::vector<std::string> args = {"--screen=headless", "--keys=" + keys_file, "--dump=" + dump_file};
  args.insert(args.end(), tail.begin(), tail.end());
  Result r = run_args(args);
  if (fs::exists(dump_file)) {
    r.dump_text = slurp(dump_file);
    r.dump = parse_dump(r.dump_text);
    r.has_dump = true;
  }
  if (fs::exists(dump_file + ".bmp")) r.picture = slurp(dump_file + ".bmp");
  return r;
}

Result Session::run_args(const std::vector<std::string>& args, std::string_view stdin_text) const {
  const std::string in_file = base_ + "/control/stdin", out_file = base_ + "/control/stdout",
                    err_file = base_ + "/control/stderr";
  spill(in_file, stdin_text);
  std::vector<std::string> argv_s = command_of(binary_);
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  // The pointers refer to the strings in argv_s, which must stay unchanged until execv. The list
  // is built before the fork because the child must not allocate memory.
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    int in = open(in_file.c_str(), O_RDONLY);
    int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 reports that the setup failed and 127 that the program could not be started. _exit skips
    // the parent's exit handlers and buffered output, which the child has inherited.
    if (in < 0 || out < 0 || err < 0 || chdir(dir_.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    alarm(kRunawaySeconds);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int st = 0;
  while (waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  Result r;
  // Death by a signal is reported as 128 plus its number, so a run ended by the alarm, signal 14,
  // gives 142.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = slurp(out_file);
  r.err = slurp(err_file);
  return r;
}

}  // namespace torva::scenario
