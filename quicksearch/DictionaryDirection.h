#pragma once
// CDictionaryDirection: the quick-search window's search direction, the
// entries of its dictionary box ("GER|ENG|Deutsch|Deutsch -> Englisch" and
// "ENG|GER|Englisch|Englisch -> Deutsch") and the source language of the
// chosen one ("DE" or "EN"), which the searches send and the setting
// Settings\dictsourcelanguage keeps.
//
// Choosing a source language stores it and selects the first entry of that
// source when the chosen entry has another; every choice ends with the
// window's texts applied again. CQuickSearchModel owns one; the window must
// outlive it.
#include <string>
#include <vector>

#include "quicksearch/QuickSearchView.h"

class CDictionaryDirection {
 public:
  // Reads the stored source language (default "DE").
  explicit CDictionaryDirection(IQuickSearchView& view);
  CDictionaryDirection(const CDictionaryDirection&) = delete;
  CDictionaryDirection& operator=(const CDictionaryDirection&) = delete;

  // The two entries, the first one chosen: the source is "DE" again, stored.
  void Init();
  // The source language `language` (stored), with an entry of that source.
  void SelectSourceLanguage(const std::string& language);
  // The entry at `index` was chosen.
  void Select(int index);
  // The chosen entry's source becomes the source language.
  void OnDictionaryChanged();

  const std::string& GetSourceLanguage() const { return m_strDictSourceLanguage; }
  const std::vector<std::string>& GetDictionaries() const { return m_arrDictionaries; }
  int GetSelection() const { return m_nDictionarySelection; }

 private:
  IQuickSearchView& m_view;
  std::string m_strDictSourceLanguage = "DE";
  std::vector<std::string> m_arrDictionaries;
  std::string m_strCurrentDict;
  std::vector<std::string> m_arrDictParts;
  int m_nDictionarySelection = -1;
};
