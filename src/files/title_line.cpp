/*
 * Builds the title row, cutting a long name from the left.
 */
#include "files/title_line.h"

#include "pc/cp866.h"

namespace torva {

std::string title_for(const std::string& file_name) {
  constexpr size_t kWidth = 80;
  const std::string head = ru("Редактируется файл `");
  const size_t room = kWidth - head.size() - 1;  // the closing accent
  std::string name = file_name;
  // The head takes 20 bytes, so room is 59: a 60-byte name loses its first 4 for the dots.
  if (name.size() > room) name.replace(0, name.size() - (room - 3), "...");
  return head + name + "`";
}

}  // namespace torva
