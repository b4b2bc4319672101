// The storage of a running program: 26 numeric variables, $0..$9, the text
// table and the two array groups. The language's routines on it are in
// lang/storage.h.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace torva {

struct ArrayGroup1D {
  int length = 0;              // L1, common length
  int members = 0;             // K1
  std::array<int, 27> slot{};  // letter 1..26 -> member 1..K1, 0 = none
  std::vector<float> block;    // K1 rows of L1 elements
  float& at(int member, int i) { return block[size_t(member - 1) * length + (i - 1)]; }
};

struct ArrayGroup2D {
  int rows = 0, cols = 0;  // R2, C2
  int members = 0;         // K2
  std::array<int, 27> slot{};
  std::vector<float> block;  // K2 planes of R2 x C2
  float& at(int member, int r, int c) {
    return block[(size_t(member - 1) * rows + (r - 1)) * cols + (c - 1)];
  }
};

struct Storage {
  static constexpr int kTextWidth = 75;
  std::array<float, 27> var{};          // A..Z at 1..26
  std::array<std::string, 10> str;      // $0..$9
  std::vector<std::string> text_table;  // lines 1..capacity at index 0..capacity-1, 75 chars each
  int text_capacity = 0;
  int text_count = 0;
  ArrayGroup1D a1;
  ArrayGroup2D a2;

  float& num(int letter) { return var[letter]; }
};

}  // namespace torva
