// SDL lives in a module beside the executable: the executable does not
// need it, a headless run maps none of it, a window run finds the module
// beside the binary, and without the module the reason names it.
#include "frontends/sdl_module.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "scenario.h"

namespace torva {
namespace {

namespace fs = std::filesystem;

// The libraries an ELF file's dynamic section names (DT_NEEDED).
std::vector<std::string> needed_libraries(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  auto read_at = [&](uint64_t offset, void* out, size_t n) {
    f.seekg(std::streamoff(offset));
    f.read(static_cast<char*>(out), std::streamsize(n));
    return bool(f);
  };
  Elf64_Ehdr eh{};
  if (!read_at(0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64)
    return {};
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!read_at(eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return {};
  std::vector<std::string> names;
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type != SHT_DYNAMIC || s.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[s.sh_link];
    std::vector<Elf64_Dyn> entries(s.sh_size / sizeof(Elf64_Dyn));
    std::string text(strings.sh_size, '\0');
    if (!read_at(s.sh_offset, entries.data(), entries.size() * sizeof(Elf64_Dyn)) ||
        !read_at(strings.sh_offset, text.data(), text.size()))
      return {};
    for (const Elf64_Dyn& d : entries)
      if (d.d_tag == DT_NEEDED && d.d_un.d_val < text.size()) names.emplace_back(text.c_str() + d.d_un.d_val);
  }
  return names;
}

// Sets (or, with nullopt, removes) an environment variable for the life of
// the guard; the programs a test starts inherit it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SdlModule, TheExecutableDoesNotNeedSdl) {
  const std::vector<std::string> needed = needed_libraries(TORVA_BINARY);
  ASSERT_FALSE(needed.empty()) << "no dynamic section read from " << TORVA_BINARY;
  bool libc = false;
  for (const std::string& name : needed) {
    EXPECT_FALSE(has(name, "SDL")) << name;
    libc = libc || name == "libc.so.6";
  }
  EXPECT_TRUE(libc);
  EXPECT_TRUE(fs::exists(fs::path(TORVA_BINARY).parent_path() / kSdlModuleFile))
      << "the build puts the module beside torva";
}

// The dynamic loader says what it maps (LD_DEBUG=files): the headless run
// maps neither the module nor SDL; a window asked for maps both.
TEST(SdlModule, OnlyAWindowLoadsTheModuleAndSdl) {
  ScopedEnv debug("LD_DEBUG", "files");
  ScopedEnv no_driver("SDL_VIDEODRIVER", "torva-no-such-driver");  // no window opens, wherever the test runs
  scenario::Session s;
  s.write("E.MRT", "exit\r\n");

  scenario::Result headless = s.run_args({"--screen=headless", "E.MRT"});
  EXPECT_EQ(headless.status, 0) << headless.err;
  EXPECT_TRUE(has(headless.err, "libtinfo")) << "the loader told nothing:\n" << headless.err;
  EXPECT_FALSE(has(headless.err, "libSDL2"));
  EXPECT_FALSE(has(headless.err, kSdlModuleFile));

  // Without a terminal on standard input the window's fallback ends too.
  scenario::Result window = s.run_args({"--screen=window", "--mute", "E.MRT"});
  EXPECT_EQ(window.status, 2);
  EXPECT_TRUE(has(window.err, std::string("/") + kSdlModuleFile + " [0];  dynamically loaded")) << window.err;
  EXPECT_TRUE(has(window.err, "libSDL2"));
  EXPECT_TRUE(has(window.err, "окно (--screen=window) не открылось: ")) << window.err;
  EXPECT_FALSE(has(window.err, "модул")) << "the module was found, SDL gave the reason";
}

// A binary copied elsewhere without its module: the window falls back with
// one line that says which file is missing; a headless run does not care.
TEST(SdlModule, ABinaryWithoutItsModuleSaysWhichFileIsMissing) {
  scenario::Session s;
  const fs::path home = fs::path(s.dir()) / "bin";
  fs::create_directories(home);
  fs::copy_file(TORVA_BINARY, home / "torva");
  s.use_binary((home / "torva").string());
  s.write("E.MRT", "exit\r\n");

  scenario::Result window = s.run_args({"--screen=window", "E.MRT"});
  EXPECT_EQ(window.status, 2);
  // First and alone: sound without the module is no error and says nothing.
  EXPECT_TRUE(window.err.starts_with("torva: окно (--screen=window) не открылось: нет модуля окна и звука " +
                                     (home / kSdlModuleFile).string() + " (ни в " +
                                     (fs::path(s.dir()) / "lib/torva").string() +
                                     "); работаем в терминале\n"))
      << window.err;
  EXPECT_EQ(s.run_args({"--screen=headless", "E.MRT"}).status, 0);
}

TEST(SdlModule, TheLoaderSaysWhyAModuleDoesNotLoad) {
  scenario::Session s;  // only for its temporary folder
  const std::string empty = s.path("empty"), junk = s.path("junk");
  fs::create_directories(empty);
  fs::create_directories(junk);
  std::ofstream(junk + "/" + kSdlModuleFile) << "not a library";
  const struct {
    std::string folder, reason;
  } cases[] = {
      {empty, "нет модуля окна и звука " + empty + "/" + kSdlModuleFile},
      {junk, "модуль " + junk + "/" + kSdlModuleFile + " не загружается: "},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(load_sdl_module(c.folder, why), nullptr) << c.folder;
    EXPECT_TRUE(why.starts_with(c.reason)) << why;
  }
}

}  // namespace
}  // namespace torva
