#pragma once
// Reading dictionaries in the dictd format (the Debian freedict packages) as
// source lists of the compiler. A dictd dictionary is two files:
//
//   X.index     one line per headword: "headword TAB offset TAB length", the
//               numbers in dictd's base-64 digits (A-Z a-z 0-9 + /)
//   X.dict.dz   the entries (gzip or dictzip; an uncompressed X.dict works
//               too); bytes [offset, offset + length) are one entry
//
// An entry (UTF-8) is a headword line followed by its senses:
//
//   Haus /haʊ̯s/ <n, neut>     headword, pronunciations, grammar
//   1. maison 2.              numbered sense: its translations (a trailing
//                             " 2." opens sub-senses that only have notes)
//   zu einem ... Gebäude      a note in the headword's language: dropped
//    3.                       a sub-sense number of its own: dropped
//   2. chambre
//
// Without numbered senses the first line after the headword holds the
// translations and the lines after it are notes. Translations are separated
// by ", " outside brackets. Every entry becomes one source line: the headword
// (with the gender and word class of its "<...>" part) on the first side,
// its translations as synonyms on the second (see EntryBuilder.h).
// Entries "00-database-..." (the dictionary's own description) are skipped.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "tools/dictc/SourceReader.h"

namespace dictc {

// The most bytes a data file may expand to.
inline constexpr std::size_t kMaxDictdDataBytes = std::size_t{1} << 30;

// The data file beside the index `index`: "X.index" gives "X.dict.dz" when it
// exists, else "X.dict".
std::filesystem::path DictdDataFile(const std::filesystem::path& index);

// The value of a dictd base-64 number; false for an empty text, a character
// outside the digits, or a value above 2^40.
bool DecodeDictdNumber(std::string_view digits, std::uint64_t& value);

// One entry's text (UTF-8) as a source line (Windows-1252). False, and
// nothing usable in `line`, when the headword cannot be written in
// Windows-1252 or no translation can; single translations that cannot are
// left out.
bool ParseDictdEntry(std::string_view text, SourceLine& line);

// Reads the dictionary of `index` and its data file. False with the reason
// in `error` when a file cannot be read or the data is too large; index lines
// that do not parse or point outside the data, and entries ParseDictdEntry
// refuses, are counted in `skippedLines`. Several index lines naming one
// entry give it once.
bool ReadDictdSource(const std::filesystem::path& index, SourceList& out, std::string& error);

}  // namespace dictc
