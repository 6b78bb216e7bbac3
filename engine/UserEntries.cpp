// The engine's side of the user dictionary: user entries merged into search
// pages, and the getuserwords and changeuserwords commands. Declarations and
// the reply forms are documented in RVMediumMemory.h.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "engine/EntryText.h"
#include "engine/RVMediumMemory.h"
#include "engine/UserDicFormat.h"
#include "engine/UserDicStore.h"
#include "engine/UserWordItems.h"
#include "foundation/HexCodec.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"

namespace {

const char* const kUserChangesOk = "<xml><system type=\"userchanges\"></system></xml>";
const char* const kUserChangesFailed =
    "<xml><system type=\"userchanges\" error=\"Konnte \xC4nderungen nicht durchf\xFChren|Could not "
    "save changes\" errorno=\"-4\"></system></xml>";
// A store whose file could not be read: it answers with what it understood
// of it (often nothing), and nothing may replace the file.
const char* const kUserStoreUnreadableChanges =
    "<xml><system type=\"userchanges\" error=\"Das Benutzerw\xF6rterbuch kann nicht gelesen werden und wird nicht "
    "ge\xE4ndert|The user dictionary cannot be read and is not changed\" errorno=\"-4\"></system></xml>";
const char* const kUserStoreUnreadableWords =
    "<system type=\"error\" error=\"Das Benutzerw\xF6rterbuch kann nicht gelesen werden|The user dictionary "
    "cannot be read\" errorno=\"-4\"></system>";

// The like-match count stops once it passes this.
constexpr int kLikeCountLimit = 200;

// The status as the replies write it: the stored 16 bits read unsigned.
unsigned StatusNumber(std::int16_t status) { return static_cast<std::uint16_t>(status); }

// "KEY|HIGHLIGHT": the highlight goes to `highlight`, the key is cut before the last "|".
void SplitHighlight(std::string& key, std::string& highlight) {
  const std::size_t bar = key.rfind('|');
  if (bar == std::string::npos) return;
  highlight = key.substr(bar + 1);
  key.resize(bar);
}

// Compares a result key with an entry key over the result key's length; an
// entry key that ends first sorts first (as strncmp does).
int CompareOverResultKey(std::string_view resultKey, std::string_view entryKey) {
  return resultKey.compare(entryKey.substr(0, resultKey.size()));
}

bool IsUserResultLine(std::string_view line) {
  const std::size_t open = line.find("<id>");
  if (open == std::string_view::npos) return false;
  const std::size_t close = line.find("</id>", open + 4);
  return close != std::string_view::npos && close - open - 4 > kMaxDictionaryIdLength;
}

// Where an entry with `entryKey` goes: up, after every result whose key is not
// greater; down (the list descending), after the last greater key or the last
// user line of an equal key, so equal user entries keep their store order
// when the page is read backwards and come before the dictionary's line.
std::size_t MergePosition(const std::vector<std::string_view>& keys, const std::vector<std::string>& lines,
                          std::string_view entryKey, bool up) {
  if (up) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (CompareOverResultKey(keys[i], entryKey) > 0) return i;
    }
    return keys.size();
  }
  for (std::size_t i = keys.size(); i > 0; --i) {
    const int c = CompareOverResultKey(keys[i - 1], entryKey);
    if (c > 0 || (c == 0 && IsUserResultLine(lines[i - 1]))) return i;
  }
  return 0;
}

// What a page of user entries takes and how it marks their words: the
// search key and the typed word (each "KEY|HIGHLIGHT" may carry a highlight)
// and the like pattern, as a sort key and as typed.
class UserEntryFilter {
 public:
  UserEntryFilter(const std::string& searchKey, const std::string& typedSearchWord, const std::string& likePattern,
                  const std::string& typedLikePattern)
      : m_key(searchKey),
        m_typed(typedSearchWord),
        m_likePattern(likePattern),
        m_typedLikePattern(typedLikePattern),
        m_patternMask(likePattern.empty() ? 0 : ComputeLikePattern(likePattern)) {
    SplitHighlight(m_key, m_keyHighlight);
    SplitHighlight(m_typed, m_typedHighlight);
  }

  const std::string& Key() const { return m_key; }
  bool HasPattern() const { return m_patternMask != 0; }
  // Whether entry `i` matches the like pattern.
  bool MatchesPattern(CUserDicBase& store, int i) const {
    return (store.GetLikeMask(i) & m_patternMask) == m_patternMask &&
           store.GetSortKey(i).find(m_likePattern) != std::string::npos;
  }
  // Whether entry `i` belongs on a page walking up (or down) from the key.
  bool Takes(CUserDicBase& store, int i, bool up) const {
    const int c = std::string_view(store.GetSortKey(i)).substr(0, m_key.size()).compare(m_key);
    if (up ? c < 0 : c > 0) return false;
    return m_patternMask == 0 || MatchesPattern(store, i);
  }
  // The word with the like pattern, or else the highlight, marked.
  std::string MarkedWord(std::string word, const EntryTrace& trace) const {
    if (!m_likePattern.empty()) {
      if (!MarkLikePattern(word, m_typedLikePattern, trace)) MarkLikePattern(word, m_likePattern, trace);
    } else if (!m_keyHighlight.empty() || !m_typedHighlight.empty()) {
      if (!MarkLikePattern(word, m_typedHighlight, trace)) MarkLikePattern(word, m_keyHighlight, trace);
    }
    return word;
  }

 private:
  std::string m_key, m_keyHighlight;
  std::string m_typed, m_typedHighlight;
  const std::string& m_likePattern;
  const std::string& m_typedLikePattern;
  std::uint32_t m_patternMask;
};

// The position a page goes on from: after (up) or before (down) the entry
// `id`; past the end when it is gone, as nothing is left to continue from.
int PositionAfterId(CUserDicBase& store, const std::string& id, bool up) {
  const int n = store.GetCount();
  int at = -1;
  if (up) {
    for (int i = 0; i < n && at < 0; ++i)
      if (store.GetId(i) == id) at = i;
  } else {
    for (int i = n - 1; i >= 0 && at < 0; --i)
      if (store.GetId(i) == id) at = i;
  }
  return at < 0 ? (up ? n : -1) : at + (up ? 1 : -1);
}

// The categories of both sides as a result line's relation.
std::string UserRelation(const std::string& cat, const std::string& cat2) {
  return cat.empty() ? cat2 : cat2.empty() ? cat : cat + " - " + cat2;
}

// The result line of user entry `i` with its (marked) word and relation.
std::string UserResultLine(CUserDicBase& store, int i, const std::string& word, const std::string& relation) {
  return "<result><id>" + MarkupEscaped(store.GetId(i)) + "</id><status>" +
         std::to_string(StatusNumber(store.GetStatus(i))) + "</status><searchword>" +
         MarkupEscaped(store.GetSortKey(i)) + ".</searchword><relation>" + HexEncode(relation) +
         "</relation><translation>" + HexEncode(word) + "|" + HexEncode(store.GetWord2(i)) +
         "</translation></result>";
}

// The store's changes for the items taken (their texts moved out). An update
// of an id that is gone adds the entry; a delete of one is no failure.
std::vector<CUserWordChange> ToChanges(std::vector<UserWordItem>& items) {
  std::vector<CUserWordChange> changes;
  changes.reserve(items.size());
  for (UserWordItem& item : items) {
    CUserWordChange change;
    if (item.type == "insert") {
      change.kind = CUserWordChange::Kind::Insert;
    } else if (item.type == "update") {
      change.kind = CUserWordChange::Kind::Update;
    } else if (item.type == "delete" && !item.id.empty()) {
      change.kind = CUserWordChange::Kind::Delete;
    } else {
      continue;
    }
    change.id = std::move(item.id);
    change.status = item.status;
    change.word = std::move(item.word);
    change.category = std::move(item.cat);
    change.word2 = std::move(item.word2);
    change.category2 = std::move(item.cat2);
    changes.push_back(std::move(change));
  }
  return changes;
}

// True unless the items would make the store hold more entries or file bytes
// than `bounds` allow (and more than it holds now: a store that is over its
// bounds already may still shrink). Duplicates AddEntry skips and ids named
// twice are counted as growth, so the estimate errs on the large side.
bool ChangesStayWithinBounds(CUserDicBase& store, const std::vector<UserWordItem>& items,
                             const userdic_format::Bounds& bounds) {
  const auto entriesNow = static_cast<std::uint64_t>(store.GetCount());
  const std::uint64_t bytesNow = store.GetFileBytes();
  std::uint64_t entries = entriesNow;
  std::uint64_t bytes = bytesNow;
  std::set<std::string> removed;
  auto remove = [&](const std::string& id) {
    if (!removed.insert(id).second) return;
    const std::uint64_t old = store.GetEntryFileBytes(id);
    if (old == 0) return;
    entries -= 1;
    bytes -= old;
  };
  for (const UserWordItem& item : items) {
    if (item.type == "insert") {
      entries += 1;
      bytes += CUserDicStore::NewEntryFileBytes(kMaxUserWordIdLength, item.word, item.cat, item.word2, item.cat2);
    } else if (item.type == "update") {
      remove(item.id);
      entries += 1;
      bytes += CUserDicStore::NewEntryFileBytes(item.id.size(), item.word, item.cat, item.word2, item.cat2);
    } else if (item.type == "delete" && !item.id.empty()) {
      remove(item.id);
    }
  }
  const bool entriesFit = entries <= bounds.maxEntries || entries <= entriesNow;
  const bool bytesFit = bytes <= bounds.maxFileBytes || bytes <= bytesNow;
  return entriesFit && bytesFit;
}

}  // namespace

void CRVMediumMemory::SetUserDic(CUserDicStore* store) {
  m_userDic.Attach(store);
  if (store != nullptr && IsHostDrivenRefresh()) {
    store->SetHostDrivenRefresh(true);
    StartWatching();  // the store's file is watched from now on
  }
}

void CRVMediumMemory::SetUserDicEnabled(int enabled, const std::string& userDocument) {
  if (enabled == 0 && m_userDic.SaveHeld() != 0) {
    CUserDicLink::Lock store(m_userDic, userDocument, CUserDicLink::Use::kChange);
    // Changes that cannot be saved now stay in the store for its next save.
    if (!store) Trace("user dictionary not saved: no lock");
    else if (!store->Save()) Trace("user dictionary not saved");
  }
  m_userDic.SetSaveHeld(enabled);
}

void CRVMediumMemory::AddUserEntries(std::vector<std::string_view>& keys, std::vector<std::string>& lines,
                                     const std::string& searchKey, const std::string& typedSearchWord,
                                     const std::string& likePattern, const std::string& typedLikePattern,
                                     int direction, const std::string& userStartId, std::int64_t count,
                                     int& likeMatchCount, int& found, std::vector<CSearchResultRecord>* records,
                                     const std::string& userDocument) {
  Trace("CRVMediumMemory::AddUserEntries reached");
  Trace("sw=" + searchKey + ", osw=" + typedSearchWord);
  Trace("lp=" + likePattern + ", olp=" + typedLikePattern);
  if (IsTraceOn()) {
    char text[64];
    std::snprintf(text, sizeof text, "pos: %d, ", direction);
    Trace(text + userStartId + ", " + std::to_string(count));
  }
  const UserEntryFilter filter(searchKey, typedSearchWord, likePattern, typedLikePattern);
  CUserDicLink::Lock store(m_userDic, userDocument, CUserDicLink::Use::kRead);
  if (!store || keys.size() != lines.size()) {
    Trace("CRVMediumMemory::AddUserEntries exit");
    return;
  }
  Trace("locking ok");
  const bool up = direction > 0;
  const int n = store->GetCount();
  Trace(up ? "direction up" : "direction down");
  int start = up ? 0 : n - 1;
  if (!userStartId.empty()) {
    Trace("start user id " + userStartId + " given");
    start = PositionAfterId(*store, userStartId, up);
  }
  Trace("after loop 1");

  Trace("before loop 2");
  const EntryTrace markTrace = EngineTrace();
  for (int i = start; count > 0 && i >= 0 && i < n; i += up ? 1 : -1) {
    if (!filter.Takes(*store, i, up)) continue;
    const std::string& entryKey = store->GetSortKey(i);
    const std::string word = filter.MarkedWord(store->GetWord(i), markTrace);
    const std::string relation = UserRelation(store->GetCat(i), store->GetCat2(i));
    if (records != nullptr) {
      records->push_back(CSearchResultRecord{store->GetId(i), static_cast<int>(StatusNumber(store->GetStatus(i))),
                                             word, entryKey, relation, store->GetWord2(i)});
    }
    const std::size_t at = MergePosition(keys, lines, entryKey, up);
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), entryKey);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), UserResultLine(*store, i, word, relation));
    if (!filter.HasPattern() && entryKey == filter.Key()) found = 1;
    --count;
  }
  Trace("after loop 2");

  Trace("before loop 3");
  if (!likePattern.empty()) {
    for (int i = 0; i < n && likeMatchCount <= kLikeCountLimit; ++i)
      if (filter.MatchesPattern(*store, i)) ++likeMatchCount;
  }
  Trace("after loop 3");
  Trace("CRVMediumMemory::AddUserEntries exit");
}

bool CRVMediumMemory::GetUserWordsArray(std::vector<CUserWordRecord>& records,
                                        const std::string& userDocument) {
  Trace("CRVMediumMemory::GetUserWords(ar) reached");
  CUserDicLink::Lock store(m_userDic, userDocument, CUserDicLink::Use::kRead);
  if (!store) return false;
  Trace("lock ok");
  const int n = store->GetCount();
  records.reserve(records.size() + static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    records.push_back(CUserWordRecord{store->GetId(i), static_cast<int>(StatusNumber(store->GetStatus(i))),
                                      store->GetWord(i), store->GetCat(i), store->GetWord2(i),
                                      store->GetCat2(i)});
  }
  return true;
}

std::string CRVMediumMemory::GetUserWordsAsXML(const std::string& userDocument) {
  Trace("CRVMediumMemory::GetUserWordsAsXML reached");
  std::string reply = "<xml><userwords>";
  bool unreadable = false;
  {
    CUserDicLink::Lock store(m_userDic, userDocument, CUserDicLink::Use::kRead);
    if (store) {
      unreadable = !store->AcceptsChanges();
      Trace("lock ok");
      const int n = store->GetCount();
      reply.reserve(120 * static_cast<std::size_t>(n) + 16392);
      for (int i = 0; i < n; ++i) {
        reply += "<userword><id>";
        reply += MarkupEscaped(store->GetId(i));
        reply += "</id><status>";
        reply += std::to_string(StatusNumber(store->GetStatus(i)));
        reply += "</status><word>";
        reply += HexEncode(store->GetWord(i));
        reply += "</word><cat>";
        reply += HexEncode(store->GetCat(i));
        reply += "</cat><word2>";
        reply += HexEncode(store->GetWord2(i));
        reply += "</word2><cat2>";
        reply += HexEncode(store->GetCat2(i));
        reply += "</cat2></userword>";
      }
    }
  }
  reply += "</userwords>";
  // The list is no answer to whether the user has words.
  if (unreadable) reply += kUserStoreUnreadableWords;
  reply += "</xml>";
  Trace("result(200)=" + reply.substr(0, 200));
  Trace("CRVMediumMemory::GetUserWordsAsXML exit");
  return reply;
}

bool CRVMediumMemory::FindUserCommand(CXmlDoc& doc, const std::string& request, std::string& userDocument,
                                      std::string& type) {
  doc.SetDoc(request);
  if (!doc.FindElem("xml")) return false;
  Trace("xml found");
  userDocument = ReadUserDocument(doc);
  if (!doc.FindChildElem("command")) return false;
  type = doc.GetChildAttrib("type");
  Trace("command " + type + " got");
  return true;
}

bool CRVMediumMemory::GetUserWords(const std::string& request, std::string& reply) {
  Trace("CRVMediumMemory::GetUserWords reached");
  CXmlDoc doc;
  std::string userDocument, type;
  if (FindUserCommand(doc, request, userDocument, type) && type == "getuserwords") {
    reply = GetUserWordsAsXML(userDocument);
  }
  Trace("CRVMediumMemory::GetUserWords exit");
  return true;
}

bool CRVMediumMemory::ChangeUserWords(const std::string& request, std::string& reply) {
  Trace("CRVMediumMemory::ChangeUserWords reached");
  Trace("xml input:" + request);
  bool ok = true;
  bool unreadable = false;
  CXmlDoc doc;
  std::string userDocument, type;
  if (FindUserCommand(doc, request, userDocument, type) && type == "changeuserwords" && doc.IntoElem()) {
    doc.ResetChildPos();
    std::vector<UserWordItem> items;
    std::size_t refused = 0;
    bool tooMany = false;
    while (doc.FindChildElem("userword")) {
      if (items.size() + refused == m_userDic.Bounds().maxItemsPerCommand) {
        Trace("too many items in one command");
        tooMany = true;
        break;
      }
      UserWordItem item = ReadUserWordItem(doc);
      if (!item.refused.empty()) {
        // Nothing is acknowledged that is not stored as sent; the others are taken.
        Trace(item.type + " item " + std::to_string(items.size() + refused + 1) + " refused: " + item.refused);
        ++refused;
        continue;
      }
      items.push_back(std::move(item));
    }
    if (tooMany || refused != 0) ok = false;
    if (!tooMany && !items.empty()) {
      CUserDicLink::Lock store(m_userDic, userDocument, CUserDicLink::Use::kChange);
      if (!store) {
        // The sender must learn that its changes were not made.
        Trace("no user dictionary or no lock");
        ok = false;
      } else if (!store->AcceptsChanges()) {
        // Its file holds words that could not be read: nothing may replace them.
        Trace("the user dictionary refuses changes");
        ok = false;
        unreadable = true;
      } else if (!ChangesStayWithinBounds(*store, items, m_userDic.Bounds())) {
        Trace("the user dictionary would grow past its bounds");
        ok = false;
      } else {
        Trace("lock ok");
        store->ApplyChanges(ToChanges(items), m_userDic.IsReversed(), m_userDic.IdTime());
        if (m_userDic.SaveHeld() == 0 && !store->Save()) {
          Trace("save failed");
          ok = false;
        }
      }
    }
  }
  reply = ok ? kUserChangesOk : unreadable ? kUserStoreUnreadableChanges : kUserChangesFailed;
  Trace("result=" + reply);
  Trace("CRVMediumMemory::ChangeUserWords exit");
  return ok;
}
