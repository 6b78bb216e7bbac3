#pragma once
// CResultPaging: how a page of results is walked and linked to its
// neighbours, the same for both result views. The walk takes the records of
// the result list in order and offers each to the view (IRecordPlacer) until
// the view's page is full; it notes the first and last dictionary and
// user-entry ids and search words shown, and from them builds the next-page
// request (when the page is full) and the previous-page request. The four
// ids of a page are kept for the page after it, which needs them when it
// shows no entry of a kind.
#include <string>

#include "client/ResultList.h"
#include "client/SearchRequest.h"

// The search the page belongs to.
struct CPageSettings {
  std::string dictLanguage = "DE";  // the dictionary direction
  int resultCount = 100;            // the page size asked of the accessor
  int searchMode = 0;               // 0 lexicon, 1 extended, 2 multi-word
  std::string likePattern;          // the extended search's pattern
  std::string multiWordText;        // the words of the multi-word search
  std::string replyDirection = "up";  // the direction of the reply on display
};

// A result view's side of the walk.
class IRecordPlacer {
 public:
  virtual ~IRecordPlacer() = default;
  // Shows `record` on the page; false when the page is full (the record is
  // then not shown and the walk ends).
  virtual bool PlaceRecord(const CResultRecord& record) = 0;
};

class CResultPaging {
 public:
  // Starts a page: no ids, no headword, no next page; both page requests
  // invalid (a key press cannot run the request of an older page).
  void StartPage();
  // Walks `list` from its first record and builds the page requests.
  void WalkPage(const CResultList& list, const CPageSettings& settings, IRecordPlacer& placer);

  // Forgets the ids of the page (a new lexicon or multi-word search).
  void ResetIds();

  bool NextPageFlag() const { return m_nextFlag; }
  bool PrevPageFlag() const { return m_prevFlag; }
  // The reply parser and the page commands manage the previous-page flag.
  void SetPrevPageFlag(bool on) { m_prevFlag = on; }
  const CSearchRequest& NextRequest() const { return m_nextRequest; }
  const CSearchRequest& PrevRequest() const { return m_prevRequest; }
  void InvalidatePrevRequest() { m_prevRequest.SetValid(false); }

  // The headword of the first entry shown (multi-word notes are passed
  // over), markers stripped; the status line shows it.
  const std::string& FirstHeadword() const { return m_firstHeadword; }
  const std::string& FirstDictId() const { return m_firstDictId; }
  const std::string& LastDictId() const { return m_lastDictId; }
  const std::string& FirstUserId() const { return m_firstUserId; }
  const std::string& LastUserId() const { return m_lastUserId; }

 private:
  CSearchRequest m_nextRequest;
  CSearchRequest m_prevRequest;
  bool m_nextFlag = false;
  bool m_prevFlag = false;
  std::string m_firstHeadword;
  std::string m_firstSearchWord;
  std::string m_lastSearchWord;
  std::string m_firstDictId, m_lastDictId, m_firstUserId, m_lastUserId;
  std::string m_savedFirstDictId, m_savedLastDictId, m_savedFirstUserId, m_savedLastUserId;
};
