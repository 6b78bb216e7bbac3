#pragma once
// CResultLists: what the quick-search window's search box and two lists hold,
// without a widget: the search text with its history (SearchLists.h), the
// search mode, the results of the last search, the hit list with its
// caption and the translations of the selected hit.
//
// After a search the results fill the hit list (HitItemText of each, the
// first one selected) and its caption "<mode> search for '<word>' returned
// <n> hits" with the mode and word of the last SaveHistory; the translation
// list shows the selected hit's parts (markup stripped, not full), the first
// one selected. No results: empty lists and the caption "Hits".
//
// CQuickSearchModel owns one; the host (its texts, in the user's language)
// must outlive it.
#include <string>
#include <vector>

#include "quicksearch/SearchBackend.h"

class CResultLists {
 public:
  // Search modes (radio buttons 1037-1039).
  static constexpr int kModeDictionary = 0;
  static constexpr int kModeExtended = 1;
  static constexpr int kModeMultiword = 2;

  explicit CResultLists(const CSearchHost& host) : m_host(host) {}
  CResultLists(const CResultLists&) = delete;
  CResultLists& operator=(const CResultLists&) = delete;

  // ---- the controls' values
  void SetSearchText(std::string text) { m_strSearchText = std::move(text); }
  const std::string& GetSearchText() const { return m_strSearchText; }
  void SetSearchMode(int mode) { m_nSearchMode = mode; }
  int GetSearchMode() const { return m_nSearchMode; }
  void SetTranslationSelection(int index) { m_nTranslationIndex = index; }
  int GetTranslationSelection() const { return m_nTranslationIndex; }

  // ---- the history
  void LoadHistory();
  // A search starts: its text enters the history (stored), and its text and
  // mode are the ones the next hit caption names.
  void SaveHistory();
  const std::vector<std::string>& GetHistory() const { return m_arrHistory; }

  // ---- the results and the lists
  std::vector<CResultEntry>& Results() { return m_arrResults; }
  const std::vector<CResultEntry>& GetResults() const { return m_arrResults; }
  void ClearResults() { m_arrResults.clear(); }
  // The lists and the caption from the results (see the file comment).
  void FillResultList();
  // The translation list for hit `index` (empty outside the results).
  void ShowTranslations(int index);
  // The hit `index` was chosen: its translations show when it is one.
  void SelectHit(int index);
  // Both lists have a selection.
  bool HasSelections() const { return m_nHitSelection >= 0 && m_nTranslationIndex >= 0; }
  // The part of the selected hit at the translation selection (with its
  // markup); null when the selections point at none.
  const std::string* SelectedTranslation() const;

  const std::vector<std::string>& GetHitItems() const { return m_arrHitItems; }
  int GetHitSelection() const { return m_nHitSelection; }
  const std::vector<std::string>& GetTranslationItems() const { return m_arrTranslationItems; }
  const std::string& GetHitCaption() const { return m_strHitCaption; }

 private:
  const CSearchHost& m_host;
  std::string m_strSearchText;
  std::vector<std::string> m_arrHistory;
  int m_nSearchMode = kModeDictionary;
  std::vector<CResultEntry> m_arrResults;
  std::vector<std::string> m_arrHitItems;
  int m_nHitSelection = -1;
  std::vector<std::string> m_arrTranslationItems;
  int m_nTranslationIndex = -1;
  std::string m_strHitCaption;
  std::string m_strLastSearchText;
  int m_nLastSearchMode = kModeDictionary;
};
