// Code page 866 at the edges: every text inside torva is CP866 bytes.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace torva {

// Unicode code point drawn for a CP866 byte (box drawing, Cyrillic, and the
// PC glyphs of the control codes 1..31 and 127).
char32_t cp866_glyph(unsigned char byte);

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t cp);

// CP866 bytes to UTF-8, control codes shown as their PC glyphs.
std::string cp866_to_utf8(std::string_view cp866);

// CP866 text as a UTF-8 text file holds it: ASCII and the control codes
// stay the bytes they are, the other characters become their UTF-8 form.
std::string cp866_text_to_utf8(std::string_view cp866);

// UTF-8 to CP866; a character with no CP866 form becomes '?', counted in
// `missing` when given.
std::string utf8_to_cp866(std::string_view utf8, int* missing = nullptr);

// The UTF-8 character at `i`, moving `i` past it; nullopt (and `i` left as
// it was) for a malformed sequence.
std::optional<char32_t> next_utf8(std::string_view utf8, size_t& i);

// CP866 byte for one code point, or -1 when it has none.
int cp866_from_unicode(char32_t cp);

// Upper-case of a byte for ASCII letters only, as the language compares.
inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Upper-case of a byte for ASCII and Russian letters (а-я and ё), as DOS
// gave the command tail and as file names are compared.
char cp866_upper(char c);
std::string cp866_upper(std::string_view cp866);
// Lower-case, the other way round (file names are shown in small letters).
char cp866_lower(char c);
std::string cp866_lower(std::string_view cp866);

// The system's own Russian texts are written as UTF-8 literals in the source.
inline std::string ru(std::string_view utf8) { return utf8_to_cp866(utf8); }

}  // namespace torva
