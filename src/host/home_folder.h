// Where torva's home is: the folder it writes into (the USER folder with
// the programs, the band files, the recovery file) and the help file it
// reads. Beside the binary when that folder holds the help file and can be
// written (the build folder, a copy unpacked in one folder); otherwise a
// per-user folder, with the help file and the sample read from the
// install. A home chosen on purpose (--home=, TORVA_HOME) wins.
#pragma once
#include <string>

namespace torva {

struct HomeRequest {
  std::string exe_folder;     // host folder of the binary
  std::string given;          // --home=, else TORVA_HOME; "" = none
  std::string xdg_data_home;  // $XDG_DATA_HOME as set ("" = unset)
  std::string user_home;      // $HOME, else the password entry's folder
  std::string working_dir;    // a relative given home is taken from here
};

struct Home {
  std::string folder;     // host folder torva writes into (absolute)
  std::string help_file;  // host path of the help file read
  std::string data;       // host folder the help file and the sample come from
  bool per_user = false;  // folder is $XDG_DATA_HOME/torva or ~/.local/share/torva
  std::string error;      // a given home that cannot be one: torva does not start
  std::string warning;    // something went wrong on the way, worth one line
};

// The request from the process: its own folder, the environment, the
// working directory; `option` is the --home= value ("" = none).
HomeRequest home_request(const std::string& option);

// Decides the home and prepares it: a per-user or given home is created
// when missing (folders made for it 0700) and its USER folder, when it has
// none yet, is made and seeded with the programs of the install's USER
// folder. Nothing in the install is written.
Home settle_home(const HomeRequest& request);

// The program's own path as it shows it: the home's DOS form followed by
// TORVA.EXE (the binary's own folder when the home is unknown).
std::string home_exe_dos_path(const Home& home);
// DOS path of the help file when it lies outside the home (in the
// install); "" when the home holds it or there is none.
std::string outside_help_dos_path(const Home& home);

}  // namespace torva
