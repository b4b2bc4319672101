// DOS file-name masks in the 8.3 sense, over CP866 names.
//
// Mask and name are each split at their last dot into a base and an
// extension, and the two parts are matched separately, letters without
// regard to case:
//  - "?" stands for one character, or for nothing at the end of a part (as
//    DOS pads a part with blanks that "?" accepts): "A?.TXT" finds A.TXT;
//  - "*" stands for any run of characters within its part, however long, so
//    long host names are found too ("*.MRT" finds averylongname.mrt), and
//    what follows it in the part still has to match ("*1.TXT" ends in 1);
//  - a mask without a dot has an empty extension and so finds only names
//    without one ("PROG" is not prog.mrt, "*" is the same as "*."), while
//    "*.*" finds every name, with or without a dot;
//  - "?" never stretches a part beyond its mask: "????????.*" finds base
//    names of at most eight characters.
#pragma once
#include <string_view>

namespace torva {

bool dos_wildcard_match(std::string_view mask, std::string_view name);

// True when the text holds "*" or "?".
bool has_wildcards(std::string_view text);

}  // namespace torva
