/*
 * Builds the list texts and keeps the search history in step with its stored values: LoadHistory
 * reads them into a list, and SaveHistory changes that list and rewrites all twenty values in one
 * pass.
 */
#include "quicksearch/SearchLists.h"

#include <cstdio>

#include "foundation/EntryMarkers.h"
#include "quicksearch/QuickSearchSettings.h"

std::string StripMarkup(std::string_view text, bool full) {
  std::string result(text);
  StripEntryMarkers(result, full);
  return result;
}

std::string HitItemText(const CResultEntry& entry) {
  std::string text = entry.m_strWord;
  if (!entry.m_strRelation.empty()) text += "   (" + entry.m_strRelation + ")";
  return StripMarkup(text, false);
}

std::string HistoryValueName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "lastvalue%02d", index);
  return name;
}

std::vector<std::string> LoadHistory() {
  std::vector<std::string> list;
  for (int i = 0; i < kHistorySize; ++i) {
    std::string word = ToolValue("Search\\", HistoryValueName(i)).ReadString("");
    // Skipping empty values closes gaps, so a word's list index can be lower than its value
    // number.
    if (!word.empty()) list.push_back(std::move(word));
  }
  return list;
}

void SaveHistory(const std::string& text, std::vector<std::string>& list) {
  if (text.empty()) return;
  list.insert(list.begin(), text);
  ToolValue("Search\\", HistoryValueName(0)).SetString(text);
  for (int pos = 1; pos < kHistorySize; ++pos) {
    // Searching b with a, b, c listed first gives b, a, b, c; the b at position 2 goes, and c
    // moves up and is written there.
    while (static_cast<std::size_t>(pos) < list.size() && list[static_cast<std::size_t>(pos)] == text) {
      list.erase(list.begin() + pos);
    }
    const std::string item = static_cast<std::size_t>(pos) < list.size() ? list[static_cast<std::size_t>(pos)] : "";
    ToolValue("Search\\", HistoryValueName(pos)).SetString(item);
  }
  if (list.size() > static_cast<std::size_t>(kHistorySize)) list.resize(kHistorySize);
}
