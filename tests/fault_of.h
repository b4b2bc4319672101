// The code of the fault an action raises, 0 when it raises none.
#pragma once
#include <functional>

#include "pc/fault.h"

namespace torva::test {

inline int fault_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const Fault& e) {
    return e.code;
  }
  return 0;
}

}  // namespace torva::test
