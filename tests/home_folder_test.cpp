// Where torva's home is: beside a writable build folder, else per user
// ($XDG_DATA_HOME/torva, ~/.local/share/torva) seeded with the sample; a
// home given on purpose wins; nothing of an install is written. And the
// real binary, copied into an install's layout, shows that home.
#include "host/home_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "file_test_dir.h"
#include "scenario.h"
#include "unprivileged.h"

namespace torva {
namespace {

namespace fs = std::filesystem;

struct HomeFolder : ::testing::Test {
  test::ScratchDir d;
  std::string at(const std::string& rel) const { return d.root + "/" + rel; }
  void put(const std::string& rel, const std::string& bytes = "x\r\n") const {
    fs::create_directories(fs::path(at(rel)).parent_path());
    std::ofstream(at(rel), std::ios::binary) << bytes;
  }
  // A build folder: the binary's folder holds the help and USER.
  void build_folder(const std::string& dir) const {
    put(dir + "/TORVA.HLP", "help\r\n");
    put(dir + "/USER/SAMPLE.MRT", "!sample\r\n");
  }
  // An install under a prefix: bin/, share/torva/ with the help and USER.
  void install(const std::string& prefix) const {
    fs::create_directories(at(prefix + "/bin"));
    put(prefix + "/share/torva/TORVA.HLP", "help\r\n");
    put(prefix + "/share/torva/USER/SAMPLE.MRT", "!sample\r\n");
  }
  HomeRequest request(const std::string& exe) const {
    HomeRequest r;
    r.exe_folder = at(exe);
    r.user_home = at("home");
    r.working_dir = d.root;
    return r;
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(at(rel), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static int mode_of(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
  }
};

TEST_F(HomeFolder, AWritableBuildFolderIsTheHomeAsBefore) {
  build_folder("build");
  Home h = settle_home(request("build"));
  EXPECT_EQ(h.folder, at("build"));
  EXPECT_EQ(h.help_file, at("build/TORVA.HLP"));
  EXPECT_FALSE(h.per_user);
  EXPECT_TRUE(h.error.empty() && h.warning.empty()) << h.error << h.warning;
  EXPECT_FALSE(fs::exists(at("home/.local"))) << "no per-user folder for a build folder";
  EXPECT_EQ(outside_help_dos_path(h), "");
  EXPECT_TRUE(home_exe_dos_path(h).ends_with("\\BUILD\\TORVA.EXE")) << home_exe_dos_path(h);
}

// An install is never written into, even when it could be (root, a prefix
// of one's own): its user's home is per user, made 0700, USER seeded.
TEST_F(HomeFolder, AnInstallGivesAPerUserHomeSeededWithTheSample) {
  install("usr");
  Home h = settle_home(request("usr/bin"));
  EXPECT_TRUE(h.per_user);
  EXPECT_EQ(h.folder, at("home/.local/share/torva"));
  EXPECT_EQ(h.help_file, at("usr/share/torva/TORVA.HLP"));
  EXPECT_EQ(h.data, at("usr/share/torva"));
  EXPECT_EQ(read("home/.local/share/torva/USER/SAMPLE.MRT"), "!sample\r\n");
  EXPECT_EQ(mode_of(at("home/.local/share/torva")), 0700);
  EXPECT_EQ(mode_of(at("home/.local")), 0700) << "folders made on the way are the user's only";
  EXPECT_FALSE(fs::exists(at("usr/bin/USER")));
  EXPECT_FALSE(fs::exists(at("usr/share/torva/TORVA1.tmp")));
  const std::string help = outside_help_dos_path(h);
  EXPECT_TRUE(help.ends_with("\\USR\\SHARE\\TORVA\\TORVA.HLP")) << help;
  EXPECT_TRUE(home_exe_dos_path(h).ends_with("\\HOME\\.LOCAL\\SHARE\\TORVA\\TORVA.EXE"))
      << home_exe_dos_path(h);
}

TEST_F(HomeFolder, ThePerUserFolderFollowsTheEnvironment) {
  install("usr");
  struct Case {
    std::string xdg, home, expected;  // relative to the scratch folder; "" = not set
    bool warned;
  } cases[] = {
      {"xdg", "home", "xdg/torva", false},
      {"", "home", "home/.local/share/torva", false},
      {"relative/xdg", "home", "home/.local/share/torva", false},  // only an absolute XDG_DATA_HOME counts
      {"", "", "usr/share/torva", true},  // nowhere to go: writes fail as in a read-only home, said once
  };
  for (const Case& c : cases) {
    HomeRequest r = request("usr/bin");
    r.xdg_data_home = c.xdg.empty() ? "" : c.xdg[0] == 'r' ? c.xdg : at(c.xdg);
    r.user_home = c.home.empty() ? "" : at(c.home);
    Home h = settle_home(r);
    EXPECT_EQ(h.folder, at(c.expected)) << c.xdg << "|" << c.home;
    EXPECT_EQ(!h.warning.empty(), c.warned) << h.warning;
    EXPECT_EQ(h.help_file, at("usr/share/torva/TORVA.HLP"));
  }
  EXPECT_FALSE(fs::exists(at("usr/share/torva/USER/USER")));
}

// The USER folder is seeded once: a user who emptied it or changed the
// sample keeps what they made.
TEST_F(HomeFolder, AnExistingUserFolderIsLeftAlone) {
  install("usr");
  put("home/.local/share/torva/USER/SAMPLE.MRT", "!mine\r\n");
  put("xdg/torva/USER/.keep", "");
  fs::remove(at("xdg/torva/USER/.keep"));
  EXPECT_EQ(settle_home(request("usr/bin")).folder, at("home/.local/share/torva"));
  EXPECT_EQ(read("home/.local/share/torva/USER/SAMPLE.MRT"), "!mine\r\n");
  HomeRequest r = request("usr/bin");
  r.xdg_data_home = at("xdg");
  settle_home(r);
  EXPECT_TRUE(fs::is_empty(at("xdg/torva/USER")));
}

TEST_F(HomeFolder, AGivenHomeWinsAndIsMadeWhenMissing) {
  build_folder("build");
  HomeRequest r = request("build");
  r.given = "stick/torva";  // relative: from the working directory
  Home h = settle_home(r);
  EXPECT_EQ(h.folder, at("stick/torva"));
  EXPECT_FALSE(h.per_user);
  EXPECT_EQ(read("stick/torva/USER/SAMPLE.MRT"), "!sample\r\n");
  EXPECT_EQ(h.help_file, at("build/TORVA.HLP")) << "no help of its own: the install's";

  // A portable copy with its own help file, in whatever case it was written.
  put("usb/torva.hlp", "own\r\n");
  r.given = at("usb") + "/";
  h = settle_home(r);
  EXPECT_EQ(h.folder, at("usb"));
  EXPECT_EQ(h.help_file, at("usb/torva.hlp"));
  EXPECT_EQ(outside_help_dos_path(h), "");
}

TEST_F(HomeFolder, AGivenHomeThatCannotBeOneStopsTheStart) {
  build_folder("build");
  put("a-file");
  for (const std::string& given : {at("a-file"), at("a-file/below")}) {
    HomeRequest r = request("build");
    r.given = given;
    Home h = settle_home(r);
    EXPECT_FALSE(h.error.empty()) << given;
    EXPECT_NE(h.error.find("a-file"), std::string::npos) << h.error;
  }
}

// A build folder an ordinary user cannot write (copied to a read-only
// place): the per-user home, the help still read from beside the binary.
TEST_F(HomeFolder, AReadOnlyBuildFolderSendsWritesToThePerUserFolder) {
  build_folder("ro");
  fs::create_directories(at("xdg"));
  fs::permissions(d.root, fs::perms::all, fs::perm_options::add);
  fs::permissions(at("xdg"), fs::perms::all);
  fs::permissions(at("ro"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
  HomeRequest r = request("ro");
  r.xdg_data_home = at("xdg");
  const int got = test::run_unprivileged([&] {
    Home h = settle_home(r);
    if (h.folder != at("xdg/torva")) return 1;
    if (h.help_file != at("ro/TORVA.HLP")) return 2;
    return fs::exists(at("xdg/torva/USER/SAMPLE.MRT")) ? 0 : 3;
  });
  fs::permissions(at("ro"), fs::perms::owner_all, fs::perm_options::add);
  if (got < 0) GTEST_SKIP() << "no unprivileged process";
  EXPECT_EQ(got, 0);
}

// The binary itself, copied into an install's layout and started with an
// empty home: F3 offers the per-user USER folder with the seeded sample,
// F1 shows the install's help, and the install gains no file.
TEST(InstalledHome, TheBinaryShowsThePerUserHome) {
  scenario::Session s;
  const fs::path prefix = fs::path(s.dir()) / "prefix";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/torva/USER");
  fs::copy_file(TORVA_BINARY, prefix / "bin/torva");
  fs::copy_file(TORVA_SOURCE_DIR "/data/TORVA.HLP", prefix / "share/torva/TORVA.HLP");
  fs::copy_file(TORVA_SOURCE_DIR "/data/USER/SAMPLE.MRT", prefix / "share/torva/USER/SAMPLE.MRT");
  s.use_binary((prefix / "bin/torva").string());
  const std::string home = s.path("home");
  fs::create_directories(home);
  // The environment the binary inherits, given back at the end.
  struct Env {
    std::optional<std::string> home, xdg, torva;
    static std::optional<std::string> get(const char* n) {
      const char* v = std::getenv(n);
      return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void put(const char* n, const std::optional<std::string>& v) {
      v ? setenv(n, v->c_str(), 1) : unsetenv(n);
    }
    ~Env() {
      put("HOME", home);
      put("XDG_DATA_HOME", xdg);
      put("TORVA_HOME", torva);
    }
  } saved{Env::get("HOME"), Env::get("XDG_DATA_HOME"), Env::get("TORVA_HOME")};
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  unsetenv("TORVA_HOME");

  scenario::Result r = s.run("<F3><Enter>");
  ASSERT_TRUE(r.has_dump) << r.err;
  const std::string offer = r.dump.row(0, 2);
  EXPECT_TRUE(offer.ends_with("\\HOME\\.LOCAL\\SHARE\\TORVA\\USER\\*.mrt")) << offer;
  EXPECT_EQ(r.dump.cells(0, 3, 4, 12), "sample.mrt  ");
  EXPECT_TRUE(fs::exists(home + "/.local/share/torva/USER/SAMPLE.MRT"));

  scenario::Result help = s.run("<F1>");
  ASSERT_TRUE(help.has_dump) << help.err;
  EXPECT_TRUE(help.dump.contains(2, "Справочное руководство")) << help.dump.text(2);

  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(prefix)) files += e.is_regular_file();
  EXPECT_EQ(files, 3) << "the install gained a file";
}

}  // namespace
}  // namespace torva
