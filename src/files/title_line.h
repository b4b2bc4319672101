// The editor's title row for the program file in use.
#pragma once
#include <string>

namespace torva {

// "Редактируется файл `NAME`" in CP866. A name too long for the 80-column
// row keeps its tail behind "...": the editor refuses a longer title, and
// host paths are often longer than DOS ones.
std::string title_for(const std::string& file_name);

}  // namespace torva
