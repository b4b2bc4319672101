// The expression evaluator, the simple expression form, array elements and
// the index parser over any text. Input: one byte of settings (division
// mode, angle mode, fill indexes, start column), then the text. Each must
// end with one of its documented error numbers or an overflow or division
// fault, with the error column on or just past the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/context.h"
#include "fuzz_support.h"
#include "lang/expression.h"
#include "lang/simple_expression.h"
#include "lang/storage.h"
#include "pc/fault.h"
#include "pc/machine.h"

using namespace torva;
using torva::fuzz::require;

namespace {

bool expression_error(int n) {
  switch (n) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 14:
    case 15:
    case 28: return true;
    default: return false;
  }
}
bool simple_error(int n) { return n == 0 || n == 3 || n == 9 || n == 11; }
bool arithmetic_fault(const Fault& f) {
  return f.code == fault::kOverflow || f.code == fault::kDivisionByZero;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size < 2 || size > 512) return -1;
  const uint8_t modes = data[0], fills = data[1];
  const std::string text(input.substr(2));
  const int len = int(text.size());

  Machine pc;
  Context cx(pc);
  fuzz::prepare(cx);
  cx.sh.division_mode = int(modes % 3) - 1;
  cx.sh.angle_mode = float((modes / 3) % 3);
  cx.sh.fill_index = float(fills & 3);
  cx.sh.fill_row = float((fills >> 2) & 3);
  cx.sh.fill_col = float((fills >> 4) & 3);
  const int start = (fills >> 6) == 3 ? len + 1 : int(fills >> 6) - 1;  // -1, 0, 1 or past the end

  try {
    cx.sh.error_number = 0;
    evaluate_expression(cx, text, start);
    require(expression_error(cx.sh.error_number), "evaluator: undocumented error number", input);
    require(cx.sh.error_column >= 1 && cx.sh.error_column <= len + 4, "evaluator: error column", input);
  } catch (const Fault& f) {
    require(arithmetic_fault(f), "evaluator: unexpected fault", input);
  }

  try {
    cx.sh.error_number = 0;
    cx.sh.error_column = 0;
    evaluate_simple(cx, text);
    require(simple_error(cx.sh.error_number), "simple: undocumented error number", input);
    require(cx.sh.error_column >= 1 && cx.sh.error_column <= len + 1, "simple: error column", input);
  } catch (const Fault& f) {
    require(arithmetic_fault(f), "simple: unexpected fault", input);
  }

  for (int letter : {1, 3, 4}) {  // a 1-D array, the 2-D one, and none
    try {
      cx.sh.error_number = 0;
      cx.sh.error_column = 2;
      read_array_element(cx, letter, text);
      require(expression_error(cx.sh.error_number), "element: undocumented error number", input);
    } catch (const Fault& f) {
      require(arithmetic_fault(f), "element: unexpected fault", input);
    }
  }

  try {
    cx.sh.line = text;
    cx.sh.error_number = 0;
    cx.sh.error_column = start < 1 ? 1 : start;
    IndexResult r = parse_index(cx, cx.sh.line, size_t(start < 0 ? 0 : start));
    if (cx.sh.error_number == 0) require(r.after <= text.size() + 1, "index: end past the line", input);
  } catch (const Fault& f) {
    require(arithmetic_fault(f), "index: unexpected fault", input);
  }
  return 0;
}
