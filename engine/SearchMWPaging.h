#pragma once
// Paging of the multi-word result list. The list is rebuilt on every request
// and the pages are tied together only by the ids the client sends back, so
// the page is cut out of the three lists (sort keys, result lines, ids, kept
// in step) here.
//
// The list may hold one id more than once (an entry found for the phrase and
// again for one of its words). A start id alone then cannot say which of its
// places the client saw last, so two rules keep every chain of pages moving
// and reach every id:
// - going up, the page starts after the first place of the start id (or of
//   the user start id, whichever lies further on) and leaves out the elements
//   whose id already stood before that place;
// - going down, the page starts before the last place of the start id (or of
//   the user start id, whichever lies further back) and leaves out the
//   elements whose id stands again at or after that place.
// A list without repeated ids pages exactly as the plain rule says.
#include <string>
#include <vector>

struct CMultiWordLists {
  std::vector<std::string> keys;   // sort key of the entry; empty for a note
  std::vector<std::string> lines;  // the result line
  std::vector<std::string> ids;    // id text (entry position, user id or note id)

  std::size_t Size() const { return ids.size(); }
  void Append(const CMultiWordLists& other);
};

// Cuts the page out of `lists` in place.
// - `up`: forward paging. A start is given when the number startId begins
//   with (as atol reads it) is not 0 or userStartId is not empty; an element matches when its id text equals
//   startId or userStartId. With a start and no match the page is empty.
//   Then at most `count` elements are kept (none when count <= 0).
// - down: an element matches when its id equals startId or (when not empty)
//   userStartId; no match, or a match at the very front, gives an empty page.
//   The page lists the elements before the match from the nearest backwards,
//   at most `count` of them (a negative count sets no limit).
void PageMultiWordResults(CMultiWordLists& lists, bool up, const std::string& startId,
                          const std::string& userStartId, int count);
