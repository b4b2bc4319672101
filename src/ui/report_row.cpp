/*
 * Puts the text into the cells one by one and keeps the cursor on that row, in the last column
 * when the text fills it.
 */
#include "ui/report_row.h"

#include "pc/console.h"

namespace torva {

void write_report_row(Console& t, int row, std::string_view text) {
  const uint8_t attr = t.attribute();
  int col = 1;
  for (unsigned char ch : text) {
    if (col > t.width()) break;
    t.put_cell(row, col++, ch, attr);
  }
  t.locate(row, col > t.width() ? t.width() : col);
}

}  // namespace torva
