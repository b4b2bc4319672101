// Program files (*.mrt): one program line per CR LF text line, CP866 bytes,
// no header and no end marker.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "core/context.h"

namespace torva {

// File bytes of the store: empty lines are left out, the others lose their
// trailing blanks (a line of blanks becomes an empty text line).
std::string format_program(const ProgramStore& program);

// Fills the store from file bytes: every text line loses its trailing blanks
// and is cut into 75-character pieces (an empty text line is one empty
// program line); the lines after the last piece are empty. False when the
// text needs more than 1000 lines or text memory falls below 4096 bytes
// before a piece; the store is then left empty.
bool parse_program(Context& cx, std::string_view bytes);

// Reads the file at the DOS path into the store (as parse_program), block by
// block: a file far too large is refused without being read to its end. A
// file that cannot be opened or read raises its fault with the store as it
// was before.
bool read_program_file(Context& cx, const std::string& dos_path);

// Writes the store to the DOS path without ever losing the old file: the
// text goes to a new file beside it, is flushed to the disk and only then
// renamed over the old one. On failure the new file is removed, the old one
// stays as it was and the fault of the failure is raised.
void write_program_file(const ProgramStore& program, const std::string& dos_path);

}  // namespace torva
