// DOS paths on the host: drive C: is the host's "/", its current directory
// the process's working directory. DOS names are CP866 and matched without
// regard to case; host names are UTF-8.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace torva {

// Host path of a DOS path. "\" and "/" both separate; "C:" is optional.
// Each existing component is found without regard to case (the exact name
// wins, then the first in byte order); a missing last component keeps its
// name as written, so that it can be created. The part of a path that
// names the working directory or a remembered folder is that folder. Faults: another drive letter
// or a missing directory on the way 76 (path not found, as DOS reports an
// invalid drive on open), an empty path 64.
// A relative path while the working directory has been removed is 76 too.
std::string host_path(std::string_view dos_path);

// A folder whose DOS form must lead back to it, whatever its neighbours are
// called: besides the working directory, which always does, the home.
void remember_host_folder(const std::string& host_folder);

// True when the working directory no longer exists (removed while torva
// ran in it): relative names then lead nowhere.
bool working_directory_gone();

// CP866 spelling of one host name, or nothing when it has none that converts
// back to the same host name (no DOS path can reach such a name).
std::optional<std::string> dos_name_of_host(const std::string& host_name);

// DOS form of a host path: "C:\" and the components in capitals, CP866.
// A relative path is taken from the working directory.
std::string dos_path_of_host(std::string_view host_path);

// The host folder of the running executable; "" when it cannot be told.
std::string own_folder();
// The program's own path as DOS gave it: its folder followed by TORVA.EXE.
std::string own_dos_path();

// Fault code of a host error number.
int fault_for_errno(int err);
// Throws the Fault for the current errno.
[[noreturn]] void raise_errno_fault();

// Whole file as bytes, for a file that must be an ordinary one of at most
// `limit` bytes; throws the fault of a failed open or read. The open never
// waits; a directory, a device or a pipe is fault 75, a larger file 57 (as
// a damaged one), so that nothing endless is read.
std::string read_whole_file(std::string_view dos_path, size_t limit);
// Writes a whole host file, replacing it; throws the fault of a failed
// create or write (a short write is a full disk).
void write_host_file(const std::string& host_path, const void* data, size_t size);
// True when the name leads to something that is not a directory.
bool file_exists(std::string_view dos_path);
// Deletes one file; throws its fault (53 when it is not there).
void delete_file(std::string_view dos_path);
// Deletes the plain files of a directory whose names match a pattern with
// "*" and "?" (as C:\TOOLS\TORVA*.tmp); returns how many went. No match is
// not a fault; a file that cannot go is, after the others were tried.
int delete_matching(std::string_view dos_pattern);

// DOS name pattern: "*" any run, "?" one character, letters without regard
// to case; "NAME.*" also matches a name without extension, as "*.*" does.
bool dos_name_matches(std::string_view pattern, std::string_view cp866_name);

}  // namespace torva
