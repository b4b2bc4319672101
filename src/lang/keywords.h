// The keyword string: 85 command words of four letters in slot order, and
// the lookup of a line's command word.
#pragma once
#include <cstddef>
#include <string_view>

namespace torva {

constexpr int kCommandSlots = 85;

// Columns 1 to 4 of a command line hold its word, column 5 is a separator
// never examined, and its operands begin at column 6.
inline constexpr size_t kFirstOperand = 6;

// Slot order matters: the editor inserts the entry whose slot equals the
// scan code of Alt+letter, so fillers repeat earlier keywords.
inline constexpr char kKeywords[341] =
    "stopradigrdsordnoruptextmemcgrafclscmemcmemcmemccurrcurrcurr"
    "slepwaiteslireadtypelenfudalincrstropixlsortsortsize"
    "sizedatastlbdecrfilegotopathjuldkeyslistminamaxasuma"
    "doscumemsizeexitcsimvvodsbmpfindmenudlinrdotcvetline"
    "ramamovekrugpaingetfgetfgetfgetfputfputfputfputfread"
    "readtypetypetypeeslieslieslifindlirapolidtrmaproreak"
    "usertranntgrcfonfree";

// The slot a lookup gives for a command word: its first entry in the
// string. Evaluated at compile time, so code names slots by their words.
constexpr int keyword_slot(std::string_view word) {
  for (int slot = 1; slot <= kCommandSlots; ++slot)
    if (std::string_view(kKeywords + (slot - 1) * 4, 4) == word) return slot;
  return 0;
}

// Slot 1..85 of a command word (its first four characters, ASCII letters
// lower-cased), or 0 when it is missing or misaligned.
int lookup_command(std::string_view line);

}  // namespace torva
