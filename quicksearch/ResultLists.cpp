/*
 * Keeps the quick-search lists as plain strings and indexes derived from m_arrResults. SaveHistory
 * runs when a search starts, the results are then put in through Results(), and FillResultList
 * rebuilds items, selections and caption from them. Hit item i stands for result i, so changed
 * results need another FillResultList.
 */
#include "quicksearch/ResultLists.h"

#include "foundation/PrintfFormat.h"
#include "quicksearch/QuickSearchStrings.h"
#include "quicksearch/SearchLists.h"

using namespace quicksearch;

void CResultLists::LoadHistory() { m_arrHistory = ::LoadHistory(); }

void CResultLists::SaveHistory() {
  // Copied so that typing or a mode change during the search cannot alter the caption
  // FillResultList builds.
  m_nLastSearchMode = m_nSearchMode;
  m_strLastSearchText = m_strSearchText;
  ::SaveHistory(m_strSearchText, m_arrHistory);
}

void CResultLists::FillResultList() {
  m_arrHitItems.clear();
  m_arrTranslationItems.clear();
  m_nHitSelection = -1;
  m_nTranslationIndex = -1;
  if (m_arrResults.empty()) {
    m_strHitCaption = m_host.LoadString(IDS_HITS);
    return;
  }
  for (const CResultEntry& entry : m_arrResults) m_arrHitItems.push_back(HitItemText(entry));
  m_nHitSelection = 0;
  ShowTranslations(0);
  // The mode is an offset to the id: mode 2 gives 10150 + 2 = 10152, the multiword text.
  FormatPrintfRuntime(m_host.LoadString(IDS_HITS_FOUND), m_strHitCaption,
                      m_host.LoadString(IDS_MODE_DICTIONARY + static_cast<std::uint32_t>(m_nLastSearchMode)),
                      m_strLastSearchText, static_cast<int>(m_arrResults.size()));
}

void CResultLists::ShowTranslations(int index) {
  m_arrTranslationItems.clear();
  m_nTranslationIndex = -1;
  if (index < 0 || static_cast<std::size_t>(index) >= m_arrResults.size()) return;
  for (const std::string& part : m_arrResults[static_cast<std::size_t>(index)].m_arrParts) {
    m_arrTranslationItems.push_back(StripMarkup(part, false));
  }
  if (!m_arrTranslationItems.empty()) m_nTranslationIndex = 0;
}

void CResultLists::SelectHit(int index) {
  m_nHitSelection = index;
  // An index outside the results, such as -1, leaves the shown translations alone;
  // SelectedTranslation then returns null.
  if (index >= 0 && static_cast<std::size_t>(index) < m_arrResults.size()) ShowTranslations(index);
}

const std::string* CResultLists::SelectedTranslation() const {
  if (m_nHitSelection < 0 || static_cast<std::size_t>(m_nHitSelection) >= m_arrResults.size()) return nullptr;
  const CResultEntry& entry = m_arrResults[static_cast<std::size_t>(m_nHitSelection)];
  if (m_nTranslationIndex < 0 || static_cast<std::size_t>(m_nTranslationIndex) >= entry.m_arrParts.size()) {
    return nullptr;
  }
  // Points into m_arrResults, so it is valid only until the results change.
  return &entry.m_arrParts[static_cast<std::size_t>(m_nTranslationIndex)];
}
