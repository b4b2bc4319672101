// A confined run (--confine, what a grader asks for): the program's files
// stay within one host folder and host commands may be refused. Every DOS
// path reaches the host through host_path, which asks here.
#pragma once
#include <string>

namespace torva {

// Keeps every path within `folder` (made absolute, links resolved).
void confine_files_to(const std::string& folder);
// The folder, or "" when files are not confined.
const std::string& confinement_folder();
// Throws fault 70 (permission denied) when `host` leads outside the folder,
// through "..", an absolute name or a link, and notes the refusal.
void check_confined(const std::string& host);

void refuse_host_commands();
// Throws fault 70 and notes the refusal when host commands are refused.
void check_host_command_allowed(const std::string& command);

// What was refused first: "" none, "file" or "host-command", and the name.
struct Refusal {
  std::string kind;
  std::string what;  // the host path or the command line (UTF-8)
};
const Refusal& first_refusal();

}  // namespace torva
