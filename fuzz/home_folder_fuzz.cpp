// The set-up of the program's home over odd environments and folder
// states: the layout of the binary's folder, what already lies where the
// per-user home goes, and the values of --home/TORVA_HOME, XDG_DATA_HOME
// and HOME. Input: two bytes of folder states, then the three values
// separated by NUL bytes. Every path stays inside the scratch folder: an
// absolute value is taken below it, and an input whose folder would lie
// outside is not run.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "host/home_folder.h"

using namespace torva;
using torva::fuzz::require;
namespace fs = std::filesystem;

namespace {

void put(const fs::path& p, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names, sizes and contents of every file below a folder, in order.
std::string fingerprint(const fs::path& root) {
  std::vector<std::string> lines;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string line = it->path().string();
    if (it->is_regular_file(ec)) line += " " + read(it->path());
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

bool inside(const fs::path& p, const fs::path& root) {
  const std::string a = p.lexically_normal().string(), r = root.string();
  return a == r || a.starts_with(r + "/");
}

// The binary's folder as a build folder, an install, bare, or a copy whose
// help file is spelt in small letters (found only in a given home).
std::string lay_out(const fs::path& s, int layout, int data_user) {
  fs::path exe = s / "usr/bin", data = s / "usr/share/torva";
  std::error_code ec;
  fs::create_directories(exe, ec);
  if (layout == 0 || layout == 3) data = exe;
  if (layout == 2) return exe.string();
  put(data / (layout == 3 ? "torva.hlp" : "TORVA.HLP"), "help\r\n");
  switch (data_user) {
    case 0: put(data / "USER/SAMPLE.MRT", "!sample\r\n"); break;
    case 1: fs::create_directories(data / "USER", ec); break;
    case 2: break;                                // no USER at all
    case 3: put(data / "USER", "a file"); break;  // USER is no folder
    case 4: fs::create_directories(data / "USER/SAMPLE.MRT", ec); break;
    default: put(data / "USER/SAMPLE.MRT", "!sample\r\n"), put(data / "USER/OTHER.MRT", "!other\r\n");
  }
  return exe.string();
}

// What already lies where a home may go.
void prepare(const fs::path& at, int state, const fs::path& elsewhere) {
  std::error_code ec;
  switch (state) {
    case 0: break;
    case 1: fs::create_directories(at, ec); break;
    case 2: put(at / "USER/SAMPLE.MRT", "!mine\r\n"); break;
    case 3: put(at / "USER", "a file"); break;
    case 4: put(at, "a file"); break;
    case 5: put(at.parent_path(), "a file"); break;
    case 6:
      fs::create_directories(elsewhere, ec);
      fs::create_directories(at.parent_path(), ec);
      fs::create_directory_symlink(elsewhere, at, ec);
      break;
    default:
      fs::create_directories(at.parent_path(), ec);
      fs::create_directory_symlink(elsewhere / "gone", at, ec);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size < 2 || size > 4096) return -1;
  fuzz::reset_scratch();
  const fs::path s = fuzz::scratch_dir();
  const int layout = data[0] & 3, data_user = (data[0] >> 2) % 6, user_state = data[1] & 7,
            xdg_state = (data[1] >> 3) & 7;
  std::vector<std::string> values(3);
  for (size_t i = 2, k = 0; i < size && k < 3; ++i) {
    if (data[i] == 0) ++k;
    else values[k] += char(data[i]);
  }
  // Absolute values below the scratch folder, relative ones from deep in it.
  const fs::path work = s / "w/w/w/w/w/w/w/w";
  std::error_code ec;
  fs::create_directories(work, ec);
  for (std::string& v : values)
    if (!v.empty() && v[0] == '/') v = s.string() + v;

  HomeRequest r;
  r.exe_folder = lay_out(s, layout, data_user);
  r.given = values[0];
  r.xdg_data_home = values[1];
  r.user_home = values[2];
  r.working_dir = work.string();
  if (!r.given.empty() && !inside(fs::path(r.given).is_relative() ? work / r.given : fs::path(r.given), s))
    return -1;
  for (const std::string& v : {r.xdg_data_home, r.user_home})
    if (!v.empty() && v[0] == '/' && !inside(fs::path(v) / ".local/share/torva", s)) return -1;
  if (!r.user_home.empty() && r.user_home[0] == '/')
    prepare(fs::path(r.user_home) / ".local/share/torva", user_state, s / "elsewhere");
  if (!r.xdg_data_home.empty() && r.xdg_data_home[0] == '/')
    prepare(fs::path(r.xdg_data_home) / "torva", xdg_state, s / "other");
  if (!r.given.empty())
    prepare(fs::path(r.given).is_relative() ? work / r.given : fs::path(r.given), user_state,
            s / "elsewhere");

  // Which of the places a home may go had a USER folder before.
  std::vector<std::pair<std::string, bool>> had_user;
  auto note = [&](const fs::path& at) {
    struct stat st {};
    const std::string tidy = at.lexically_normal().string();
    had_user.emplace_back(tidy.size() > 1 && tidy.back() == '/' ? tidy.substr(0, tidy.size() - 1) : tidy,
                          lstat((at / "USER").c_str(), &st) == 0);
  };
  if (!r.given.empty()) note(fs::path(r.given).is_relative() ? work / r.given : fs::path(r.given));
  if (!r.xdg_data_home.empty()) note(fs::path(r.xdg_data_home) / "torva");
  if (!r.user_home.empty()) note(fs::path(r.user_home) / ".local/share/torva");

  const fs::path install = s / "usr";
  const std::string before = fingerprint(install);
  Home h = settle_home(r);

  require(h.error.empty() || !r.given.empty(), "an error without a given home", input);
  if (!h.error.empty()) return 0;
  require(!h.folder.empty() && h.folder[0] == '/', "the home is no absolute path", input);
  require(inside(h.folder, s), "the home left the scratch folder", input);
  require(h.help_file.empty() || fs::is_regular_file(h.help_file), "the help file is no file", input);
  require(layout >= 2 || !h.help_file.empty(), "the install's help was lost", input);
  if (r.given.empty()) {
    require(fingerprint(install) == before || inside(h.folder, install), "the install was written", input);
    require(h.per_user == (h.folder != h.data), "a home that is neither the data nor per user", input);
  }
  if (h.warning.empty()) require(fs::is_directory(h.folder), "the home is no folder", input);
  const std::string exe = home_exe_dos_path(h);
  require(exe.starts_with("C:\\") && exe.ends_with("\\TORVA.EXE"), "the program's path", input);
  const std::string outside = outside_help_dos_path(h);
  require(
      outside.empty() == (h.help_file.empty() || fs::path(h.help_file).parent_path() == fs::path(h.folder)),
      "the help outside the home", input);
  // A USER folder made now holds the install's sample.
  const fs::path sample = fs::path(h.data) / "USER/SAMPLE.MRT";
  for (const auto& [at, had] : had_user)
    if (at == h.folder && !had && h.warning.empty() && h.folder != h.data && fs::is_regular_file(sample))
      require(read(fs::path(h.folder) / "USER/SAMPLE.MRT") == read(sample),
              "a new USER folder without the sample", input);
  // A second start finds the same home and changes nothing.
  const std::string settled = fingerprint(s);
  Home again = settle_home(r);
  require(again.folder == h.folder && again.help_file == h.help_file, "a second start found another home",
          input);
  require(fingerprint(s) == settled, "a second start changed the folders", input);
  return 0;
}
