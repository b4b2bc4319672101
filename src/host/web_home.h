// The web build's home: under Node the folder of torva.js (its help file and
// USER folder lie beside it, as beside the native binary); in the page the
// folder the page's files are put in.
#pragma once
#include <string>

namespace torva {
std::string web_own_folder();
// Takes the host's file-creation mask (Node's process; in the page the usual
// 022): the module's own starts out masking every permission, so that files
// it made could not be read back.
void adopt_host_umask();
// Whether standard input is a terminal: the module's own answer is always
// yes, Node knows the real one.
bool web_stdin_is_terminal();
}  // namespace torva
