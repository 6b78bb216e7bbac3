// The multi-word search: the phrase as typed, each of its words and the
// shorter forms of each word are looked up by exact sort key; notes in the
// result list say what was found. Paging is in SearchMWPaging.cpp.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/EntryCoder.h"
#include "engine/EntryText.h"
#include "engine/RVMediumMemory.h"
#include "engine/SearchMWPaging.h"
#include "engine/SortKeyBuilder.h"
#include "engine/UserDicStore.h"
#include "foundation/HexCodec.h"
#include "foundation/TextHelpers.h"
#include "foundation/Tokenizer.h"
#include "foundation/XmlDoc.h"

namespace {

// German|English|French; every %s takes the same text. The readers turn
// "lclclcquestionmarklclclc" into a question mark.
constexpr std::string_view kPhraseFound =
    "Exakte \xDC" "bereinstimmung f\xFCr '%s' gefunden|Exact match of '%s' found|"
    "Correspondance exacte trouv\xE9" "e pour '%s'";
constexpr std::string_view kPhraseNotFound =
    "Keine exakte \xDC" "bereinstimmung f\xFCr '%s' gefunden|No exact match of '%s' found|"
    "Aucune correspondance exacte trouv\xE9" "e pour '%s'";
constexpr std::string_view kWordFound =
    "\xDC" "bereinstimmung des Teiles '%s' gefunden|Match for part '%s' found|"
    "Correspondance trouv\xE9" "e pour la partie '%s'";
constexpr std::string_view kWordNotFound =
    "Keine \xDC" "bereinstimmung des Teiles '%s' gefunden|No match for part '%s' found|"
    "Aucune correspondance trouv\xE9" "e pour la partie '%s'";
constexpr std::string_view kShorterForm =
    "Meinten Sie '%s'lclclcquestionmarklclclc|Did you mean '%s'lclclcquestionmarklclclc|"
    "Vouliez-vous dire '%s'lclclcquestionmarklclclc?";

// Marks a note text that had to be cut to fit its one-byte length.
constexpr std::string_view kCutMark = "...";
constexpr std::string_view kNoteSearchWord = "X";
constexpr std::size_t kReplyInitialSize = 32768;
constexpr std::uint32_t kUserLockTimeoutMs = 5000;

// The note template with every %s replaced by `text` (a plain replacement:
// the text is the user's and is never read as a format).
std::string FillNote(std::string_view note, std::string_view text) {
  std::string out;
  out.reserve(note.size() + 3 * text.size());
  for (std::size_t i = 0; i < note.size(); ++i) {
    if (note[i] == '%' && i + 1 < note.size() && note[i + 1] == 's') {
      out += text;
      ++i;
    } else {
      out += note[i];
    }
  }
  return out;
}

// The text of a child of the current element, as the reader gives it; the
// default when there is no such child.
std::string ChildText(CXmlDoc& doc, std::string_view name, std::string_view defaultValue) {
  doc.ResetChildPos();
  return doc.FindChildElem(name) ? doc.GetChildData() : std::string(defaultValue);
}

std::string DictionaryLine(std::string_view id, std::string_view searchWord, std::string_view relation,
                           std::string_view storedText) {
  std::string line;
  line.reserve(96 + id.size() + searchWord.size() + relation.size() + storedText.size());
  line += "<result><id>";
  line += id;
  line += "</id><searchword>";
  line += searchWord;
  line += "</searchword><relation>";
  line += relation;
  line += "</relation><translation>";
  line += storedText;
  line += "</translation></result>";
  return line;
}

// The lookups of one request, their budget and the note ids handed out.
class CMultiWordRun {
 public:
  CMultiWordRun(CRVMediumMemory& engine, int usedDics, bool userDictionary, std::string userDocument)
      : m_engine(engine),
        m_usedDics(usedDics),
        m_userDictionary(userDictionary),
        m_userDocument(std::move(userDocument)) {}

  // Looks `text` up into `lists`; false when the budget is spent (nothing
  // looked up then).
  bool Search(const std::string& text, CMultiWordLists& lists, std::string* firstHeadword) {
    if (m_lookups >= CRVMediumMemory::kMaxPhraseLookups) return false;
    ++m_lookups;
    if (m_usedDics & 1) m_engine.SearchWords(text, lists.keys, lists.lines, lists.ids, firstHeadword);
    if (m_userDictionary && (m_usedDics & 2))
      m_engine.SearchUserWords(text, lists.keys, lists.lines, lists.ids, firstHeadword, m_userDocument);
    return true;
  }

  // Whether one more note id is left.
  bool HasNoteId() const { return m_nextNoteId <= CRVMediumMemory::kLastNoteId; }

  // Appends the next note (empty key, note line, its id text) to `lists`;
  // HasNoteId() must hold.
  void AppendNote(std::string_view note, std::string_view text, CMultiWordLists& lists) {
    const std::int32_t id = m_nextNoteId++;
    lists.keys.emplace_back();
    lists.lines.push_back(NoteLine(note, text, id));
    lists.ids.push_back(std::to_string(id));
  }

 private:
  // The note's result line. Bytes the entry-text code table keeps for itself
  // cannot be stored and show as "?". A text that makes the note too long
  // for the one-byte length of its headword part is cut to the longest
  // start that fits and marked with "...".
  std::string NoteLine(std::string_view note, std::string_view text, std::int32_t id) {
    std::string shown(text);
    const CCodeTable& table = m_engine.GetEntryCodeTable();
    for (char& c : shown)
      if (c == '\0' || table.IsCode(static_cast<unsigned char>(c))) c = '?';
    const auto lineFor = [&](std::string_view filled) {
      const std::string full = FillNote(note, filled);
      return m_engine.FormatResult(id, full, std::string(kNoteSearchWord), {}, full);
    };
    std::string line = lineFor(shown);
    if (!line.empty()) return line;
    // Longer starts take more room, so the longest that fits is found by
    // halving; the empty start always fits.
    std::size_t fits = 0, tooLong = shown.size();
    std::string best = lineFor(kCutMark);
    while (tooLong - fits > 1) {
      const std::size_t middle = fits + (tooLong - fits) / 2;
      std::string candidate = lineFor(shown.substr(0, middle) + std::string(kCutMark));
      if (candidate.empty()) {
        tooLong = middle;
      } else {
        fits = middle;
        best = std::move(candidate);
      }
    }
    // Not even the cut mark fits (no key): the note keeps its place, empty.
    return best.empty() ? DictionaryLine(std::to_string(id), kNoteSearchWord, {}, {}) : best;
  }

  CRVMediumMemory& m_engine;
  int m_usedDics;
  bool m_userDictionary;
  std::string m_userDocument;
  int m_lookups = 0;
  std::int32_t m_nextNoteId = CRVMediumMemory::kFirstNoteId;
};

// Looks up the shorter forms of `token` (cut from the end, then from the
// start, longest first) and appends each found one with its note. False
// when the run ran out of lookups or note ids.
bool SearchShorterForms(CMultiWordRun& run, const std::string& token, CMultiWordLists& result) {
  for (const bool fromEnd : {true, false}) {
    std::string form = token;
    while (form.size() > 3) {
      if (fromEnd)
        form.pop_back();
      else
        form.erase(0, 1);
      CMultiWordLists found;
      std::string headword;
      if (!run.Search(form, found, &headword)) return false;
      if (found.lines.empty()) continue;
      if (!run.HasNoteId()) return false;
      StripMarkers(headword);
      run.AppendNote(kShorterForm, headword, result);
      result.Append(found);
    }
  }
  return true;
}

}  // namespace

bool CRVMediumMemory::SearchMW(const std::string& request, std::string& reply, int mergeUserEntries) {
  CXmlDoc doc;
  doc.SetDoc(request);
  return SearchMWParsed(doc, request, reply, mergeUserEntries);
}

bool CRVMediumMemory::SearchMWParsed(CXmlDoc& doc, const std::string& request, std::string& reply,
                                     int mergeUserEntries) {
  Trace("CRVMediumMemory::SearchMW reached");
  if (IsTraceOn()) Trace("data: " + request);
  doc.ResetPos();
  if (!doc.FindElem("xml")) {
    Trace("CRVMediumMemory::SearchMW exit");
    return true;
  }
  // The optional user element precedes the command, which is then looked up
  // among the children after it.
  const std::string userDocument = ReadUserDocument(doc);
  if (!doc.FindChildElem("command") || doc.GetChildAttrib("type") != "searchmw" || !doc.IntoElem()) {
    Trace("CRVMediumMemory::SearchMW exit");
    return true;
  }
  const bool up = ChildText(doc, "direction", "up") == "up";
  const std::string startId = ChildText(doc, "startid", "");
  const std::string userStartId = ChildText(doc, "userstartid", "");
  std::string phrase = ChildText(doc, "word", "");
  // As atol reads them; a number beyond the int range gives its bound.
  const int results = static_cast<int>(LeadingNumber(ChildText(doc, "results", "100"), INT32_MAX, NumberRule::kAtol));
  const int usedDics = static_cast<int>(LeadingNumber(ChildText(doc, "useddics", "3"), INT32_MAX, NumberRule::kAtol));
  if (phrase.size() > kMaxPhraseLength) phrase.resize(kMaxPhraseLength);

  CMultiWordRun run(*this, usedDics, mergeUserEntries != 0, userDocument);
  CMultiWordLists result;
  run.Search(phrase, result, nullptr);
  {
    CMultiWordLists note;
    run.AppendNote(result.lines.empty() ? kPhraseNotFound : kPhraseFound, phrase, note);
    note.Append(result);
    result = std::move(note);
  }

  CTokenizer tokenizer;
  const int tokens = std::min(tokenizer.Tokenize(phrase, " -/", "", '"', true), kMaxPhraseTokens);
  bool more = true;
  for (int i = 0; i < tokens && more; ++i) {
    std::string token;
    if (!tokenizer.GetToken(i, token)) continue;
    if (tokenizer.GetCount() >= 2) {
      CMultiWordLists found;
      more = run.Search(token, found, nullptr) && run.HasNoteId();
      if (!more) break;
      run.AppendNote(found.lines.empty() ? kWordNotFound : kWordFound, token, result);
      result.Append(found);
    }
    more = SearchShorterForms(run, token, result);
  }

  PageMultiWordResults(result, up, startId, userStartId, results);
  if (ReplaceCompTextsOn()) ReplaceCompTexts(result.lines);

  std::string text;
  text.reserve(kReplyInitialSize);
  text += "<xml><search><language>";
  text += GetLanguageId();
  text += "</language><direction>";
  text += up ? "up" : "down";
  text += "</direction></search>";
  for (const std::string& line : result.lines) text += line;
  text += "</xml>";
  reply = std::move(text);
  Trace("CRVMediumMemory::SearchMW exit");
  return true;
}

int CRVMediumMemory::SearchWords(const std::string& text, std::vector<std::string>& keys,
                                 std::vector<std::string>& lines, std::vector<std::string>& ids,
                                 std::string* firstHeadword) {
  Trace("CRVMediumMemory::SearchWords reached");
  if (IsTraceOn()) Trace("word=" + text);
  const std::string key = GetSortKey(GetLanguageId(), text);
  int count = 0;
  CEntryReader reader = OpenEntryReader();
  for (int position = SearchWord(text); position >= 0 && position < GetIndexCount(); ++position) {
    // Compared up to a NUL in the key, as the first-entry lookup compares.
    if (std::strcmp(GetIndexRecord(position).searchWord, key.c_str()) != 0) break;
    Trace("Found word");
    if (firstHeadword != nullptr && firstHeadword->empty()) {
      const std::string stored = reader.ReadStored(position);
      std::string headword, translation;
      const CEntryCoder coder(GetEntryCodeTable(), GetContentCipher());
      if (!stored.empty() && coder.DecodeWordTrans(key, stored, headword, translation))
        *firstHeadword = std::move(headword);
    }
    if (AppendResultById(position, keys, lines, reader)) {
      ids.push_back(std::to_string(position));
      ++count;
    }
  }
  Trace("CRVMediumMemory::SearchWords exit");
  return count;
}

int CRVMediumMemory::SearchUserWords(const std::string& text, std::vector<std::string>& keys,
                                     std::vector<std::string>& lines, std::vector<std::string>& ids,
                                     std::string* firstWord, const std::string& userDocument) {
  Trace("CRVMediumMemory::SearchUserWords reached");
  if (IsTraceOn()) Trace("word=" + text);
  const std::string key = GetSortKey(GetLanguageId(), text);
  int count = 0;
  CUserDicStore* const root = m_userDic.Store();
  CUserDicBase* store = root != nullptr ? root->GetUserStore(userDocument) : nullptr;
  if (store != nullptr && store->LockForReading(kUserLockTimeoutMs)) {
    Trace("locking ok");
    store->SetReversed(m_userDic.IsReversed());
    for (int i = 0; i < store->GetCount(); ++i) {
      const std::string& entryKey = store->GetSortKey(i);
      const int order = CompareSortKeys(entryKey, key);
      if (order > 0) break;  // the store is sorted by sort key
      if (order < 0) continue;
      if (firstWord != nullptr && firstWord->empty()) *firstWord = store->GetWord(i);
      const std::string& category = store->GetCat(i);
      const std::string& category2 = store->GetCat2(i);
      std::string relation = !category.empty() && !category2.empty() ? category + " - " + category2
                             : !category.empty()                      ? category
                                                                      : category2;
      keys.push_back(entryKey);
      lines.push_back(FormatUserResult(store->GetId(i), store->GetStatus(i), entryKey, relation,
                                       store->GetWord(i), store->GetWord2(i)));
      ids.push_back(store->GetId(i));
      ++count;
    }
    store->UnlockAfterReading();
  }
  Trace("CRVMediumMemory::SearchUserWords exit");
  return count;
}

bool CRVMediumMemory::AppendResultById(int position, std::vector<std::string>& keys,
                                       std::vector<std::string>& lines) {
  CEntryReader reader = OpenEntryReader();
  return AppendResultById(position, keys, lines, reader);
}

bool CRVMediumMemory::AppendResultById(int position, std::vector<std::string>& keys, std::vector<std::string>& lines,
                                       CEntryReader& reader) {
  const std::string stored = reader.ReadStored(position);
  if (stored.empty()) return false;
  const CIndexRecord& record = GetIndexRecord(position);
  keys.emplace_back(record.searchWord);
  lines.push_back(DictionaryLine(std::to_string(position), record.searchWord, record.category, stored));
  return true;
}

std::string CRVMediumMemory::FormatResult(std::int32_t id, const std::string& headword,
                                          const std::string& searchWord, const std::string& relation,
                                          const std::string& translation) {
  const CEntryCoder coder(GetEntryCodeTable(), GetContentCipher());
  std::string stored;
  if (!coder.EncodeWordTrans(headword, translation, stored)) return {};
  return DictionaryLine(std::to_string(id), searchWord, relation, stored);
}

std::string CRVMediumMemory::FormatUserResult(const std::string& id, std::int32_t status,
                                              const std::string& sortKey, const std::string& relation,
                                              const std::string& word, const std::string& word2) {
  // Ids and sort keys come from peers' changes; escaping keeps them from
  // breaking the reply, and every reader decodes them again.
  return "<result><id>" + XmlEscape(id) + "</id><status>" +
         std::to_string(static_cast<std::uint16_t>(status)) + "</status><searchword>" + XmlEscape(sortKey) +
         ".</searchword><relation>" + HexEncode(relation) + "</relation><translation>" + HexEncode(word) + "|" +
         HexEncode(word2) + "</translation></result>";
}
