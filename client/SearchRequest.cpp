/*
 * Builds a search request from its seven values and a kind, cleaning only the search word; the
 * pattern and the ids are stored as given.
 */
#include "client/SearchRequest.h"

#include <algorithm>
#include <utility>

#include "foundation/TextHelpers.h"

CSearchRequest::CSearchRequest(std::string language, std::string searchWord, std::string likePattern,
                               std::string direction, std::string startId, std::string userStartId,
                               std::int32_t resultCount, std::int32_t kind)
    : m_language(std::move(language)),
      m_searchWord(CleanSearchWord(std::move(searchWord))),
      m_likePattern(std::move(likePattern)),
      m_direction(std::move(direction)),
      m_startId(std::move(startId)),
      m_userStartId(std::move(userStartId)),
      m_resultCount(resultCount),
      m_kind(kind),
      m_valid(true) {}

std::string CSearchRequest::CleanSearchWord(std::string word) {
  // These two go first: the loop below would otherwise remove the text between "{u" and "}u" as
  // well.
  ReplaceAll(word, "{u", "");
  ReplaceAll(word, "}u", "");
  for (;;) {
    const std::size_t open = word.find('{');
    if (open == std::string::npos) break;
    const std::size_t close = word.find('}', open + 1);
    if (close == std::string::npos) break;
    // Through the code character after the "}", which may be missing at the end.
    word.erase(open, std::min(word.size(), close + 2) - open);
  }
  return word;
}
