// The elimination routine behind lira, shared with the least-squares fits.
#pragma once
#include <cstddef>
#include <vector>

namespace torva {

// An augmented matrix of m + 1 rows (0..m) and m + 2 columns (0..m + 1), the
// last column the right-hand side.
struct AugmentedSystem {
  explicit AugmentedSystem(int order) : m(order), cells(size_t(order + 1) * size_t(order + 2), 0.0) {}
  double& at(int row, int col) { return cells[size_t(row) * size_t(m + 2) + size_t(col)]; }
  int m;
  std::vector<double> cells;
};

constexpr int kSolved = 0, kSingular = 20;

// Gaussian elimination with the first non-zero entry as the pivot, pivot
// rows normalised, and back substitution through single-precision unknowns
// x(0..m). Overwrites the matrix. kSingular when a column has no pivot.
int solve_augmented_system(AugmentedSystem& s, std::vector<float>& x);
}  // namespace torva
