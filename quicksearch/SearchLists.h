#pragma once
// The pieces of the quick-search window's lists that need no window: the
// markup removal, the item texts, and the search history kept in the registry
// (Search\lastvalue00 .. lastvalue19 under the tool's base; 00 is the most
// recent).
#include <string>
#include <string_view>
#include <vector>

#include "quicksearch/SearchReply.h"

// The dictionary's markup removed as StripEntryMarkers does: with `full` the
// labels ("{bGB}b", " {gpl}g", "{b obs.}b", ...) first, then always the span
// delimiters "{u", "}u", "{b", "}b", ... (the text between them stays).
// The lists strip without `full`, the paste-back with it.
std::string StripMarkup(std::string_view text, bool full);

// The hit list's text of an entry: the word, followed by "   (" + relation +
// ")" when the relation is not empty, stripped (not full).
std::string HitItemText(const CResultEntry& entry);

inline constexpr int kHistorySize = 20;

// The value name of history position `index`: "lastvalue%02d".
std::string HistoryValueName(int index);

// The history's words: every value lastvalue00..19 that is not empty, in order.
std::vector<std::string> LoadHistory();

// A search of `text` entering the history `list` (the search box's list),
// stored at once: the text goes to position 0 and lastvalue00; at positions 1
// to 19 an item equal to it (case counts) is deleted and the same position
// looked at again, otherwise the item there ("" when the list is shorter) is
// written to lastvalue<pos>; the list is then cut to 20 items. Nothing
// happens for an empty text.
void SaveHistory(const std::string& text, std::vector<std::string>& list);
