// A program file handed in from outside the system (the web page's upload
// button): a plain file name of a program and bytes that load as one, checked
// before anything is written.
#pragma once
#include <string>
#include <string_view>

namespace torva {

struct UploadVerdict {
  bool ok = false;
  std::string name;  // CP866, as the file will be named (no folder)
  std::string why;   // CP866, when refused
};

// The name (UTF-8, as the browser gives it; a folder part is dropped) must
// end in .MRT and be a plain name: no wildcard, separator, drive or control
// character. The bytes (CP866 or UTF-8) must load as a program: at most 1000
// lines within text memory.
UploadVerdict check_program_upload(std::string_view name_utf8, std::string_view bytes);

}  // namespace torva
