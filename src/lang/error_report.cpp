// Interpreter errors travel by state inside a line: the finder sets the
// number and column, and report_error turns them into the stop message and
// the LineError that ends the line.
#include "lang/error_report.h"

#include "core/context.h"

namespace torva {

LineError line_error(const Context& cx) {
  return LineError{cx.sh.error_number, cx.sh.error_column, cx.sh.stop_message};
}

void report_error(Context& cx) {
  Shared& sh = cx.sh;
  sh.stop_message = error_text(sh.error_number);
  if (sh.stop_message.empty() || sh.command_mode) return;
  throw line_error(cx);
}

// The error is kept only in the shared state, so a caller that gets control back must abandon its
// own work, as the line executor does by returning at once.
void raise_error(Context& cx, int number, int column) {
  cx.sh.error_number = number;
  cx.sh.error_column = column;
  report_error(cx);
}

}  // namespace torva
