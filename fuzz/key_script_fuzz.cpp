// The headless key-script reader over any bytes: it returns keys or refuses
// the script with a message; the keys it returns are ones a PC keyboard can
// give, and since line ends are ignored, the same text without them gives
// the same keys.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/headless_frontend.h"
#include "fuzz_support.h"

using namespace torva;
using torva::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptKey> keys;
  try {
    keys = parse_key_script(input);
  } catch (const std::invalid_argument& e) {
    require(std::string_view(e.what()).size() > 0, "refused without a message", input);
    return 0;
  }
  require(keys.size() <= size, "more keys than bytes", input);
  for (const ScriptKey& k : keys)
    require(k.key.extended() ? k.key.scan != 0 : true, "extended key without a scan code", input);
  std::string joined;
  for (char c : input)
    if (c != '\r' && c != '\n') joined += c;
  std::vector<ScriptKey> again;
  try {
    again = parse_key_script(joined);
  } catch (const std::invalid_argument&) {
    require(false, "refused once its line ends were removed", input);
  }
  require(again.size() == keys.size(), "line ends changed the keys", input);
  for (size_t i = 0; i < keys.size(); ++i)
    require(again[i].key == keys[i].key && again[i].now == keys[i].now, "line ends changed the keys", input);
  return 0;
}
