// The two memory figures, measured as what the held data leaves of two
// fixed pools. Work storage of a command lives only while the command runs,
// so it is not counted here.
#include "lang/memory.h"

#include "core/context.h"

namespace torva {

namespace {
long text_bytes(const Context& cx) {
  long n = cx.sh.program.bytes();
  for (const std::string& s : cx.mem.str) n += long(s.size());
  n += long(cx.mem.text_capacity) * Storage::kTextWidth;
  return n;
}
}  // namespace

long text_memory(const Context& cx) {
  long free = kTextPoolBytes - text_bytes(cx);
  return free > 0 ? free : 0;
}

long free_memory(const Context& cx) {
  long arrays = long(cx.mem.a1.block.size() + cx.mem.a2.block.size()) * long(sizeof(float));
  long free = kFarPoolBytes - arrays - text_bytes(cx);
  return free > 0 ? free : 0;
}

float initial_memory_budget(const Context& cx) { return float(double(free_memory(cx) - 100000) / 4); }

}  // namespace torva
