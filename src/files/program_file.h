// Program files (*.mrt): one program line per CR LF text line, CP866 bytes,
// no header and no end marker. A file written as UTF-8 on Linux is read as
// such and saved back in the form it came in.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "core/context.h"

namespace torva {

// File bytes of the store: every line up to the last one with text, each
// without its trailing blanks (an empty line or a line of blanks is an
// empty text line), so that every line reads back at its number. In UTF-8
// form the text is UTF-8 after the mark the file had, its lines ending as
// they did.
std::string format_program(const ProgramStore& program, const ProgramFileForm& form = {});

// Fills the store from file bytes: every text line loses its trailing blanks
// and is cut into 75-character pieces (an empty text line is one empty
// program line); the lines after the last piece are empty. 1Ah ends the
// text only where nothing but 1Ah bytes and line ends follow it. Valid UTF-8
// with characters of several bytes, each with a CP866 spelling, is read as
// UTF-8; the form found goes to cx.sh.file_form. False when the text needs
// more than 1000 lines or text memory would fall below 4096 bytes before a
// piece: the store and the form are then left as they were, since the text
// is gathered apart and takes the store's place only when all of it fitted.
bool parse_program(Context& cx, std::string_view bytes);

// Reads the file at the DOS path into the store (as parse_program), block by
// block: a file far too large is refused without being read to its end. A
// file that cannot be opened or read raises its fault with the store as it
// was before; so does a pipe or device that has not given its whole text
// within two seconds (the device timeout, 24), as one a writer holds open
// without writing.
bool read_program_file(Context& cx, const std::string& dos_path);

// Writes the store to the DOS path in the given form without ever losing
// the old file: the text goes to a new file beside it, is flushed to the
// disk and only then renamed over the old one. A file with several names
// (hard links) keeps them all: it is rewritten in place once a copy of its
// old text is safe on the disk, and a failed write puts the old text back.
// On failure nothing new stays behind, the old text is where it was and the
// fault of the failure is raised.
void write_program_file(const ProgramStore& program, const std::string& dos_path,
                        const ProgramFileForm& form = {});

}  // namespace torva
