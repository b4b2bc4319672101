/*
 * Holds the process-wide limits of a confined run and the first refusal made under them. Paths are
 * checked only once confine_files_to has set a folder, commands only after refuse_host_commands; a
 * failed check notes what was refused and then raises the fault.
 */
#include "host/confinement.h"

#include <filesystem>
#include <system_error>

#include "pc/fault.h"

namespace torva {
namespace {

std::string g_folder;
bool g_no_commands = false;
Refusal g_refusal;

void note(const char* kind, const std::string& what) {
  if (g_refusal.kind.empty()) g_refusal = Refusal{kind, what};
}

}  // namespace

void confine_files_to(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
  g_folder = ec ? folder : p.string();
  while (g_folder.size() > 1 && g_folder.back() == '/') g_folder.pop_back();
}

const std::string& confinement_folder() { return g_folder; }

void check_confined(const std::string& host) {
  if (g_folder.empty()) return;
  // Links of the part that exists are resolved, "." and ".." taken away.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(host, ec), ec);
  const std::string s = p.string();
  // The character after the prefix must be a slash: with the folder /work/a, the path /work/ab
  // shares the prefix but lies outside. The root already ends in a slash, hence its own case.
  const bool inside =
      !ec && (s == g_folder || (s.size() > g_folder.size() && s.compare(0, g_folder.size(), g_folder) == 0 &&
                                (g_folder == "/" || s[g_folder.size()] == '/')));
  if (inside) return;
  note("file", ec ? host : s);
  raise_fault(fault::kPermissionDenied);
}

void refuse_host_commands() { g_no_commands = true; }

void check_host_command_allowed(const std::string& command) {
  if (!g_no_commands) return;
  note("host-command", command);
  raise_fault(fault::kPermissionDenied);
}

const Refusal& first_refusal() { return g_refusal; }

}  // namespace torva
