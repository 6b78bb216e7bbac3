#pragma once
// Reading the compiler's source word lists. The notation is the one of the
// German-English list of the Debian package trans-de-en, one line per entry
// group:
//
//   German side :: English side
//
// Each side is split at " | " into sub-entries (the first is the main entry,
// the others are inflected forms or phrases, parallel on both sides), each
// sub-entry at ";" into synonyms. A synonym carries its annotations inline:
//   {m} {f} {n} {pl} {vt} {adj} ...  grammar (gender, word class)
//   [Br.] [Am.] [med.] ...           usage and subject labels
//   /AG/  /cm³; ccm/                 the abbreviations of the term (a group
//                                    between its slashes is read as one: its
//                                    ";" separates abbreviations, not synonyms)
//   <...>                            alternative spellings (dropped)
//   (...)                            explanations (shown, not keyed)
// Spans already in the engine's markup ("{u...}u", letter after the closing
// brace equal to the one after the opening brace) are kept as they stand.
//
// Two additions for hand-written lists (the Debian list has neither):
//   "!" before a line: its entries are written but not selected in the .DIC;
//   "@DE word | base word | German description | English description" (or
//   "@EN ...") adds a base form to the set of that language directly.
// Lines starting with "#" and empty lines are ignored.
#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace dictc {

// One synonym with its annotations taken apart (Windows-1252 texts).
struct SourceTerm {
  std::string display;                 // the term as shown, annotations removed
  std::string keySource;               // display without the "(...)" parts
  std::vector<std::string> grammar;    // contents of the "{...}" annotations
  std::vector<std::string> labels;     // contents of the "[...]" labels
  std::vector<std::string> abbreviations;  // contents of "/.../"
};

struct SourceSubEntry {
  std::vector<SourceTerm> terms;  // the synonyms, in order
};

// One source line.
struct SourceLine {
  std::vector<SourceSubEntry> german;
  std::vector<SourceSubEntry> english;
  bool deselected = false;
  std::size_t lineNumber = 0;
};

// An explicit base form ("@" line).
struct SourceBaseForm {
  std::string language;  // "DE" or "EN"
  std::string word, baseWord, descriptionGerman, descriptionEnglish;
};

struct SourceList {
  std::vector<SourceLine> lines;
  std::vector<SourceBaseForm> baseForms;
  std::size_t skippedLines = 0;  // lines that could not be read
};

// Parses one side of a line (already Windows-1252).
std::vector<SourceSubEntry> ParseSide(std::string_view side);
// Parses one synonym.
SourceTerm ParseTerm(std::string_view text);

// Reads a whole list. `utf8` says whether the stream is UTF-8 (converted to
// Windows-1252; a line with a character that 1252 lacks is skipped) or
// already Windows-1252.
SourceList ReadSourceList(std::istream& in, bool utf8);

}  // namespace dictc
