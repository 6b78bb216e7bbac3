// The exact and like-pattern search of CRVMediumMemory: the "search" command,
// the index walk, the lookup of a word's first entry and the search with split
// parameters. The entry texts are read by engine/EntryReader.h.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/EntryCoder.h"
#include "engine/EntryText.h"
#include "engine/RVMediumMemory.h"
#include "engine/SortKeyBuilder.h"
#include "foundation/Base64Coder.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"

namespace {

constexpr const char* kSearchFailedReply =
    "<xml><system type=\"error\" error=\"Der Server konnte die Suchabfrage nicht behandeln|server error. "
    "Search failed.\" errorno=\"-5\"></system></xml>";

// Keys come from outside; a NUL would end them early in the byte compares.
std::string CutAtNul(std::string text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

// The number at the start of `text` as atol reads it (blanks, a sign,
// digits), saturated instead of overflowing.
std::int64_t ReadLeadingNumber(std::string_view text) {
  return LeadingNumber(text, std::int64_t{1} << 40, NumberRule::kAtol);
}

// The search key without the part to mark ("HAUS|TUER" -> "HAUS"): the walk
// starts at that part, and it is the word a base form is looked up for.
std::string_view WithoutHighlight(std::string_view key) { return key.substr(0, key.rfind('|')); }

void AppendResultLineHead(std::string& out, std::int64_t id, std::string_view searchWord, std::string_view relation) {
  char number[24];
  const auto printed = std::to_chars(number, number + sizeof number, id);
  out += "<result><id>";
  out.append(number, printed.ptr);
  out += "</id><searchword>";
  AppendMarkupEscaped(out, searchWord);
  out += "</searchword><relation>";
  AppendMarkupEscaped(out, relation);
  out += "</relation><translation>";
}

constexpr std::string_view kResultLineTail = "</translation></result>";

void AppendResultLine(std::string& out, std::int64_t id, std::string_view searchWord, std::string_view relation,
                      std::string_view storedText) {
  AppendResultLineHead(out, id, searchWord, relation);
  out += storedText;  // base64: nothing to escape
  out += kResultLineTail;
}

// The search key of a typed word that carries a highlight text after "|":
// both parts keyed, joined by "|".
std::string KeyWithHighlight(const std::string& language, const std::string& typed) {
  const std::size_t bar = typed.rfind('|');
  return GetSortKey(language, std::string_view(typed).substr(0, bar)) + "|" +
         GetSortKey(language, std::string_view(typed).substr(bar + 1));
}

}  // namespace

std::string CRVMediumMemory::ReadUserDocument(CXmlDoc& request) {
  request.ResetChildPos();
  if (!request.FindChildElem("user") || !request.IntoElem()) {
    request.ResetChildPos();
    return {};
  }
  const std::string account = GetChildValue(request, "accountid", "", false);
  const std::string user = GetChildValue(request, "userid", "", false);
  request.OutOfElem();
  // The store reads the values back decoded twice (element data, then
  // XmlUnescape), so they are escaped twice: no value can add markup.
  return "<xml><user><accountid>" + XmlEscape(XmlEscape(account)) + "</accountid><userid>" +
         XmlEscape(XmlEscape(user)) + "</userid></user></xml>";
}

namespace {

// The quick tests before the substring test: a word can contain the pattern
// only when its letter mask holds every letter bit of the pattern and its
// pair mask every pair bit of the pattern.
struct PatternMasks {
  const std::uint32_t* letters;
  const std::uint64_t* pairs;
  std::uint32_t letterMask;
  std::uint64_t pairMask;
  bool Match(std::int64_t i) const {
    return (letters[i] & letterMask) == letterMask && (pairs[i] & pairMask) == pairMask;
  }
  // Whether none of the `count` records from `from` passes (loops the
  // compiler turns into vector code; the letters, being smaller, first).
  bool NoneFrom(std::int64_t from, std::int64_t count) const {
    int matches = 0;
    for (std::int64_t i = from; i < from + count; ++i) matches += (letters[i] & letterMask) == letterMask;
    if (matches == 0) return true;
    matches = 0;
    for (std::int64_t i = from; i < from + count; ++i)
      matches += ((letters[i] & letterMask) == letterMask) & ((pairs[i] & pairMask) == pairMask);
    return matches == 0;
  }
};

// The first position from `p` in direction `d` that passes the quick tests;
// -1 or `total` when there is none. Aligned blocks without one are passed in
// one step.
std::int64_t NextMaskMatch(const PatternMasks& masks, std::int64_t p, std::int64_t total, int d) {
  constexpr std::int64_t kBlock = 64;
  while (p >= 0 && p < total) {
    if (masks.Match(p)) return p;
    if (d > 0 && p % kBlock == 0 && p + kBlock <= total && masks.NoneFrom(p, kBlock)) {
      p += kBlock;
    } else if (d < 0 && (p + 1) % kBlock == 0 && masks.NoneFrom(p + 1 - kBlock, kBlock)) {
      p -= kBlock;
    } else {
      p += d;
    }
  }
  return p;
}

}  // namespace

// One walk over the index: the keys without their highlight texts, the
// like pattern's quick tests, the coder and the entry reader.
struct CRVMediumMemory::CWalk {
  CWalk(CRVMediumMemory& engine, int direction, std::string searchKey, std::string typedSearchWord,
        const std::string& likePatternIn, const std::string& typedLike, std::vector<CSearchResultRecord>* out)
      : d(direction > 0 ? 1 : -1),
        highlightKey(SplitOffHighlight(searchKey)),
        typedHighlight(SplitOffHighlight(typedSearchWord)),
        key(CutAtNul(std::move(searchKey))),
        typedWord(std::move(typedSearchWord)),
        likePattern(CutAtNul(likePatternIn)),
        typedLikePattern(typedLike),
        records(out),
        plain(likePattern.empty() && highlightKey.empty() && out == nullptr),
        total(engine.m_entryIndex.Searchable()),
        mask(ComputeLikePattern(likePattern)),
        masks{engine.m_entryIndex.LetterMasks(), engine.m_entryIndex.PairMasks(), mask,
              CEntryIndex::BytePairMask(likePattern)},
        coder(engine.GetEntryCodeTable(), engine.m_contentCipher, engine.EngineTrace()),
        reader(engine.OpenEntryReader()) {}

  // Cuts the text after the last "|" off `text` and gives it (empty without one).
  static std::string SplitOffHighlight(std::string& text) {
    const std::size_t bar = text.rfind('|');
    if (bar == std::string::npos) return {};
    std::string highlight = text.substr(bar + 1);
    text.resize(bar);
    return highlight;
  }

  const int d;  // +1 up, -1 down
  const std::string highlightKey, typedHighlight;
  const std::string key, typedWord;
  const std::string likePattern;
  const std::string& typedLikePattern;
  std::vector<CSearchResultRecord>* const records;
  // Nothing to mark or decode: stored texts go straight into the lines.
  const bool plain;
  // The records the tables cover (none before set-up).
  const std::int64_t total;
  // The letter mask test (and the pair mask test, which lets far fewer
  // words through to the substring test) as the walk's quick test.
  const std::uint32_t mask;
  const PatternMasks masks;
  const CEntryCoder coder;
  CEntryReader reader;
};

EntryTrace CRVMediumMemory::EngineTrace() {
  if (!IsTraceOn()) return {};
  return [this](const std::string& text) { Trace(text); };
}

bool CRVMediumMemory::SearchPrivMain(std::vector<std::string_view>& keys, std::vector<std::string>& lines,
                                     std::string searchKey, std::string typedSearchWord,
                                     const std::string& likePattern, const std::string& typedLikePattern,
                                     int direction, std::int64_t startId, std::int64_t count, int& likeCount,
                                     int& found, std::vector<CSearchResultRecord>* records) {
  Trace("CRVMediumMemory::SearchPrivMain reached");
  if (IsTraceOn()) TraceWalkRequest(searchKey, typedSearchWord, likePattern, typedLikePattern, direction, startId, count);
  CWalk walk(*this, direction, std::move(searchKey), std::move(typedSearchWord), likePattern, typedLikePattern,
             records);
  const bool result = WalkPage(walk, WalkStart(walk, startId), std::min(count, kMaxSearchResults), keys, lines, found);
  // The like-match count covers the whole index, whatever the page.
  if (result && !walk.likePattern.empty()) likeCount = CountLikeMatches(walk, likeCount);
  Trace("CRVMediumMemory::SearchPrivMain exit");
  return result;
}

void CRVMediumMemory::TraceWalkRequest(const std::string& searchKey, const std::string& typedSearchWord,
                                       const std::string& likePattern, const std::string& typedLikePattern,
                                       int direction, std::int64_t startId, std::int64_t count) {
  Trace("sw=" + searchKey + ", osw=" + typedSearchWord);
  Trace("lp=" + likePattern + ", olp=" + typedLikePattern);
  char text[96];
  std::snprintf(text, sizeof text, "pos: %d, %lld, %lld", direction, static_cast<long long>(startId),
                static_cast<long long>(count));
  Trace(text);
}

std::int64_t CRVMediumMemory::WalkStart(const CWalk& walk, std::int64_t startId) const {
  std::int64_t p = 0;
  if (startId != 0) p = startId + walk.d;
  else if (!walk.key.empty()) p = m_entryIndex.StartPosition(walk.key);
  // Skipping the records on the wrong side of the key: one binary search
  // instead of a record-by-record walk, with the same result.
  if (m_entryIndex.IsSorted() && !walk.key.empty() && p >= 0 && p < walk.total)
    p = walk.d > 0 ? m_entryIndex.FirstNotLower(p, walk.total, walk.key) : m_entryIndex.LastNotHigher(p, walk.key);
  return p;
}

bool CRVMediumMemory::WalkPage(CWalk& walk, std::int64_t p, std::int64_t n, std::vector<std::string_view>& keys,
                               std::vector<std::string>& lines, int& found) {
  const auto expected = static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, 64));
  keys.reserve(keys.size() + expected);
  lines.reserve(lines.size() + expected);
  while (n > 0 && p >= 0 && p < walk.total) {
    if (walk.mask != 0 && !walk.masks.Match(p)) {
      // Records without the pattern's letters go by in blocks.
      p = NextMaskMatch(walk.masks, p, walk.total, walk.d);
      continue;
    }
    const CIndexRecord& record = m_entryIndex.Record(p);
    const int compared = walk.key.empty() ? 0 : CEntryIndex::ComparePrefix(record.searchWord, walk.key);
    bool skip = walk.d > 0 ? compared < 0 : compared > 0;
    if (!skip && walk.mask != 0) skip = std::strstr(record.searchWord, walk.likePattern.c_str()) == nullptr;
    if (!skip) {
      keys.emplace_back(record.searchWord);
      if (!AppendWalkEntry(walk, p, n, lines)) return false;
      if (walk.mask == 0 && walk.key == keys.back()) found = 1;
      --n;
    }
    p += walk.d;
  }
  return true;
}

bool CRVMediumMemory::AppendWalkEntry(CWalk& walk, std::int64_t p, std::int64_t ahead,
                                      std::vector<std::string>& lines) {
  const CIndexRecord& record = m_entryIndex.Record(p);
  const std::string_view searchWord(record.searchWord);
  const std::string_view category(record.category);
  std::string_view bytes;
  if (!walk.reader.ReadBytes(static_cast<int>(p), walk.d, ahead, bytes)) return false;
  std::string& line = lines.emplace_back();
  line.reserve(96 + (bytes.size() + 2) / 3 * 4 + 2 * searchWord.size() + category.size());
  if (walk.plain) {
    AppendResultLineHead(line, p, searchWord, category);
    AppendBase64(line, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    line += kResultLineTail;
    return true;
  }
  std::string stored;
  AppendBase64(stored, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (!walk.likePattern.empty())
    walk.coder.MarkLikePatternEncoded(record.searchWord, stored, walk.typedLikePattern, walk.likePattern);
  else if (!walk.highlightKey.empty())
    walk.coder.MarkLikePatternEncoded(record.searchWord, stored, walk.typedHighlight, walk.highlightKey);
  if (walk.records != nullptr) {
    CSearchResultRecord entry;
    entry.id = std::to_string(p);
    walk.coder.DecodeWordTrans(record.searchWord, stored, entry.headword, entry.translation);
    entry.searchWord = record.searchWord;
    entry.category = record.category;
    walk.records->push_back(std::move(entry));
  }
  AppendResultLine(line, p, searchWord, category, stored);
  return true;
}

int CRVMediumMemory::CountLikeMatches(const CWalk& walk, int likeCount) const {
  for (std::int64_t i = NextMaskMatch(walk.masks, 0, walk.total, 1); i < walk.total && likeCount <= kMaxLikeCount;
       i = NextMaskMatch(walk.masks, i + 1, walk.total, 1)) {
    if (std::strstr(m_entryIndex.Record(i).searchWord, walk.likePattern.c_str()) != nullptr) ++likeCount;
  }
  return likeCount;
}

int CRVMediumMemory::SearchWord(const std::string& word) {
  Trace("CRVMediumMemory::SearchWord reached");
  if (IsTraceOn()) Trace("word=" + word);
  const std::string key = CutAtNul(GetSortKey(m_languageId, word));
  const std::int64_t total = m_entryIndex.Count();
  std::int64_t p = key.empty() ? m_entryIndex.FirstTwoLetters('A', 'A') : m_entryIndex.StartPosition(key);
  if (m_entryIndex.IsSorted() && p >= 0 && p < total) p = m_entryIndex.FirstNotLower(p, total, key);
  int result = -1;
  for (; p >= 0 && p < total; ++p) {
    const int compared = CEntryIndex::ComparePrefix(m_entryIndex.Record(p).searchWord, key);
    if (compared == 0) {
      Trace("word found");
      result = static_cast<int>(p);
      break;
    }
    if (compared > 0) break;
  }
  Trace("CRVMediumMemory::SearchWord exit");
  return result;
}

bool CRVMediumMemory::Search(const std::string& request, std::string& reply, int mergeUserEntries) {
  CXmlDoc doc;
  doc.SetDoc(request);
  return SearchParsed(doc, request, reply, mergeUserEntries);
}

// The fields of a search command as the search uses them.
struct CRVMediumMemory::CSearchCommand {
  std::string userDocument;
  int direction = 1;
  std::int64_t startId = 0;
  std::string userStartId;
  std::string searchKey;  // with "|HIGHLIGHT" when the typed word has one
  std::string typedSearchWord;
  std::string likePattern;
  std::string typedLikePattern;
  std::int64_t count = 0;
  std::int64_t usedDics = 3;
};

bool CRVMediumMemory::SearchParsed(CXmlDoc& doc, const std::string& request, std::string& reply,
                                   int mergeUserEntries) {
  Trace("CRVMediumMemory::Search reached");
  if (IsTraceOn()) Trace("data: " + request);
  CSearchCommand command;
  if (ReadSearchCommand(doc, command)) {
    int found = command.searchKey.empty() ? 1 : 0;
    int likeCount = 0;
    std::vector<std::string> lines;
    if (CollectSearchLines(command, mergeUserEntries, lines, likeCount, found))
      reply = WriteSearchReply(command, found, likeCount, lines);
    else
      reply = kSearchFailedReply;
  }
  Trace("CRVMediumMemory::Search exit");
  return true;
}

bool CRVMediumMemory::ReadSearchCommand(CXmlDoc& doc, CSearchCommand& command) const {
  doc.ResetPos();
  if (!doc.FindElem("xml")) return false;
  command.userDocument = ReadUserDocument(doc);
  if (!doc.FindChildElem("command") || doc.GetChildAttrib("type") != "search" || !doc.IntoElem()) return false;
  // The first child of each name counts; one pass over the children.
  enum Field { kDirection, kStartId, kUserStartId, kSearchWord, kOrigSearchWord, kLikePattern, kOrigLikePattern,
               kResults, kUsedDics, kFieldCount };
  static constexpr std::string_view kNames[kFieldCount] = {"direction",   "startid",         "userstartid",
                                                           "searchword",  "origsearchword",  "likepattern",
                                                           "origlikepattern", "results",     "useddics"};
  std::string fields[kFieldCount];
  bool seen[kFieldCount] = {};
  doc.ResetChildPos();
  while (doc.FindChildElem()) {
    const std::string_view name = doc.TagNameAt(doc.GetChildPos());
    for (int f = 0; f < kFieldCount; ++f) {
      if (!seen[f] && name == kNames[f]) {
        fields[f] = doc.GetChildData();
        seen[f] = true;
        break;
      }
    }
  }
  // Absent fields read as these.
  auto fieldOr = [&](Field f, std::string_view absent) { return seen[f] ? std::string_view(fields[f]) : absent; };
  command.direction = fieldOr(kDirection, "up") == "up" ? 1 : -1;
  command.startId = ReadLeadingNumber(fields[kStartId]);
  command.userStartId = std::move(fields[kUserStartId]);
  command.typedSearchWord = std::move(fields[kOrigSearchWord]);
  command.searchKey = command.typedSearchWord.find('|') != std::string::npos
                          ? KeyWithHighlight(m_languageId, command.typedSearchWord)
                          : std::move(fields[kSearchWord]);
  command.likePattern = std::move(fields[kLikePattern]);
  command.typedLikePattern = std::move(fields[kOrigLikePattern]);
  command.count = std::min(ReadLeadingNumber(fieldOr(kResults, "100")), kMaxSearchResults);
  command.usedDics = ReadLeadingNumber(fieldOr(kUsedDics, "3"));
  return true;
}

bool CRVMediumMemory::CollectSearchLines(const CSearchCommand& command, int mergeUserEntries,
                                         std::vector<std::string>& lines, int& likeCount, int& found) {
  std::vector<std::string_view> keys;
  if ((command.usedDics & 1) &&
      !SearchPrivMain(keys, lines, command.searchKey, command.typedSearchWord, command.likePattern,
                      command.typedLikePattern, command.direction, command.startId, command.count, likeCount,
                      found, nullptr)) {
    return false;
  }
  if (mergeUserEntries != 0 && (command.usedDics & 2))
    AddUserEntries(keys, lines, command.searchKey, command.typedSearchWord, command.likePattern,
                   command.typedLikePattern, command.direction, command.userStartId, command.count, likeCount,
                   found, nullptr, command.userDocument);
  if (ReplaceCompTextsOn()) ReplaceCompTexts(lines);
  return true;
}

std::string CRVMediumMemory::WriteSearchReply(const CSearchCommand& command, int found, int likeCount,
                                              const std::vector<std::string>& lines) {
  std::string out;
  std::size_t size = 64;
  for (const std::string& l : lines) size += l.size();
  out.reserve(size + 1024);
  out += "<xml><search><language>";
  AppendMarkupEscaped(out, m_languageId);
  out += "</language><direction>";
  out += command.direction > 0 ? "up" : "down";
  out += "</direction>";
  if (found == 0) {
    if (const CBaseFormRecord* base = BaseFormNoteFor(command.searchKey)) {
      out += "<noexactmatch><word>";
      AppendMarkupEscaped(out, base->word);
      out += "</word><baseword>";
      AppendMarkupEscaped(out, base->baseWord);
      out += "</baseword><descger>";
      AppendMarkupEscaped(out, base->descriptionGerman);
      out += "</descger><desceng>";
      AppendMarkupEscaped(out, base->descriptionEnglish);
      out += "</desceng></noexactmatch>";
    }
  }
  out += "<resultcount>";
  out += std::to_string(likeCount);
  out += "</resultcount></search>";
  for (const std::string& l : lines) out += l;
  out += "</xml>";
  return out;
}

const CBaseFormRecord* CRVMediumMemory::BaseFormNoteFor(const std::string& searchKey) {
  const CBaseFormRecord* base = FindBaseForm(WithoutHighlight(searchKey));
  return base != nullptr && SearchWord(base->baseWord) >= 0 ? base : nullptr;
}

bool CRVMediumMemory::SearchParams(const std::string& word, const std::string& likePattern,
                                   const std::string& direction, std::int64_t startId,
                                   const std::string& userStartId, std::int64_t count, int& likeCount,
                                   int usedDics, int mergeUserEntries, std::vector<CSearchResultRecord>& records,
                                   const std::string& userDocument) {
  Trace("CRVMediumMemory::Search(params) reached");
  const std::string searchKey = word.find('|') != std::string::npos ? KeyWithHighlight(m_languageId, word)
                                                                     : GetSortKey(m_languageId, word);
  const std::string likeKey = GetSortKey(m_languageId, likePattern);
  const int d = direction == "up" ? 1 : -1;
  int found = searchKey.empty() ? 1 : 0;
  int counter = 0;
  std::vector<std::string_view> keys;
  std::vector<std::string> lines;
  bool result = true;
  if (usedDics & 1)
    result = SearchPrivMain(keys, lines, searchKey, word, likeKey, likePattern, d, startId, count, counter, found,
                            &records);
  if (result) {
    if (mergeUserEntries != 0 && (usedDics & 2))
      AddUserEntries(keys, lines, searchKey, word, likeKey, likePattern, d, userStartId, count, counter, found,
                     &records, userDocument);
    if (ReplaceCompTextsOn()) ApplyCharReplacersToUserEntries(records);
    if (found == 0) {
      if (const CBaseFormRecord* base = BaseFormNoteFor(searchKey)) {
        CSearchResultRecord note;
        note.id = "9999999";
        note.headword = base->word;
        note.category = std::string(base->descriptionGerman) + " - " + base->descriptionEnglish;
        note.translation = base->baseWord;
        records.push_back(std::move(note));
      }
    }
  }
  likeCount = counter;
  Trace("CRVMediumMemory::Search(params) exit");
  return result;
}
