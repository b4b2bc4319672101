// Shrinking the common size of an array group after a command filled fewer
// rows than were declared. The groups are one block each, addressed with
// the common size, so the block is laid out anew: every array keeps its
// elements at their indices.
#pragma once

namespace torva {
struct ArrayGroup1D;
struct ArrayGroup2D;

// L1 := n (0 <= n <= L1).
void shrink_1d_length(ArrayGroup1D& g, int n);
// R2 := n (0 <= n <= R2); C2 stays.
void shrink_2d_rows(ArrayGroup2D& g, int n);
}  // namespace torva
