#include "host/home_folder.h"

#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "build_info.h"
#include "host/host_files.h"

namespace torva {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHelpName = "TORVA.HLP";

// Without "." and "..", and without a trailing "/" (except for the root).
std::string tidy(const fs::path& p) {
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool is_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writable(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

// The help file of a folder; "" when it has none. The build and the
// install write its name as it is; a copy of one's own (a FAT stick) may
// have it in any case, as DOS would match it: `any_case` looks for that.
std::string help_in(const std::string& folder, bool any_case = false) {
  if (folder.empty()) return "";
  const std::string exact = folder + "/" + kHelpName;
  if (is_file(exact)) return exact;
  if (!any_case) return "";
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (strcasecmp(name.c_str(), kHelpName) == 0 && is_file(it->path().string())) return it->path().string();
  }
  return "";
}

// The folder the binary's help file and sample come from: beside it (the
// build folder, a copy in one folder), else the install's data folder.
std::string data_folder(const std::string& exe_folder, bool& beside) {
  beside = false;
  if (exe_folder.empty()) return "";
  if (!help_in(exe_folder).empty()) {
    beside = true;
    return exe_folder;
  }
  const std::string installed = tidy(fs::path(exe_folder) / build::kDataFromBinary);
  if (!help_in(installed).empty()) return installed;
  beside = true;  // no help anywhere: the home stays beside the binary, as it was built
  return exe_folder;
}

// Makes the folder and every missing one above it, new ones 0700 (they may
// hold a user's programs); "" or why not.
std::string make_folders(const std::string& folder) {
  std::string at;
  for (const fs::path& part : fs::path(folder)) {
    const std::string p = part.string();
    if (p.empty()) continue;
    if (at.empty() && p == "/") {
      at = "/";
      continue;
    }
    if (!at.empty() && at.back() != '/') at += '/';
    at += p;
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST)
      return "папка " + at + " не создаётся: " + std::strerror(errno);
  }
  if (!is_folder(folder)) return folder + " - не папка";
  return "";
}

// A home without a USER folder gets one, with the install's programs.
std::string seed_user_folder(const std::string& home, const std::string& data) {
  const std::string user = home + "/USER";
  struct stat st {};
  if (lstat(user.c_str(), &st) == 0 || errno != ENOENT) return "";
  if (::mkdir(user.c_str(), 0755) != 0) return "папка " + user + " не создаётся: " + std::strerror(errno);
  if (data.empty() || data == home) return "";
  std::error_code ec;
  for (fs::directory_iterator it(data + "/USER", ec), end; !ec && it != end; it.increment(ec)) {
    if (!is_file(it->path().string())) continue;
    const fs::path to = fs::path(user) / it->path().filename();
    std::error_code copy_ec;
    fs::copy_file(it->path(), to, fs::copy_options::skip_existing, copy_ec);
    if (copy_ec) return "пример " + to.string() + " не копируется: " + copy_ec.message();
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, copy_ec);
  }
  return "";
}

// $XDG_DATA_HOME/torva, else ~/.local/share/torva; only absolute values
// count, as the XDG rules say; "" when there is neither.
std::string per_user_folder(const HomeRequest& r) {
  if (!r.xdg_data_home.empty() && r.xdg_data_home[0] == '/') return tidy(fs::path(r.xdg_data_home) / "torva");
  if (!r.user_home.empty() && r.user_home[0] == '/')
    return tidy(fs::path(r.user_home) / ".local/share/torva");
  return "";
}

}  // namespace

HomeRequest home_request(const std::string& option) {
  HomeRequest r;
  r.exe_folder = own_folder();
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  r.given = option.empty() ? env("TORVA_HOME") : option;
  r.xdg_data_home = env("XDG_DATA_HOME");
  r.user_home = env("HOME");
  if (r.user_home.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) r.user_home = pw->pw_dir;
  }
  std::error_code ec;
  r.working_dir = fs::current_path(ec).string();
  return r;
}

Home settle_home(const HomeRequest& r) {
  Home h;
  bool beside = false;
  h.data = data_folder(r.exe_folder, beside);
  const std::string installed_help = help_in(h.data);

  if (!r.given.empty()) {
    fs::path given(r.given);
    if (given.is_relative()) given = fs::path(r.working_dir) / given;
    h.folder = tidy(given);
    if (std::string why = make_folders(h.folder); !why.empty()) {
      h.error = "папка программы (--home, TORVA_HOME) недоступна: " + why;
      return h;
    }
    h.warning = seed_user_folder(h.folder, h.data);
    const std::string own_help = help_in(h.folder, true);
    h.help_file = own_help.empty() ? installed_help : own_help;
    return h;
  }

  const std::string user = h.data + "/USER";
  if (beside && writable(h.data) && (!is_folder(user) || writable(user))) {
    h.folder = h.data;
    h.help_file = installed_help;
    return h;
  }

  h.help_file = installed_help;
  const std::string mine = per_user_folder(r);
  std::string why = mine.empty() ? "не задана папка пользователя (HOME, XDG_DATA_HOME)" : make_folders(mine);
  if (!why.empty()) {
    // Writes then fail as they would in a read-only home, each with its report.
    h.folder = h.data;
    h.warning = why;
    return h;
  }
  h.folder = mine;
  h.per_user = true;
  h.warning = seed_user_folder(mine, h.data);
  return h;
}

std::string home_exe_dos_path(const Home& h) {
  if (h.folder.empty()) return own_dos_path();
  std::string dos = dos_path_of_host(h.folder);
  if (dos.back() != '\\') dos += '\\';
  return dos + "TORVA.EXE";
}

std::string outside_help_dos_path(const Home& h) {
  if (h.help_file.empty() || fs::path(h.help_file).parent_path() == fs::path(h.folder)) return "";
  return dos_path_of_host(h.help_file);
}

}  // namespace torva
