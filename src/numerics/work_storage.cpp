/*
 * Grants a command's work storage only if the request plus a fixed reserve fits; a refusal raises
 * the error.
 */
#include "numerics/work_storage.h"

#include "lang/error_report.h"
#include "lang/memory.h"

namespace torva {

namespace {
constexpr double kWorkReserve = 65000;
}

bool work_storage_fits(Context& cx, double bytes) {
  if (bytes + kWorkReserve > double(free_memory(cx))) {
    raise_error(cx, err::out_of_memory, 1);
    return false;
  }
  return true;
}

}  // namespace torva
