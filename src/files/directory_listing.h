// The files matching a DOS path pattern (folder and wildcard mask), one
// fixed-layout line each.
#pragma once
#include <string>
#include <vector>

namespace torva {
struct Context;

// entries[1..count] are written (entries is resized to at least max + 1
// once the maximum, flags and pattern passed their checks);
// `count` is the maximum on entry and the number written on return.
// Returns the status: -1, -2 success; 0..9 failures (count 0).
// Format 2 gives "│name│APMSHR│", every other format the bare name; a name
// is padded to 12 characters, a longer host name is kept whole. A pattern
// without wildcards lists the one file an open of it finds (the exact host
// name first, when several differ only in case). A name written in small
// letters (capitals for a directory) would lead to another host name when
// names differing only in case stand side by side: it is then written as
// the host has it, so that each host name is listed once and leads to
// itself.
int list_directory(Context& cx, std::vector<std::string>& entries, int& count, int format, int flags,
                   const std::string& pattern);

// Attribute bits of a listed entry, as DOS numbers them.
namespace dos_attr {
constexpr int kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08, kDirectory = 0x10,
              kArchive = 0x20;
}

// The six letters A P M S H R, "." where the bit is clear.
std::string attribute_letters(int attributes);
// Entry line of a name (CP866) in the given format: files in small letters,
// directories in capitals.
// `as_is` keeps the name's own case.
std::string directory_entry_line(const std::string& cp866_name, int attributes, int format,
                                 bool as_is = false);
// Name of an entry line, trailing blanks removed; works for long names too,
// where positions 2 to 13 would cut the name.
std::string entry_name(const std::string& line, int format);
// The six attribute letters of a format-2 line: the ones before its last "│"
// (positions 15 to 20 unless the name is longer than 12 characters).
std::string entry_attributes(const std::string& line);
// Listing status of a host error met on the directory.
int listing_status_for_errno(int err);
}  // namespace torva
