/*
 * Gives fuzz targets a repeatable starting state and the checks that judge the outcome. One
 * scratch folder serves the whole process: it is made on first use, emptied by prepare before the
 * storage is filled with fixed values, and removed at normal exit. BoundedFrontend counts polls to
 * end a run that does not stop by itself, stays_in_scratch screens a command line by its keyword
 * and path characters, and require turns a failed check into an abort.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "commands/command_table.h"
#include "host/host_files.h"
#include "lang/error_report.h"
#include "lang/fault_text.h"
#include "lang/memory.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "shell/startup.h"

namespace torva::fuzz {

namespace fs = std::filesystem;

namespace {

std::string make_scratch() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/torva-fuzz-XXXXXX";
  // mkdtemp writes the final name over the X's, so pattern holds the real path afterwards.
  if (!mkdtemp(pattern.data())) {
    std::perror("torva fuzz: mkdtemp");
    std::abort();
  }
  // Leaves the folder before removing it, as reset_scratch makes it the current one. An abort
  // skips this handler, and the folder stays.
  std::atexit([] {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(scratch_dir(), ec);
  });
  return pattern;
}

}  // namespace

// Never destroyed: the handler that removes the folder at exit needs it.
const std::string& scratch_dir() {
  static const std::string* dir = new std::string(make_scratch());
  return *dir;
}

void reset_scratch() {
  const fs::path dir = scratch_dir();
  std::error_code ec;
  fs::current_path(dir, ec);
  // Going on elsewhere would let relative file names touch another folder.
  if (ec) {
    std::fprintf(stderr, "torva fuzz: cannot enter %s\n", dir.c_str());
    std::abort();
  }
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    // A file command may have made an entry unreadable; give it back first.
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(e.path(), ec);
  }
}

std::string scratch_dos_path(std::string_view name) {
  std::string dos = dos_path_of_host(scratch_dir());
  if (dos.back() != '\\') dos += '\\';
  return dos + std::string(name);
}

BoundedFrontend::BoundedFrontend(std::vector<ScriptKey> keys, long polls)
    : HeadlessFrontend(std::move(keys)), budget_(polls) {
  set_start_time(12 * 3600);  // the same clock for every input
}

// With a budget of 100, the first pump from poll 100 on pushes the interrupt key, once; poll 200
// throws SessionEnd. A present counts too but cannot push, its Machine being const.
void BoundedFrontend::spend(Machine* pc) {
  ++used_;
  if (used_ >= 2 * budget_) throw SessionEnd{3};
  if (used_ >= budget_ && pc && !interrupted_) {
    interrupted_ = true;
    pc->push_key(Key::ch(keycode::kInterrupt));
  }
}

void BoundedFrontend::present(const Machine&, bool) { spend(nullptr); }
void BoundedFrontend::pump(Machine& pc) { spend(&pc); }

void prepare(Context& cx) {
  reset_scratch();
  cx.sh.exe_path = scratch_dos_path("TORVA.EXE");
  HomeNames home;
  derive_home_names(cx.sh.exe_path, home);
  cx.sh.help_file.clear();  // no help: the viewer is fuzzed on its own
  cx.sh.work_stem = home.work_stem;
  cx.sh.program_dir = home.program_dir;
  cx.sh.memory_budget = initial_memory_budget(cx);

  // A gets -1, F 4 and G -2, so signs and zero both occur.
  for (int i = 1; i <= 26; ++i) cx.mem.var[size_t(i)] = float(i % 7) - 2;
  cx.mem.var[25] = 1e30f;  // Y: near the top of the float range
  cx.mem.var[26] = -1e-30f;
  const char* const strings[] = {"0.5", "DATA.TXT", "hello", "a*2+i", "F1.MRT",
                                 "*.*", "Привет",   "",      "12,5",  "X"};
  for (size_t i = 0; i < 10; ++i) cx.mem.str[i] = ru(strings[i]);

  ArrayGroup1D& a = cx.mem.a1;  // A and B of 5
  a.length = 5;
  a.members = 2;
  a.slot = {};
  a.slot[1] = 1;
  a.slot[2] = 2;
  // Member after member: A is 3 1 4 1 5, B is -9 2 6 5 3.
  a.block = {3, 1, 4, 1, 5, -9, 2, 6, 5, 3};
  ArrayGroup2D& c = cx.mem.a2;  // C of 3 x 3
  c.rows = c.cols = 3;
  c.members = 1;
  c.slot = {};
  c.slot[3] = 1;
  c.block = {2, 0, 1, 1, 3, 0, 0, 1, 4};
  cx.mem.text_capacity = 4;
  cx.mem.text_count = 3;
  cx.mem.text_table.clear();
  for (const char* row : {"PERVAYA STROKA", "12 34 56", "Третья строка", ""}) {
    std::string s = ru(row);
    // Padded after ru, when a Russian letter is one byte, so the width counts characters.
    s.resize(Storage::kTextWidth, ' ');
    cx.mem.text_table.push_back(s);
  }
}

bool stays_in_scratch(std::string_view line) {
  size_t b = line.find_first_not_of(' ');
  if (b == std::string_view::npos) return true;
  static const char* const host_words[] = {"read", "type", "lenf", "udal", "file", "path",
                                           "getf", "putf", "user", "ntgr", "sbmp", "free"};
  const int slot = lookup_command(line.substr(b));
  if (slot == 0) return true;
  // Slots count from 1 and keywords are four characters wide: slot 3 starts at offset 8.
  std::string_view word(kKeywords + (slot - 1) * 4, 4);
  if (word == "dosc") return false;
  bool names_files = false;
  for (const char* w : host_words) names_files = names_files || word == w;
  if (!names_files) return true;
  // The whole line is searched, so a division sign in a type command also refuses it.
  return line.find_first_of("\\/:") == std::string_view::npos && line.find("..") == std::string_view::npos;
}

bool known_message(const std::string& m) {
  for (int n = -1; n <= 99; ++n)
    if (!error_text(n).empty() && m == error_text(n)) return true;
  for (int code = 1; code <= 99; ++code) {
    // An internal fault's text is left out, so showing it does not count as a known message.
    if (code == fault::kInternal) continue;
    const std::string t = fault_text(code);
    if (!t.empty() && m == t) return true;
  }
  return false;
}

// A zero byte makes the next one an extended key: 41 00 48 gives character 41 and extended 48. A
// pair of zeros or a zero at the end gives no key. The limit counts keys, not bytes.
std::vector<ScriptKey> keys_of_bytes(std::string_view bytes, size_t limit) {
  std::vector<ScriptKey> keys;
  for (size_t i = 0; i < bytes.size() && keys.size() < limit; ++i) {
    const uint8_t b = uint8_t(bytes[i]);
    if (b != 0) keys.push_back({Key::ch(b), false});
    else if (++i < bytes.size() && bytes[i] != 0) keys.push_back({Key::ext(uint8_t(bytes[i])), false});
  }
  return keys;
}

void require(bool ok, const char* what, std::string_view input) {
  if (ok) return;
  std::fprintf(stderr, "torva fuzz: %s\ninput (%zu bytes):", what, input.size());
  for (unsigned char c : input) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  // The abort is what the fuzzer records as a crash.
  std::abort();
}

}  // namespace torva::fuzz
