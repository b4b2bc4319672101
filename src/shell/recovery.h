// No program is lost when torva ends abnormally: an exception nobody
// expected, memory exhausted, or a fatal or ending signal. A changed program
// is first written to a recovery file, never over any existing file, and
// standard error says where.
#pragma once
#include <string>
#include <vector>

namespace torva {

struct Context;

// Installs the signal handlers and remembers the folders to try, in order.
// Called before a frontend installs handlers of its own: those (the
// terminal's, which restore the terminal) then run first and pass on here.
void install_recovery(std::vector<std::string> folders);
// The program of `cx` is watched from now on; nullptr stops watching.
void watch_for_recovery(Context* cx);

// The folders of the program's home (a host folder): its USER folder, the
// home itself, then the working directory and /tmp as last resorts.
std::vector<std::string> recovery_folders(std::string home);

// The watched program was changed (modified flag negative) and is not empty.
bool program_at_risk();

// Writes the watched program to a new recovery file when it is at risk;
// returns the host path written, or nullptr when there was nothing to save
// or no folder took it. Safe inside a signal handler: it allocates
// nothing; its result stays valid until the next call.
const char* write_recovery();

// Says on standard error where the program was saved, or that it could not
// be (path nullptr). Async-signal-safe.
void tell_recovery(const char* path);

}  // namespace torva
