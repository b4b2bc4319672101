/*
 * Compacts a group's block in place: each array after the first moves down to its new offset, then
 * the common size drops and the tail is cut off. Sizes are clamped, so a group never grows.
 */
#include "numerics/group_resize.h"

#include <algorithm>
#include <cstddef>

#include "lang/storage.h"

namespace torva {

void shrink_1d_length(ArrayGroup1D& g, int n) {
  n = std::clamp(n, 0, g.length);
  // With two arrays shrinking from 5 to 3, elements 5 to 7 move to 3 to 5.
  if (n == g.length) return;
  // Rows only move towards the front, so copying forward is safe.
  for (int m = 1; m < g.members; ++m)
    std::copy_n(g.block.begin() + ptrdiff_t(size_t(m) * size_t(g.length)), n,
                g.block.begin() + ptrdiff_t(size_t(m) * size_t(n)));
  g.length = n;
  g.block.resize(size_t(g.members) * size_t(n));
}

void shrink_2d_rows(ArrayGroup2D& g, int n) {
  n = std::clamp(n, 0, g.rows);
  if (n == g.rows) return;
  const size_t keep = size_t(n) * size_t(g.cols);
  for (int m = 1; m < g.members; ++m)
    std::copy_n(g.block.begin() + ptrdiff_t(size_t(m) * size_t(g.rows) * size_t(g.cols)), keep,
                g.block.begin() + ptrdiff_t(size_t(m) * keep));
  g.rows = n;
  g.block.resize(size_t(g.members) * keep);
}

}  // namespace torva
