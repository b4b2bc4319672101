/*
 * Stores golden cases and outcomes as gzip'd bundles of length-prefixed records, runs a case in a
 * shard's locked folder, and words the differences between two outcomes for a person. A Room takes
 * its shard's lock, fills a home folder with copies of the binary and its companions, and notes
 * the size and time of everything there. Each run clears the working folder, writes the case's
 * files, runs the binary, gathers what changed in both folders and sets the home back, so that one
 * case leaves nothing there for the next. Outcomes are matched to cases by position alone, so a
 * shard's two bundles must be saved in the same order.
 */
#include "golden_cases.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "pc/cp866.h"
#include "scenario.h"

namespace torva::golden {
namespace {

namespace fs = std::filesystem;

const char* const kRoot = "/tmp/torva-golden";

// A bundle is a run of records "TAG NAME LENGTH\n" + LENGTH bytes + "\n".
struct Record {
  std::string tag, name, bytes;
};

// The length counts bytes, so the payload may hold line ends or binary data without escaping. An
// empty name is written as "-" to keep three fields in the header: put(out, "keys", "", "ab")
// appends "keys - 2\nab\n".
void put(std::string& out, const std::string& tag, const std::string& name, const std::string& bytes) {
  out += tag + " " + (name.empty() ? "-" : name) + " " + std::to_string(bytes.size()) + "\n" + bytes + "\n";
}

// Reads back what put() wrote, going from header to header by the stated lengths and never
// searching a payload. For "keys - 2\nab\n" the header ends at byte 8, the payload is bytes 9 and
// 10, and the next record starts at 9 + 2 + 1 = 12.
std::vector<Record> records(const std::string& text, const std::string& path) {
  std::vector<Record> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t eol = text.find('\n', at);
    std::istringstream head(text.substr(at, eol == std::string::npos ? std::string::npos : eol - at));
    Record r;
    size_t len = 0;
    // A header without a line end, one with a missing field, and a length running past the end of
    // the text all stop the load, so a cut-off bundle is not taken for a shorter one.
    if (eol == std::string::npos || !(head >> r.tag >> r.name >> len) || eol + 1 + len >= text.size() + 1)
      throw std::runtime_error(path + ": broken record at byte " + std::to_string(at));
    if (r.name == "-") r.name.clear();
    r.bytes = text.substr(eol + 1, len);
    at = eol + 1 + len + 1;
    out.push_back(std::move(r));
  }
  return out;
}

void write_gz(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  gzFile f = gzopen(path.c_str(), "wb9");
  // zlib holds data back until the file is closed, so a full disk may show only in gzclose; its
  // result counts as much as that of gzwrite.
  if (!f || gzwrite(f, bytes.data(), unsigned(bytes.size())) != int(bytes.size()) || gzclose(f) != Z_OK)
    throw std::runtime_error("cannot write " + path);
}

std::string read_gz(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot read " + path);
  std::string out;
  char buf[1 << 16];
  for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  gzclose(f);
  return out;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every entry under `dir`, sorted; a folder as its name with "/" after it.
Files tree(const fs::path& dir, const std::string& prefix) {
  Files out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = prefix + fs::relative(e.path(), dir).string();
    if (e.is_directory()) out.emplace_back(name + "/", "");
    else out.emplace_back(name, e.is_regular_file() ? slurp(e.path()) : "(not a regular file)");
  }
  // The iterator gives entries in no set order, while outcomes are compared as ordered lists;
  // unsorted, two equal runs could differ.
  std::sort(out.begin(), out.end());
  return out;
}

// The line ends are dropped, so "a\n" and "a" give the same single line. difference() has a
// message of its own for that.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Where line `i` (0-based) of a dump is: each page is its number, 25 rows
// of text, its attrs line and 25 rows of attribute bytes.
std::string place_in_dump(size_t i) {
  const size_t page = i / 52, at = i % 52;
  if (page >= 4) return "line " + std::to_string(i + 1);
  if (at == 0 || at == 26) return "line " + std::to_string(i + 1);
  return "page " + std::to_string(page) + (at < 26 ? " row " : " attributes of row ") +
         std::to_string(at < 26 ? at : at - 26);
}

// CP866 bytes as UTF-8, their CR LF line ends as line ends.
std::string shown(const std::string& bytes) {
  std::string s;
  // When no CR LF is left, end is the size of the text and at moves past it, which ends the loop;
  // bytes after the last line end are still converted.
  for (size_t at = 0; at <= bytes.size();) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    s += cp866_to_utf8(bytes.substr(at, end - at)) + (end < bytes.size() ? "\n" : "");
    at = end + 2;
  }
  // Keeps one large file from flooding a failure message.
  return s.size() > 2000 ? s.substr(0, 2000) + "...\n" : s;
}

}  // namespace

std::string cases_file(const std::string& dir, int shard) {
  return dir + "/cases-" + std::to_string(shard) + ".gz";
}

std::string outcomes_file(const std::string& dir, int shard) {
  return dir + "/outcomes-" + std::to_string(shard) + ".gz";
}

// The "case" record must come first: it has no payload and only opens a case, and the records up
// to the next one belong to it. Arguments keep their order, since each has a record of its own.
void save_cases(const std::string& path, const std::vector<Case>& cases) {
  std::string out;
  for (const Case& c : cases) {
    put(out, "case", c.name, "");
    for (const std::string& a : c.tail) put(out, "arg", "", a);
    put(out, "keys", "", c.keys);
    for (const auto& [name, bytes] : c.files) put(out, "file", name, bytes);
  }
  write_gz(path, out);
}

std::vector<Case> load_cases(const std::string& path) {
  std::vector<Case> out;
  for (Record& r : records(read_gz(path), path)) {
    if (r.tag == "case") {
      out.push_back({r.name, {}, {}, {}});
      continue;
    }
    if (out.empty()) throw std::runtime_error(path + ": a record before the first case");
    // Points into out, so it is fetched anew for each record; a push_back may move the elements.
    Case& c = out.back();
    if (r.tag == "arg") c.tail.push_back(r.bytes);
    else if (r.tag == "keys") c.keys = r.bytes;
    else if (r.tag == "file") c.files.emplace_back(r.name, r.bytes);
    else throw std::runtime_error(path + ": unknown record " + r.tag);
  }
  return out;
}

void save_outcomes(const std::string& path, const std::vector<Outcome>& outcomes) {
  std::string out;
  for (const Outcome& o : outcomes) {
    // The status travels in the name field with an empty payload, so status 3 is "status 3 0\n\n".
    // It also opens the outcome, as "case" does for a case.
    put(out, "status", std::to_string(o.status), "");
    put(out, "dump", "", o.dump);
    put(out, "picture", "", o.picture);
    for (const auto& [name, bytes] : o.written) put(out, "written", name, bytes);
  }
  write_gz(path, out);
}

std::vector<Outcome> load_outcomes(const std::string& path) {
  std::vector<Outcome> out;
  for (Record& r : records(read_gz(path), path)) {
    if (r.tag == "status") {
      out.push_back({std::stoi(r.name), {}, {}, {}});
      continue;
    }
    if (out.empty()) throw std::runtime_error(path + ": a record before the first status");
    Outcome& o = out.back();
    if (r.tag == "dump") o.dump = r.bytes;
    else if (r.tag == "picture") o.picture = r.bytes;
    else if (r.tag == "written") o.written.emplace_back(r.name, r.bytes);
    else throw std::runtime_error(path + ": unknown record " + r.tag);
  }
  return out;
}

// Size and time of each entry beside the binary: enough to see what a run
// changed there without reading the binary every time.
using Stamps = std::map<std::string, std::pair<uintmax_t, fs::file_time_type>>;

Stamps stamps(const fs::path& dir) {
  Stamps out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
    out[fs::relative(e.path(), dir).string()] = {e.is_regular_file() ? e.file_size() : 0,
                                                 e.last_write_time()};
  return out;
}

// The state behind a Room. Every name in sources is also in home_stamps, as both are filled by the
// constructor and the stamps are taken again after each repair; collect_home() relies on this when
// it calls at().
struct Room::Impl {
  int lock = -1;
  std::string home;
  std::map<std::string, fs::path> sources;  // what the home holds, and where each came from
  Stamps home_stamps;
  std::unique_ptr<scenario::Session> session;

  void put_back(const std::string& name) {
    // copy_file without options fails on an existing target, so whatever stands there goes first,
    // even a folder of that name.
    fs::remove_all(home + "/" + name);
    fs::copy_file(sources.at(name), home + "/" + name);
  }

  // Records what the run changed beside the binary, and sets it back.
  void collect_home(Files& written) {
    // All comparisons below use this one listing, taken before anything is repaired; the usual run
    // changes nothing here and returns at once.
    const Stamps now = stamps(home);
    if (now == home_stamps) return;
    for (const auto& [name, stamp] : now) {
      auto was = home_stamps.find(name);
      if (was != home_stamps.end() && was->second == stamp) continue;
      const fs::path p = home + "/" + name;
      written.emplace_back("home/" + name + (fs::is_directory(p) ? "/" : ""),
                           fs::is_regular_file(p) ? slurp(p) : "");
    }
    for (const auto& [name, stamp] : home_stamps)
      if (!now.count(name)) written.emplace_back("home/" + name + " (removed)", "");
    // A new folder sorts before its contents and takes them along when removed, so later names may
    // already be gone.
    for (const auto& [name, stamp] : now)
      if (!home_stamps.count(name) && fs::exists(home + "/" + name)) fs::remove_all(home + "/" + name);
    // Only the copied files can be restored, and only those missing or changed are copied again.
    for (const auto& [name, source] : sources)
      if (!now.count(name) || now.at(name) != home_stamps.at(name)) put_back(name);
    // Copying gives files and their folders new times. With the old stamps kept, the next case
    // would be charged with this repair.
    home_stamps = stamps(home);
  }
};

Room::Room(const std::string& binary, int shard) : impl_(std::make_unique<Impl>()) {
  const std::string base = std::string(kRoot) + "/s" + std::to_string(shard);
  fs::create_directories(kRoot);
  // flock waits here until another holder of the shard is done, so nothing in the shard's folder
  // is touched before the lock is held.
  impl_->lock = open((base + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
  if (impl_->lock < 0 || flock(impl_->lock, LOCK_EX) != 0)
    throw std::runtime_error("cannot lock " + base + ".lock");
  impl_->session = std::make_unique<scenario::Session>(base);
  impl_->home = base + "/home";
  fs::create_directories(impl_->home + "/USER");
  const fs::path from = fs::path(binary).parent_path();
  impl_->sources["torva"] = binary;
  // These are optional: one that is not beside the binary is left out of the home, and out of
  // sources too.
  for (const char* name : {"TORVA.HLP", "USER/SAMPLE.MRT", "torva-sdl.so"})
    if (fs::exists(from / name)) impl_->sources[name] = from / name;
  for (const auto& [name, source] : impl_->sources) impl_->put_back(name);
  // Taken after the copying, so the set-up itself does not count as a change made by the first
  // case.
  impl_->home_stamps = stamps(impl_->home);
  impl_->session->use_binary(impl_->home + "/torva");
}

Room::~Room() {
  // The session must end while the lock is still held. Left to the member's own destructor it
  // would go after close(), when another process may already be in the folder.
  impl_->session.reset();
  if (impl_->lock >= 0) close(impl_->lock);
}

Outcome Room::run(const Case& c) {
  scenario::Session& s = *impl_->session;
  s.clear();
  for (const auto& [name, bytes] : c.files) s.write(name, bytes);
  std::vector<std::string> tail = {kTimeLimit};
  tail.insert(tail.end(), c.tail.begin(), c.tail.end());
  scenario::Result r = s.run(c.keys, tail);
  Outcome o{r.status, r.dump_text, r.picture, {}};
  // The working folder's files, but for those given to the run and left as they were.
  const Files given(c.files.begin(), c.files.end());
  // Name and bytes are compared together: a given PROG.MRT saved with other contents is listed,
  // one rewritten with the same bytes is not.
  for (auto& f : tree(s.dir(), ""))
    if (std::find(given.begin(), given.end(), f) == given.end()) o.written.push_back(std::move(f));
  for (const auto& [name, bytes] : given)
    if (!s.exists(name)) o.written.emplace_back(name + " (removed)", "");
  impl_->collect_home(o.written);
  return o;
}

// An empty result is what callers take for "equal". Each part is compared whole first, and only a
// differing part is described.
std::string difference(const Outcome& expected, const Outcome& actual) {
  std::ostringstream out;
  if (expected.status != actual.status)
    out << "exit status: expected " << expected.status << ", now " << actual.status << "\n";
  if (expected.dump != actual.dump) {
    const std::vector<std::string> a = lines_of(expected.dump), b = lines_of(actual.dump);
    out << "dump differs (expected, now):\n";
    int shown_lines = 0;
    // Runs to the longer dump, the shorter one showing "(none)", and stops after six differing
    // lines, as one shifted line can make all the rest differ.
    for (size_t i = 0; i < std::max(a.size(), b.size()) && shown_lines < 6; ++i) {
      const std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
      if (x == y) continue;
      out << "  " << place_in_dump(i) << ":\n    " << x << "\n    " << y << "\n";
      ++shown_lines;
    }
    if (shown_lines == 0) out << "  (only in the line ends)\n";
  }
  if (expected.picture != actual.picture)
    out << "dump picture differs: expected " << expected.picture.size() << " bytes, now "
        << actual.picture.size() << "\n";
  if (expected.written != actual.written) {
    std::map<std::string, std::string> a(expected.written.begin(), expected.written.end()),
        b(actual.written.begin(), actual.written.end());
    // Keyed by name, so that an added or missing file does not make every file after it look
    // changed.
    for (const auto& [name, bytes] : a)
      if (!b.count(name)) out << "file " << name << " no longer written\n";
      else if (b[name] != bytes)
        out << "file " << name << " differs:\n  expected: " << shown(bytes) << "\n  now: " << shown(b[name])
            << "\n";
    for (const auto& [name, bytes] : b)
      if (!a.count(name)) out << "file " << name << " written now, not before\n";
  }
  return out.str();
}

std::string describe(const Case& c) {
  std::string out = "case " + c.name + ": torva --screen=headless " + kTimeLimit;
  for (const std::string& a : c.tail) out += " " + a;
  out += "\nkeys: " + c.keys + "\n";
  for (const auto& [name, bytes] : c.files) out += "file " + name + ":\n" + shown(bytes) + "\n";
  return out;
}

}  // namespace torva::golden
