/*
 * Walks a page of results and prepares the requests for the pages before and after it. Each record
 * is offered to the placer until one is refused, and the ids and search words met on the way
 * become the parameters of the two requests. StartPage has to run before WalkPage, because the
 * walk fills a first id or first word only while it is still empty. The ids saved at the end of
 * one walk are read by the next.
 */
#include "client/ResultPaging.h"

#include <cstdint>

#include "client/DisplayText.h"
#include "foundation/TextHelpers.h"

// Leaves m_prevFlag and the saved ids alone, since the coming walk reads both.
void CResultPaging::StartPage() {
  m_nextFlag = false;
  m_nextRequest.SetValid(false);
  m_prevRequest.SetValid(false);
  m_firstHeadword.clear();
  m_firstSearchWord.clear();
  m_lastSearchWord.clear();
  ResetIds();
}

void CResultPaging::ResetIds() {
  m_firstDictId.clear();
  m_lastDictId.clear();
  m_firstUserId.clear();
  m_lastUserId.clear();
}

void CResultPaging::WalkPage(const CResultList& list, const CPageSettings& s, IRecordPlacer& placer) {
  bool full = false;
  bool seenDict = false, seenUser = false;
  std::size_t firstNotShown = list.Size();
  for (std::size_t i = 0; i < list.Size(); ++i) {
    const CResultRecord& r = list[i];
    // A multi-word note is no headword: its word is the note's text in every
    // language ("German|English|French").
    if (m_firstHeadword.empty() && !IsDescriptionId(r.id)) {
      m_firstHeadword = r.word;
      StripDisplayMarkers(m_firstHeadword);
    }
    const bool user = IsUserEntryId(r.id);
    // The base-form suggestion is no entry of the dictionary: a page that
    // starts with it pages back from the first entry after it.
    const bool entry = !r.id.empty() && r.id != kNoExactMatchId;
    if (entry) {
      // The first id is noted before the record is placed, the last id only afterwards. A refused
      // record can therefore supply a first id but never a last one.
      std::string& first = user ? m_firstUserId : m_firstDictId;
      if (first.empty()) first = r.id;
    }
    if (!placer.PlaceRecord(r)) {
      full = true;
      firstNotShown = i;
      break;
    }
    if (entry) {
      (user ? m_lastUserId : m_lastDictId) = r.id;
      (user ? seenUser : seenDict) = true;
    }
    m_lastSearchWord = r.searchWord;
    if (m_firstSearchWord.empty()) m_firstSearchWord = r.searchWord;
  }

  const bool multiWord = s.searchMode == 2;
  // Both branches yield a temporary string, and binding it to the const reference keeps it alive
  // until the function returns.
  const std::string& likePattern = multiWord ? std::string() : s.likePattern;
  if (full) {
    const bool up = s.replyDirection == "up";
    // The full page placed no dictionary entry, so the missing ids are filled in. Going "up", the
    // last id comes from the page before, and the first id is looked for among the records from
    // the refused one on.
    if (!seenDict) {
      if (up) {
        m_lastDictId = m_savedLastDictId;
        m_firstDictId.clear();
        for (std::size_t i = firstNotShown; i < list.Size(); ++i) {
          if (!IsUserEntryId(list[i].id) && list[i].id != kNoExactMatchId) {
            m_firstDictId = list[i].id;
            break;
          }
        }
      } else {
        m_firstDictId = m_savedFirstDictId;
      }
    }
    if (!seenUser) {
      if (up) m_lastUserId = m_savedLastUserId;
      else m_firstUserId = m_savedFirstUserId;
    }
    m_nextRequest = CSearchRequest(s.dictLanguage, multiWord ? s.multiWordText : m_lastSearchWord, likePattern, "up",
                                   m_lastDictId, m_lastUserId, s.resultCount, REQUEST_PAGE);
    m_nextFlag = true;
  }

  // Outside the multi-word search a flag that is already set is enough. Otherwise the pattern must
  // be empty and the first id must begin with a number of at least 1, so 57 qualifies and 0 does
  // not.
  const bool makePrev = multiWord ? m_firstDictId != "9990000"
                                  : m_prevFlag || (s.likePattern.empty() && LeadingNumber(m_firstDictId, INT32_MAX, NumberRule::kAtol) >= 1);
  if (makePrev) {
    m_prevRequest = CSearchRequest(s.dictLanguage, multiWord ? s.multiWordText : m_firstSearchWord, likePattern,
                                   "down", m_firstDictId, m_firstUserId, s.resultCount, REQUEST_PAGE);
    m_prevFlag = true;
  }
  // Saved after the substitutions above, so ids taken over from an earlier page carry on through
  // several pages without an entry of that kind.
  m_savedFirstDictId = m_firstDictId;
  m_savedLastDictId = m_lastDictId;
  m_savedFirstUserId = m_firstUserId;
  m_savedLastUserId = m_lastUserId;
}
