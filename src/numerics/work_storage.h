// Work storage of the numeric commands: held for one command only, and
// granted only while the storage pool keeps a reserve beside it.
#pragma once

namespace torva {
struct Context;

// True when `bytes` and the 65000-byte reserve fit in the memory still free;
// otherwise error 21 at column 1 and false.
bool work_storage_fits(Context& cx, double bytes);
}  // namespace torva
