/*
 * Pins the conversion between CP866 bytes and Unicode in both directions, what becomes of input
 * that has no counterpart, and the upper-casing of CP866 text. Expected strings are mostly written
 * in UTF-8 and passed through ru(), whose own bytes are checked against literal codes.
 */
#include "pc/cp866.h"

#include <gtest/gtest.h>

namespace torva {
namespace {

TEST(Cp866, EveryByteButZeroSurvivesTheRoundTrip) {
  for (int b = 1; b < 256; ++b) {
    std::string one(1, char(b));
    EXPECT_EQ(utf8_to_cp866(cp866_to_utf8(one)), one) << "byte " << b;
  }
  // Byte 0 is drawn as a blank and comes back as one.
  EXPECT_EQ(cp866_to_utf8(std::string(1, '\0')), " ");
}

// The small Russian letters are not contiguous: those up to 0xAF and those from 0xE0 have the
// line-drawing bytes between them. Control codes count as pictures here, so 13 is a note and not a
// line end.
TEST(Cp866, GlyphsOfTheCodePage) {
  struct Case {
    unsigned char byte;
    char32_t glyph;
  } cases[] = {
      {'A', U'A'},       {0x80, U'А'},      {0x8F, U'П'},      {0x90, U'Р'},      {0x9F, U'Я'},
      {0xA0, U'а'},      {0xAF, U'п'},      {0xE0, U'р'},      {0xEF, U'я'},      {0xF0, U'Ё'},
      {0xF1, U'ё'},      {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
      {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xFC, U'\u2116'}, {0xFF, U'\u00A0'}, {1, U'\u263A'},
      {13, U'\u266A'},   {27, U'\u2190'},   {127, U'\u2302'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp866_glyph(c.byte), c.glyph) << int(c.byte);
    EXPECT_EQ(cp866_from_unicode(c.glyph), c.byte) << int(c.byte);
  }
}

TEST(Cp866, RussianTextBothWays) {
  EXPECT_EQ(ru("Привет, мир!"), "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0!");
  EXPECT_EQ(cp866_to_utf8("\x8F\xE0\xA8\xA2\xA5\xE2"), "Привет");
  EXPECT_EQ(cp866_to_utf8("\xC9\xCD\xBB"), "╔═╗");
}

TEST(Cp866, WhatHasNoFormBecomesAQuestionMark) {
  EXPECT_EQ(utf8_to_cp866("a€b"), "a?b");  // no euro sign in CP866
  // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
  EXPECT_EQ(utf8_to_cp866("a\xFF"
                          "b"),
            "a?b");                         // not UTF-8 at all
  EXPECT_EQ(utf8_to_cp866("a\xD0"), "a?");  // cut short
  EXPECT_EQ(cp866_from_unicode(U'€'), -1);
}

// No single offset serves all letters: 0xA0 goes to 0x80, but 0xE0 to 0x90 and 0xF1 to 0xF0.
TEST(Cp866, UpperCaseOfAsciiAndRussianLetters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"abcxyz", "ABCXYZ"},
      {"ABC 123 /?", "ABC 123 /?"},
      {"абвгдежзийклмноп", "АБВГДЕЖЗИЙКЛМНОП"},
      {"рстуфхцчшщъыьэюя", "РСТУФХЦЧШЩЪЫЬЭЮЯ"},
      {"ёЁ", "ЁЁ"},
      {"АЯ", "АЯ"},
      {"╔═╗░", "╔═╗░"},
      {"єїў", "єїў"},  // only Russian letters change
  };
  for (const Case& c : cases) EXPECT_EQ(cp866_upper(ru(c.in)), ru(c.out)) << c.in;
  EXPECT_EQ(cp866_upper('q'), 'Q');
  // The character just after 'z', which a range one too wide would change.
  EXPECT_EQ(cp866_upper('{'), '{');
  EXPECT_EQ(ascii_upper(ru("я")[0]), ru("я")[0]);  // the language's own compare stays ASCII
}

}  // namespace
}  // namespace torva
