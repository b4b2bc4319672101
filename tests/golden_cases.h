// The golden outcome set: cases (a program, its files, a key script and
// the command tail) and what today's build made of each (exit status, the
// dump, the dump's picture, every file the run wrote), kept in gzip'd
// bundles under tests/golden/ and compared byte for byte.
//
// A case runs headless in a fixed folder, /tmp/torva-golden/sN/work, with
// the binary copied with its help file and USER folder into
// /tmp/torva-golden/sN/home, so the paths a program shows are the same
// wherever the build lives. A lock on /tmp/torva-golden/sN.lock keeps two
// runs of one shard (the ordinary and the sanitizer build, say) apart.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace torva::golden {

using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes

struct Case {
  std::string name;
  std::vector<std::string> tail;  // the DOS command tail, UTF-8
  std::string keys;               // key script
  Files files;                    // put in the working folder first
};

struct Outcome {
  int status = -1;
  std::string dump, picture;
  // Files the run made or changed in the working folder ("NAME (removed)"
  // for one it removed), and "home/..." beside the binary.
  Files written;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

constexpr int kShards = 8;
// Long enough that no program reaches it: the limit guards against a hang.
constexpr const char* kTimeLimit = "--time-limit=3600";

std::string cases_file(const std::string& dir, int shard);
std::string outcomes_file(const std::string& dir, int shard);

void save_cases(const std::string& path, const std::vector<Case>& cases);
std::vector<Case> load_cases(const std::string& path);
void save_outcomes(const std::string& path, const std::vector<Outcome>& outcomes);
std::vector<Outcome> load_outcomes(const std::string& path);

// One shard's fixed folder with its copy of `binary`; held locked while it lives.
class Room {
 public:
  Room(const std::string& binary, int shard);
  ~Room();
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;
  Outcome run(const Case& c);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// What differs between two outcomes, for a person: the part, and for a dump
// its first differing lines with their numbers. Empty when they are equal.
std::string difference(const Outcome& expected, const Outcome& actual);
// The case as a person reads it: tail, keys and files (CP866 shown as UTF-8).
std::string describe(const Case& c);

}  // namespace torva::golden
