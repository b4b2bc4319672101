// The arrays the line tests run against: A and B of one dimension (`length`
// elements each, all `value`), and C of 3 by 3, all 2.
#pragma once
#include "core/language_storage.h"

namespace torva {

inline void give_sample_arrays(Storage& mem, int length, float value) {
  ArrayGroup1D& a = mem.a1;
  a.length = length;
  a.members = 2;
  a.slot[1] = 1;
  a.slot[2] = 2;
  a.block.assign(size_t(2 * length), value);
  ArrayGroup2D& c = mem.a2;
  c.rows = c.cols = 3;
  c.members = 1;
  c.slot[3] = 1;
  c.block.assign(9, 2.0f);
}

}  // namespace torva
