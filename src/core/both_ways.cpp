#include <cstdlib>
#include <cstring>

#include "core/context.h"

namespace torva {

bool both_ways_from_environment() {
  static const bool on = [] {
    const char* v = std::getenv("TORVA_BOTH_WAYS");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}

}  // namespace torva
