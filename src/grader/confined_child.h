// One run of a child torva, confined: its own process group, limits on
// memory, processor time and file size, and, where the kernel has Landlock,
// no file outside its folder (and the system's read-only ones) reachable
// at all, whatever the program or a host command it starts does.
#pragma once
#include <string>
#include <vector>

namespace torva::grade {

struct ChildLimits {
  double wall_seconds = 5;  // killed (with its group) after this
  double cpu_seconds = 6;   // RLIMIT_CPU
  long memory_mb = 512;     // RLIMIT_AS; 0 = none (sanitizer builds reserve far more)
  long file_mb = 64;        // RLIMIT_FSIZE
};

struct ChildOutcome {
  bool started = false;  // false: fork or exec failed (`error` says why)
  bool timed_out = false;
  int exit_status = -1;  // when it exited
  int signal = 0;        // when a signal ended it
  double seconds = 0;
  std::string error;
};

// Whether the kernel confines files (Landlock); the ABI version or 0.
int landlock_abi();

// Runs `argv` (argv[0] the program's path) with `work` as its working
// directory, standard input and output /dev/null and standard error into
// `stderr_file`. Read access: the system's folders, `read_only` (files);
// all access: `writable` (a folder holding `work`).
ChildOutcome run_confined(const std::vector<std::string>& argv, const std::string& work,
                          const std::string& writable, const std::vector<std::string>& read_only,
                          const std::string& stderr_file, const ChildLimits& limits);

}  // namespace torva::grade
