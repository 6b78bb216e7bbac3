/*
 * Parses the bytes of a base form table once and then answers lookups by binary search, without
 * copying any text. Load walks the bytes with one cursor, first over the two description lists and
 * then over the records, and notes whether the sort words came in ascending order. Only if they
 * did not does it sort and drop repeats, because Find relies on strictly ascending, unique sort
 * words. The entries are views into the kept bytes, so both are always replaced together.
 */
#include "engine/BaseForms.h"

#include <algorithm>

#include "engine/FileSetFormat.h"

void CBaseForms::Clear() {
  m_entries.clear();
  m_bytes.clear();
}

void CBaseForms::Load(std::string bytes, const Reporter& reportRepeated) {
  m_entries.clear();  // its keys point into the bytes replaced next
  m_bytes = std::move(bytes);
  if (m_bytes.empty()) return;
  // The bytes end with the reader's NUL; every text must end before it.
  const char* const begin = m_bytes.data();
  const char* const end = begin + m_bytes.size() - 1;
  const char* p = begin;
  // Steps over one text and its NUL. A text closed only by the reader's NUL moves p past end and
  // is refused: for "ab" plus that NUL, end is begin + 2 and p becomes begin + 3.
  auto nextText = [&](const char*& text) {
    if (p >= end) return false;
    text = p;
    p += std::char_traits<char>::length(p) + 1;
    return p <= end;
  };
  // About one record per 40 bytes; sizing the table once saves the copies.
  m_entries.reserve(m_bytes.size() / 40);
  std::vector<const char*> lists[2];
  for (auto& list : lists) {
    const char* text = nullptr;
    while (list.size() < fileset::kMaxDescriptions && nextText(text) && *text) list.push_back(text);
  }
  bool sorted = true;
  for (;;) {
    const char *sortWord = nullptr, *word = nullptr, *baseWord = nullptr;
    if (!nextText(sortWord) || std::string_view(sortWord) == fileset::kBaseFormsEnd) break;
    if (!nextText(word) || !nextText(baseWord) || end - p < 2) break;
    const auto g = static_cast<unsigned char>(p[0]), e = static_cast<unsigned char>(p[1]);
    p += 2;
    // An equal sort word counts as unsorted too, so that repeats reach SortAndDropRepeated.
    if (!m_entries.empty() && std::string_view(sortWord) <= m_entries.back().sortWord) sorted = false;
    m_entries.push_back({sortWord, {word, baseWord, g < lists[0].size() ? lists[0][g] : word,
                                    e < lists[1].size() ? lists[1][e] : word}});
  }
  if (!sorted) SortAndDropRepeated(reportRepeated);
}

void CBaseForms::SortAndDropRepeated(const Reporter& reportRepeated) {
  // The sort must be stable: equal sort words stay in file order, so the last of a run is the
  // later record.
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [](const Entry& a, const Entry& b) { return a.sortWord < b.sortWord; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    // A record is dropped when the next one has the same sort word, and each drop is reported, so
    // a word occurring three times is reported twice.
    if (i + 1 < m_entries.size() && m_entries[i + 1].sortWord == m_entries[i].sortWord) {
      if (reportRepeated) reportRepeated(std::string(m_entries[i].sortWord));
      continue;
    }
    m_entries[kept++] = m_entries[i];
  }
  m_entries.resize(kept);
}

// Gives nullptr for an unknown word. The pointer found is valid until the next Load or Clear.
const CBaseFormRecord* CBaseForms::Find(std::string_view sortWord) const {
  const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), sortWord,
                                      [](const Entry& e, std::string_view w) { return e.sortWord < w; });
  return found != m_entries.end() && found->sortWord == sortWord ? &found->record : nullptr;
}
