#pragma once
// CBaseForms: the base forms of a file set (the .BSF archive's entry), looked
// up by sort word. The entry holds two lists of descriptions (German, then
// English; each NUL-terminated text, a list ended by an empty text), then one
// record per base form: sort word, word, base word (NUL-terminated) and two
// bytes, the numbers of its German and English description, up to the sort
// word "<eof>" (engine/FileSetFormat.h).
//
// The records point into the bytes the table keeps. Records are kept
// ascending by sort word (the compiler writes them so; others are sorted at
// load), a repeated sort word keeping its later record. A record cut short
// by the end of the data ends the table; a description number missing from
// its list gives the word instead.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One base form; the texts point into the table's bytes.
struct CBaseFormRecord {
  const char* word = nullptr;
  const char* baseWord = nullptr;
  const char* descriptionGerman = nullptr;
  const char* descriptionEnglish = nullptr;
};

class CBaseForms {
 public:
  // Told each sort word that occurs more than once.
  using Reporter = std::function<void(const std::string&)>;

  CBaseForms() = default;
  CBaseForms(const CBaseForms&) = delete;
  CBaseForms& operator=(const CBaseForms&) = delete;

  // Replaces the table with the records of `bytes`: the archive entry
  // followed by one NUL that is not part of it (every text must end before
  // that NUL). Empty bytes give an empty table.
  void Load(std::string bytes, const Reporter& reportRepeated = {});
  void Clear();

  const CBaseFormRecord* Find(std::string_view sortWord) const;
  std::size_t Count() const { return m_entries.size(); }

 private:
  struct Entry {
    std::string_view sortWord;
    CBaseFormRecord record;
  };
  // Sorts the records by sort word and keeps the later of two equal ones.
  void SortAndDropRepeated(const Reporter& reportRepeated);

  std::string m_bytes;
  std::vector<Entry> m_entries;
};
