// A scratch folder that is the working directory while a test runs, so file
// commands can name their files without a path.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace torva::test {

struct ScratchDir {
  ScratchDir() {
    char tmpl[] = "/tmp/torva_files_XXXXXX";
    if (mkdtemp(tmpl)) root = tmpl;
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(root);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old_cwd);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(root + "/" + name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(root + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(root + "/" + name); }

  std::string root;
  std::filesystem::path old_cwd;
};

}  // namespace torva::test
