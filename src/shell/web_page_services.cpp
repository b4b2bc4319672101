#include "shell/web_page_services.h"

#include <emscripten.h>

#include <string>

#include "core/context.h"
#include "files/program_file.h"
#include "files/program_upload.h"
#include "host/host_files.h"
#include "host/web_home.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "shell/recovery.h"

namespace torva {
namespace {

Context* session = nullptr;
std::string answer;  // what the last call returns; lives until the next

}  // namespace

void install_web_page_services(Context& cx) {
  session = &cx;
  adopt_host_umask();
}

}  // namespace torva

using namespace torva;

extern "C" {

EMSCRIPTEN_KEEPALIVE int torva_web_unsaved() { return session && program_at_risk() ? 1 : 0; }

// Stores an uploaded program in the USER folder; "" when done, else why not (UTF-8).
EMSCRIPTEN_KEEPALIVE const char* torva_web_upload(const char* name_utf8, const char* bytes, int size) {
  answer.clear();
  if (!session) return answer.c_str();
  const UploadVerdict v = check_program_upload(name_utf8, std::string_view(bytes, size_t(size)));
  if (!v.ok) {
    answer = cp866_to_utf8(v.why);
    return answer.c_str();
  }
  try {
    write_host_file(host_path(session->sh.program_dir + "USER\\" + v.name), bytes, size_t(size));
  } catch (const Fault& f) {
    answer = "файл не записан: ошибка " + std::to_string(f.code);
  }
  return answer.c_str();
}

// The program in memory as its file would hold it.
EMSCRIPTEN_KEEPALIVE const char* torva_web_program(int* size) {
  answer = session ? format_program(session->sh.program, session->sh.file_form) : std::string();
  *size = int(answer.size());
  return answer.data();
}

// The name to download it under (UTF-8).
EMSCRIPTEN_KEEPALIVE const char* torva_web_program_name() {
  std::string name = session ? session->sh.current_file : std::string();
  const size_t sep = name.find_last_of("\\/:");
  if (sep != std::string::npos) name.erase(0, sep + 1);
  answer = name.empty() ? std::string("PROGRAM.MRT") : cp866_to_utf8(name);
  return answer.c_str();
}
}
