// Arrays and variables for driving the numeric commands directly: the
// groups are declared by the program's own `size` command, then filled.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "command_fixture.h"

namespace torva::test {

inline int letter(char c) { return c - 'A' + 1; }

struct NumericBench : CommandBench {
  using CommandBench::CommandBench;

  // "size [n] X,Y" or "size [r,c] A"; the declaration must succeed.
  void declare(const std::string& size_line) {
    run(size_line);
    EXPECT_FALSE(failed()) << size_line;
  }
  float& var(char c) { return cx.mem.var[size_t(letter(c))]; }
  float& at(char c, int i) { return cx.mem.a1.at(cx.mem.a1.slot[size_t(letter(c))], i); }
  float& at(char c, int r, int col) { return cx.mem.a2.at(cx.mem.a2.slot[size_t(letter(c))], r, col); }
  void fill(char c, std::initializer_list<float> values) {
    int i = 1;
    for (float v : values) at(c, i++) = v;
  }
  // Rows of a 2-D array from its top-left corner.
  void fill(char c, std::initializer_list<std::initializer_list<float>> rows) {
    int r = 1;
    for (auto row : rows) {
      int col = 1;
      for (float v : row) at(c, r, col++) = v;
      ++r;
    }
  }
  std::vector<float> elements(char c) {
    std::vector<float> v;
    for (int i = 1; i <= cx.mem.a1.length; ++i) v.push_back(at(c, i));
    return v;
  }
  std::vector<float> elements2(char c) {
    std::vector<float> v;
    for (int r = 1; r <= cx.mem.a2.rows; ++r)
      for (int col = 1; col <= cx.mem.a2.cols; ++col) v.push_back(at(c, r, col));
    return v;
  }
};

}  // namespace torva::test
