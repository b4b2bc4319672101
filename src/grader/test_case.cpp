/*
 * Loads a test from its folder and validates it on the way. read_test_case gets the file texts
 * through read_file, tries the keys as a script and lets apply_test_options replace the defaults
 * already in the TestCase, while test_names finds which names there are to load. Problems surface
 * as std::invalid_argument, and read_test_case puts the path of the keys or options file before
 * the messages of the parsers.
 */
#include "grader/test_case.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "frontends/headless_frontend.h"

namespace torva::grade {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Test files are small; anything larger is a mistake, not a test.
constexpr std::uintmax_t kMaxTestFileBytes = 16 << 20;

std::string read_file(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) throw std::invalid_argument(p.string() + ": нет такого файла");
  // On failure file_size returns the largest uintmax_t, so a file whose size cannot be had is
  // turned away here too.
  if (fs::file_size(p, ec) > kMaxTestFileBytes)
    throw std::invalid_argument(p.string() + ": слишком большой файл");
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  // A failed open shows in the state of `in`. An empty file sets failbit on `s` alone, so it still
  // reads as an empty string.
  if (!in && !in.eof()) throw std::invalid_argument(p.string() + ": не читается");
  return s.str();
}

double number_field(const json& j, const char* name) {
  const json& v = j.at(name);
  if (!v.is_number()) throw std::invalid_argument(std::string("\"") + name + "\" должно быть числом");
  double d = v.get<double>();
  // The range checks of the callers are false for NaN and would let it through, so they rely on
  // this test.
  if (!std::isfinite(d)) throw std::invalid_argument(std::string("\"") + name + "\" должно быть конечным");
  return d;
}

}  // namespace

void apply_test_options(std::string_view text, TestCase& t) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) throw std::invalid_argument("не JSON");
  if (!j.is_object()) throw std::invalid_argument("нужен объект JSON");
  // Options are applied as they are met, so `t` may already be partly changed when a later one
  // throws.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "time_limit") {
      double s = number_field(j, "time_limit");
      if (s <= 0 || s > 3600) throw std::invalid_argument("\"time_limit\": от 0 до 3600 секунд");
      t.time_limit = s;
    } else if (key == "compare") {
      if (!it->is_string()) throw std::invalid_argument("\"compare\" должно быть строкой");
      std::optional<CompareMode> m = compare_mode_named(it->get<std::string>());
      if (!m) throw std::invalid_argument("\"compare\": нужен exact, trim или numbers");
      t.compare.mode = *m;
    } else if (key == "tolerance") {
      double d = number_field(j, "tolerance");
      if (d < 0) throw std::invalid_argument("\"tolerance\" не может быть меньше 0");
      t.compare.tolerance = d;
    } else {
      throw std::invalid_argument("неизвестный параметр \"" + key + "\"");
    }
  }
}

void check_key_script(std::string_view keys) { (void)parse_key_script(keys); }

TestCase read_test_case(const std::string& folder, const std::string& name) {
  TestCase t;
  t.name = name;
  // The suffixes are appended to the name, not swapped in for an extension, so the test "a.b"
  // reads "a.b.keys". This matches test_names, where the stem of "a.b.keys" is "a.b".
  const fs::path base = fs::path(folder) / name;
  t.keys = read_file(base.string() + ".keys");
  t.expected = read_file(base.string() + ".out");
  try {
    check_key_script(t.keys);
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument(base.string() + ".keys: " + e.what());
  }
  const fs::path options = base.string() + ".json";
  std::error_code ec;
  if (fs::exists(options, ec)) {
    try {
      apply_test_options(read_file(options), t);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument(options.string() + ": " + e.what());
    }
  }
  return t;
}

std::vector<std::string> test_names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const fs::path& p = e.path();
    if (p.extension() != ".keys") continue;
    fs::path out = p;
    out.replace_extension(".out");
    if (fs::is_regular_file(out, ec)) names.push_back(p.stem().string());
  }
  if (ec) throw std::invalid_argument(folder + ": папка не читается");
  // Directory iteration has no set order; sorting keeps the order of tests the same from run to
  // run.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace torva::grade
