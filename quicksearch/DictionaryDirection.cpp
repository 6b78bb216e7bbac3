/*
 * Keeps the chosen dictionary entry and the source language in step, whichever of the two changes.
 * OnDictionaryChanged and SelectSourceLanguage call each other: the first splits the entry and
 * passes on its source code, the second searches for another entry only when the split one has a
 * different source.
 */
#include "quicksearch/DictionaryDirection.h"

#include "foundation/LanguageSupport.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/ToolUtilities.h"

namespace {

// "GER" -> "DE", "ENG" -> "EN" (two-letter codes unchanged).
std::string ToTwoLetterCode(std::string_view code) { return CLanguageSupport().ToTwoLetterCode(code); }

}  // namespace

CDictionaryDirection::CDictionaryDirection(IQuickSearchView& view)
    : m_view(view), m_strDictSourceLanguage(ToolValue("Settings\\", "dictsourcelanguage").ReadString("DE")) {}

void CDictionaryDirection::Init() {
  m_arrDictionaries = {"GER|ENG|Deutsch|Deutsch -> Englisch", "ENG|GER|Englisch|Englisch -> Deutsch"};
  m_nDictionarySelection = 0;
  OnDictionaryChanged();
}

void CDictionaryDirection::SelectSourceLanguage(const std::string& language) {
  m_strDictSourceLanguage = language;
  ToolValue("Settings\\", "dictsourcelanguage").SetString(language);
  const std::string current = m_arrDictParts.empty() ? std::string() : ToTwoLetterCode(m_arrDictParts.front());
  // This comparison ends the mutual calls. With "GER|ENG|..." chosen, a request for "EN" finds
  // "DE", selects index 1 and comes back here with "EN" on both sides, so no further search
  // starts.
  if (current != language) {
    for (std::size_t i = 0; i < m_arrDictionaries.size(); ++i) {
      std::vector<std::string> parts;
      SplitToArray(m_arrDictionaries[i], parts, "|", false);
      if (!parts.empty() && ToTwoLetterCode(parts.front()) == language) {
        m_nDictionarySelection = static_cast<int>(i);
        OnDictionaryChanged();
        break;
      }
    }
  }
  m_view.ApplyTexts();
}

void CDictionaryDirection::Select(int index) {
  m_nDictionarySelection = index;
  OnDictionaryChanged();
}

void CDictionaryDirection::OnDictionaryChanged() {
  // A selection outside the list leaves the current entry, its parts and the source language in
  // force.
  if (m_nDictionarySelection < 0 || static_cast<std::size_t>(m_nDictionarySelection) >= m_arrDictionaries.size()) {
    return;
  }
  m_strCurrentDict = m_arrDictionaries[static_cast<std::size_t>(m_nDictionarySelection)];
  SplitToArray(m_strCurrentDict, m_arrDictParts, "|", false);
  SelectSourceLanguage(ToTwoLetterCode(m_arrDictParts.empty() ? std::string() : m_arrDictParts.front()));
}
