// STAND-IN: the exact search brings the real CRVMediumMemory::SearchWord.
// This file and its declaration (marked in RVMediumMemory.h) go when that
// lands; the multi-word search only relies on what the declaration says.
#include <cstring>

#include "engine/RVMediumMemory.h"
#include "engine/SortKeyBuilder.h"

int CRVMediumMemory::SearchWord(const std::string& word) {
  Trace("CRVMediumMemory::SearchWord reached");
  const std::string key = GetSortKey(GetLanguageId(), word);
  // The first-two-letters table gives a position at or before the first
  // search word with the key's first two letters (0 when they are no letters).
  int position = 0;
  if (key.empty())
    position = GetFirstTwoLetters('A', 'A');
  else
    position = GetFirstTwoLetters(key[0], key.size() >= 2 ? key[1] : 'A');
  int result = -1;
  for (; position >= 0 && position < GetIndexCount(); ++position) {
    const int order = std::strncmp(GetIndexRecord(position).searchWord, key.c_str(), key.size());
    if (order == 0) {
      Trace("word found");
      result = position;
      break;
    }
    if (order > 0) break;
  }
  Trace("CRVMediumMemory::SearchWord exit");
  return result;
}
