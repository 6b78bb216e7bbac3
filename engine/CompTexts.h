#pragma once
// The replacement-text file "Kelmorad2012Comp.txt": an INI file whose section
// "CharReplacers" lists replacement pairs, one "from=to" line each:
//   - the line is split at its first "="; a line without "=" is skipped;
//     both sides are trimmed of white space;
//   - a line whose from-text or to-text holds "|" is skipped;
//   - a from-text that is a decimal number written exactly as printf's "%d"
//     prints it ("228", "-5"; not "0228", "+5" or " 5") stands for the one
//     byte of its low eight bits ("228" is the Windows-1252 "a" umlaut); any
//     other from-text, and every to-text, is taken literally;
//   - pairs keep file order; a from-text may occur more than once.
// At most 16392 bytes of the section are read.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr const char* kCompFileName = "Kelmorad2012Comp.txt";
inline constexpr const char* kCompSection = "CharReplacers";
inline constexpr std::size_t kCompSectionBufferSize = 16392;

// One line of the section into its pair; false when the line is skipped.
bool ParseCompLine(std::string_view line, std::string& from, std::string& to);

// Replaces every occurrence of `from` in `text` by `to`, left to right,
// without looking at the inserted text again. An empty `from` changes nothing.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
