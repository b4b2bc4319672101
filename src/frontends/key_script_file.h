// Reading a key script from the host: a file named by --keys, or standard
// input, bounded by bounds::kKeyScriptBytes so that a device or a huge file
// is not read without end.
#pragma once
#include <string>

namespace torva {

// Reads the whole script from `fd` into `text`. False with a message for
// the user (Russian, UTF-8) when it is a directory, cannot be read or is
// longer than bounds::kKeyScriptBytes; `name` is how the message names it.
bool read_key_script(int fd, const std::string& name, std::string& text, std::string& error);

// The same for a host path, opened here.
bool read_key_script_file(const std::string& path, std::string& text, std::string& error);

}  // namespace torva
