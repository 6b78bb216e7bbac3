#pragma once
// CSearchRequest: one lookup of the desktop client, the seven values that the
// accessor's Search and SearchMW members take, with a kind and a valid flag.
// Requests are copied by value: the current request, the history, the page
// requests and the links of a result page each keep their own copy.
#include <cstdint>
#include <string>

enum SearchRequestKind : std::int32_t {
  REQUEST_LINK = 0,     // made from a link of a result page
  REQUEST_PAGE = 1,     // the next-page or previous-page request of a page
  REQUEST_NEW = 2,      // a search the user starts in one of the three modes
  REQUEST_HISTORY = 3,  // a copy kept in the history
};

class CSearchRequest {
 public:
  // All texts empty, numbers 0, not valid.
  CSearchRequest() = default;
  // Stores the values, cleans the search word (CleanSearchWord) and makes
  // the request valid.
  CSearchRequest(std::string language, std::string searchWord, std::string likePattern, std::string direction,
                 std::string startId, std::string userStartId, std::int32_t resultCount, std::int32_t kind);
  virtual ~CSearchRequest() = default;
  CSearchRequest(const CSearchRequest&) = default;
  CSearchRequest& operator=(const CSearchRequest&) = default;

  virtual void SetValid(bool valid) { m_valid = valid; }
  // "DE" (German to English) or "EN" (English to German).
  virtual const std::string& GetLanguage() const { return m_language; }
  virtual const std::string& GetSearchWord() const { return m_searchWord; }
  virtual const std::string& GetLikePattern() const { return m_likePattern; }
  // "up" (forwards from the start position) or "down" (backwards).
  virtual const std::string& GetDirection() const { return m_direction; }
  // The dictionary entry id to start from ("0" for a new search).
  virtual const std::string& GetStartId() const { return m_startId; }
  // The user-entry id to start from (empty for a new search).
  virtual const std::string& GetUserStartId() const { return m_userStartId; }
  virtual std::int32_t GetResultCount() const { return m_resultCount; }
  virtual std::int32_t GetKind() const { return m_kind; }
  virtual void SetKind(std::int32_t kind) { m_kind = kind; }
  virtual bool IsValid() const { return m_valid; }

  bool operator==(const CSearchRequest& other) const = default;

  // The search word without display markup: every "{u" and "}u" is removed
  // (their text stays), then each part from a "{" through the character after
  // the next "}" (a part marked "{3...}3") is removed with its content; a "{"
  // without a later "}" ends the cleaning. A "}" at the very end takes the
  // rest of the text with it.
  static std::string CleanSearchWord(std::string word);

 private:
  std::string m_language;
  std::string m_searchWord;
  std::string m_likePattern;
  std::string m_direction;
  std::string m_startId;
  std::string m_userStartId;
  std::int32_t m_resultCount = 0;
  std::int32_t m_kind = 0;
  bool m_valid = false;
};
