/*
 * Finds a character's line arms by a linear search of a constant table and turns its digit
 * characters into numbers.
 */
#include "pc/box_drawing.h"

namespace torva {
namespace {

struct Entry {
  char32_t cp;
  const char* arms;  // up, down, left, right
};

// The digits follow the order up, down, left, right: "0102" gives a single arm down and a double
// arm right.
constexpr Entry kBoxes[] = {
    {U'─', "0011"}, {U'│', "1100"}, {U'┌', "0101"}, {U'┐', "0110"}, {U'└', "1001"}, {U'┘', "1010"},
    {U'├', "1101"}, {U'┤', "1110"}, {U'┬', "0111"}, {U'┴', "1011"}, {U'┼', "1111"}, {U'═', "0022"},
    {U'║', "2200"}, {U'╒', "0102"}, {U'╓', "0201"}, {U'╔', "0202"}, {U'╕', "0120"}, {U'╖', "0210"},
    {U'╗', "0220"}, {U'╘', "1002"}, {U'╙', "2001"}, {U'╚', "2002"}, {U'╛', "1020"}, {U'╜', "2010"},
    {U'╝', "2020"}, {U'╞', "1102"}, {U'╟', "2201"}, {U'╠', "2202"}, {U'╡', "1120"}, {U'╢', "2210"},
    {U'╣', "2220"}, {U'╤', "0122"}, {U'╥', "0211"}, {U'╦', "0222"}, {U'╧', "1022"}, {U'╨', "2011"},
    {U'╩', "2022"}, {U'╪', "1122"}, {U'╫', "2211"}, {U'╬', "2222"},
};

}  // namespace

BoxArms box_arms(char32_t cp) {
  for (const Entry& e : kBoxes)
    if (e.cp == cp)
      return {uint8_t(e.arms[0] - '0'), uint8_t(e.arms[1] - '0'), uint8_t(e.arms[2] - '0'),
              uint8_t(e.arms[3] - '0')};
  // All arms stay 0 here, so any() is false.
  return {};
}

}  // namespace torva
