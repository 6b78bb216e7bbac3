#pragma once
// Turning a source list into the entries of one language direction: the
// headwords with the engine's markup, their translation lines, categories,
// sort keys and base forms.
//
// Mapping of the source notation (direction "DE": German headwords, English
// translations; "EN" the other way round):
//   gender {m} {f} {n} {pl}  German headword: " {gm}g" " {gf}g" " {gn}g"
//                            " {gpl}g"; German translation line: " [m]" ...
//   [Br.] [Am.] [obs.]       " {bGB}b" " {bUS}b" " {bobs.}b" on either side
//   synonyms                 each source-side synonym is an entry; the
//                            target side's synonyms are its translation
//                            lines, joined by "|"
//   sub-entries              the main one, those with a gender of their own,
//                            plurals (" {gnpl}g" with the main noun's gender;
//                            " [npl]" in German translation lines) and present
//                            participles (" {gpart}g") become entries;
//                            plurals, participles and comparisons also feed
//                            the base forms
//   /AG/                     an entry "AG" of the abbreviation category
//   word class               the category text: "Substantiv - noun" in the
//                            "DE" set, "noun - Substantiv" in the "EN" set
#include <cstddef>
#include <string>
#include <vector>

#include "tools/dictc/SourceReader.h"

namespace dictc {

struct DictEntry {
  std::string key;          // sort key (search word)
  std::string headword;     // with the engine's markup
  std::string translation;  // translation lines separated by "|"
  std::string category;     // "" when none
  bool selected = true;
};

struct BaseForm {
  std::string sortWord, word, baseWord, descriptionGerman, descriptionEnglish;
};

struct EntrySet {
  std::string language;  // "DE" or "EN"
  std::string keyLanguage;  // the language of the headwords' sort keys
  std::vector<DictEntry> entries;  // in source order (the writer sorts)
  std::vector<BaseForm> baseForms;
  std::size_t skippedTerms = 0;  // terms without a usable sort key or too long
  std::vector<std::string> leftOut;  // each of them, named with the reason
};

// Builds the entries of the direction `language` ("DE": the headwords of
// the first side, "EN": of the second), their sort keys in `keyLanguage`
// (empty: `language`; "FR" for French headwords, "EN" for an English first
// side).
EntrySet BuildEntries(const SourceList& source, const std::string& language, const std::string& keyLanguage = {});

// The sort key of a headword: complete grammar markers and "{i", "{f" and "{g"
// spans removed, then the engine's sort key of the language.
std::string KeyOfHeadword(const std::string& language, const std::string& text);

}  // namespace dictc
