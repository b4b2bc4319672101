#include "frontends/sdl_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "build_info.h"
#include "host/host_files.h"

namespace torva {
namespace {

namespace fs = std::filesystem;

std::string dl_error() {
  const char* e = dlerror();
  return e ? e : "?";
}

// Loaded at most once; what it gave, or why not, stays for the process.
const SdlModule* own_module(std::string& why_not) {
  static std::string why;
  static const SdlModule* module = [] {
    const std::string folder = own_folder();
    if (folder.empty()) {
      why = std::string("не найти папку программы, где лежит модуль ") + kSdlModuleFile;
      return static_cast<const SdlModule*>(nullptr);
    }
    // Beside the binary in the build folder; in an install, in its own
    // folder reached from the binary's, wherever the prefix was moved.
    const std::string installed = (fs::path(folder) / build::kModuleFromBinary).lexically_normal().string();
    if (access((folder + "/" + kSdlModuleFile).c_str(), F_OK) == 0) return load_sdl_module(folder, why);
    if (access((installed + "/" + kSdlModuleFile).c_str(), F_OK) == 0) return load_sdl_module(installed, why);
    why = "нет модуля окна и звука " + folder + "/" + kSdlModuleFile + " (ни в " + installed + ")";
    return static_cast<const SdlModule*>(nullptr);
  }();
  if (!module) why_not = why;
  return module;
}

}  // namespace

const SdlModule* load_sdl_module(const std::string& folder, std::string& why_not) {
  const std::string path = folder + "/" + kSdlModuleFile;
  if (access(path.c_str(), F_OK) != 0) {
    why_not = "нет модуля окна и звука " + path;
    return nullptr;
  }
  // Everything bound now: a module that cannot run says so here, not later.
  // It is never closed: its code runs until the process ends.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::string e = dl_error();
    if (e.starts_with(path + ": ")) e.erase(0, path.size() + 2);
    why_not = "модуль " + path + " не загружается: " + e;
    return nullptr;
  }
  auto entry = reinterpret_cast<SdlModuleEntry>(dlsym(handle, kSdlModuleEntry));
  const SdlModule* module = entry ? entry() : nullptr;
  if (!module || module->version != kSdlModuleVersion) {
    why_not = "модуль " + path + " не от этой сборки torva";
    dlclose(handle);
    return nullptr;
  }
  return module;
}

std::unique_ptr<Frontend> open_window_frontend(const WindowOptions& options,
                                               std::unique_ptr<TonePlayer> player, std::string& why_not) {
  const SdlModule* m = own_module(why_not);
  if (!m) return nullptr;
  return std::unique_ptr<Frontend>(m->open_window(options, player.release(), why_not));
}

std::unique_ptr<TonePlayer> open_tone_player(std::string& why_not) {
  const SdlModule* m = own_module(why_not);
  if (!m) return nullptr;
  std::unique_ptr<TonePlayer> player(m->open_tone_player());
  if (!player) why_not = "нет аудиоустройства";
  return player;
}

}  // namespace torva
