#pragma once
// Windows-1252 texts: inside the system every text is a std::string of
// Windows-1252 bytes. Casing uses our own table (never the C locale), and
// conversion to and from UTF-8 happens only at the edges (files from outside,
// file names, windows).
#include <string>
#include <string_view>

namespace platform {

// Upper/lower case of one Windows-1252 byte (letters with accents included).
unsigned char ToUpper1252(unsigned char c);
unsigned char ToLower1252(unsigned char c);
std::string MakeUpper1252(std::string_view text);
std::string MakeLower1252(std::string_view text);

// UTF-8 -> Windows-1252. Characters with no 1252 form become `replacement`;
// malformed UTF-8 bytes are each taken as a 1252 byte of their own, so a
// Latin-1 file read by mistake still comes through.
std::string Utf8To1252(std::string_view utf8, char replacement = '?');
// Windows-1252 -> UTF-8; the five bytes 1252 leaves unassigned map to U+FFFD.
std::string Cp1252ToUtf8(std::string_view text);

// The Unicode code point of one 1252 byte (0xFFFD for the unassigned ones).
char32_t CodePointOf1252(unsigned char c);

}  // namespace platform
