#pragma once
// CSearchHistory: the searches the user started, in the order they were
// made, for the history buttons (back and forward). Each entry keeps the
// request (as kind REQUEST_HISTORY), the search mode and the dictionary
// direction it ran with. The history lives as long as the main window and
// is not stored.
#include <cstdint>
#include <string>
#include <vector>

#include "client/SearchRequest.h"

class CSearchHistory {
 public:
  static constexpr std::size_t kMaxEntries = 30;

  struct Entry {
    CSearchRequest request;
    std::int32_t mode = 0;
    std::string language;
  };

  // Records a new search: the entries after the current one are dropped (a
  // search made after going back discards what was ahead), a copy of
  // `request` of kind REQUEST_HISTORY is appended and becomes current; beyond
  // kMaxEntries the oldest entries go.
  void Add(const CSearchRequest& request, std::int32_t mode, const std::string& language);

  bool CanGoBack() const { return m_current >= 1; }
  bool CanGoForward() const { return m_current >= 0 && static_cast<std::size_t>(m_current) + 1 < m_entries.size(); }
  // Moves one entry back (forward) and returns it; null when there is none,
  // with nothing changed.
  const Entry* Back();
  const Entry* Forward();

  // The entry on display: -1 while the history is empty.
  int CurrentIndex() const { return m_current; }
  std::size_t Size() const { return m_entries.size(); }
  const Entry& At(std::size_t index) const { return m_entries.at(index); }

 private:
  std::vector<Entry> m_entries;
  int m_current = -1;
};
