// DOS path services over the host file system: own path, current
// directory, path splitting with 8.3 checks, free space.
#pragma once
#include <string>

namespace torva {
struct Context;

// Mode 0: own path; modes 1..9: current directory of `drive` (0 = current).
// Returns the status: -1 success, 0..6 refusals.
int path_service(Context& cx, std::string& path, int& drive, int mode);
int split_path(Context& cx, const std::string& path, std::string& directory, std::string& name,
               std::string& extension);
// Non-zero when `text` is a valid directory path (start 3) or file name (start 0).
int check_dos_name(int start, const std::string& text);
// Free bytes of the drive (0 = current), -2 when it does not exist.
double disk_space(Context& cx, int drive);
}  // namespace torva
