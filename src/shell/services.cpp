#include "shell/services.h"

#include "shell/context.h"

namespace torva {

void install_services(Context& cx) {
  (void)cx;
}

}  // namespace torva
