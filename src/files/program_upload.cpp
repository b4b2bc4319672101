/*
 * Judges an uploaded program by its name first and its content second, loading the bytes into a
 * throwaway context so that neither the program in use nor the disk is touched.
 */
#include "files/program_upload.h"

#include <memory>

#include "core/context.h"
#include "files/program_file.h"
#include "pc/cp866.h"
#include "pc/machine.h"

namespace torva {
namespace {

constexpr size_t kLongestName = 64;

// The limit counts CP866 bytes, since the name is converted before it is tested.
bool plain_name(const std::string& cp866) {
  if (cp866.empty() || cp866.size() > kLongestName || cp866[0] == '.') return false;
  for (char c : cp866) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

bool ends_in_mrt(const std::string& cp866) {
  return cp866.size() > 4 && cp866_upper(std::string_view(cp866).substr(cp866.size() - 4)) == ".MRT";
}

}  // namespace

UploadVerdict check_program_upload(std::string_view name_utf8, std::string_view bytes) {
  UploadVerdict v;
  // "C:\X\A.MRT" becomes "A.MRT"; a name ending in a separator becomes empty, which plain_name
  // refuses.
  const size_t slash = name_utf8.find_last_of("/\\");
  if (slash != std::string_view::npos) name_utf8.remove_prefix(slash + 1);
  v.name = utf8_to_cp866(name_utf8);
  if (!plain_name(v.name) || !ends_in_mrt(v.name)) {
    v.why = ru("нужен файл программы с именем вида ИМЯ.MRT");
    return v;
  }
  // Off the stack: a context holds the program's whole storage.
  auto pc = std::make_unique<Machine>();
  // Built on the machine, so declared after it and destroyed before it.
  auto scratch = std::make_unique<Context>(*pc);
  if (!parse_program(*scratch, bytes)) {
    v.why = ru("программа не помещается: больше 1000 строк или не хватает памяти текстов");
    return v;
  }
  v.ok = true;
  return v;
}

}  // namespace torva
