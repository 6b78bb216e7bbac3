// Placeholder for the merging of user entries into search results, until the
// user-dictionary side of the engine is in place: it merges nothing, as when
// no user dictionary is attached.
#include "engine/RVMediumMemory.h"

void CRVMediumMemory::AddUserEntries(std::vector<std::string>& keys, std::vector<std::string>& lines,
                                     const std::string& searchKey, const std::string& typedSearchWord,
                                     const std::string& likePattern, const std::string& typedLikePattern,
                                     int direction, const std::string& userStartId, std::int64_t count,
                                     int& likeCount, int& found, std::vector<CSearchResultRecord>* records,
                                     const std::string& userDocument) {
  (void)keys, (void)lines, (void)searchKey, (void)typedSearchWord, (void)likePattern, (void)typedLikePattern;
  (void)direction, (void)userStartId, (void)count, (void)likeCount, (void)found, (void)records;
  (void)userDocument;
}
