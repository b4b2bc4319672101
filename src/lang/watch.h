// Fills the watch panel while it is on: the line about to run, and after it
// the variables whose values it changed (A..Z and $0..$9).
#pragma once
#include <array>
#include <string>

namespace torva {
struct Context;

class VariableWatch {
 public:
  void before_line(Context& cx, int n);
  void after_line(Context& cx);

 private:
  void take(const Context& cx);
  std::array<float, 27> var_{};
  std::array<std::string, 10> str_;
  bool taken_ = false;
};

}  // namespace torva
