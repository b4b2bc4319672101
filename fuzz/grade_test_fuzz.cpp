// The grader's reading of a test over any bytes: NAME.json, NAME.keys and
// NAME.out are split from the input at the first two zero bytes. A test is
// refused with a message or read with options in their ranges, and the
// output comparison of every mode finds a text equal to itself and gives a
// diff exactly when it finds a difference.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "grader/test_case.h"
#include "host/output_compare.h"

using namespace torva;
using torva::fuzz::require;

namespace {

std::string_view take_part(std::string_view& rest) {
  size_t z = rest.find('\0');
  std::string_view part = rest.substr(0, z);
  rest = z == std::string_view::npos ? std::string_view() : rest.substr(z + 1);
  return part;
}

void put(const std::string& name, std::string_view bytes) {
  std::ofstream(fuzz::scratch_dir() + "/" + name, std::ios::binary) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view rest = input;
  const std::string_view options = take_part(rest), keys = take_part(rest), out = rest;
  fuzz::reset_scratch();
  put("T.json", options);
  put("T.keys", keys);
  put("T.out", out);
  grade::TestCase t;
  try {
    t = grade::read_test_case(fuzz::scratch_dir(), "T");
  } catch (const std::invalid_argument& e) {
    require(std::string_view(e.what()).size() > 0, "refused without a message", input);
    return 0;
  }
  require(t.time_limit > 0 && t.time_limit <= 3600, "time limit out of range", input);
  require(t.compare.tolerance >= 0, "negative tolerance", input);
  require(t.expected == out && t.keys == keys, "files not read as they are", input);
  for (CompareMode m : {CompareMode::exact, CompareMode::trim, CompareMode::numbers}) {
    CompareOptions o{m, t.compare.tolerance};
    require(compare_output(out, out, o).same, "a text differs from itself", input);
    Comparison c = compare_output(keys, out, o);
    require(c.same == c.diff.empty(), "a diff without a difference, or none with one", input);
  }
  return 0;
}
