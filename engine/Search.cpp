// The exact and like-pattern search of CRVMediumMemory: the "search" command,
// the index walk, the lookup of a word's first entry and the search with split
// parameters. The entry texts are read in engine/EntryReading.cpp.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/EntryCoder.h"
#include "engine/EntryText.h"
#include "engine/FileSetFormat.h"
#include "engine/RVMediumMemory.h"
#include "engine/SortKeyBuilder.h"
#include "foundation/Base64Coder.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"

namespace {

constexpr const char* kSearchFailedReply =
    "<xml><system type=\"error\" error=\"Der Server konnte die Suchabfrage nicht behandeln|server error. "
    "Search failed.\" errorno=\"-5\"></system></xml>";
bool IsUpperLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// Keys come from outside; a NUL would end them early in the byte compares.
std::string CutAtNul(std::string text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

// The number at the start of `text` as atol reads it (blanks, a sign,
// digits), saturated instead of overflowing.
std::int64_t ReadLeadingNumber(std::string_view text) {
  return LeadingNumber(text, std::int64_t{1} << 40, NumberStart::kAtol);
}

// The search key without the part to mark ("HAUS|TUER" -> "HAUS"): the walk
// starts at that part, and it is the word a base form is looked up for.
std::string_view WithoutHighlight(std::string_view key) { return key.substr(0, key.rfind('|')); }

// One bit (of 64) for each pair of neighbouring bytes of `text`. A text holds
// every pair of each text it contains, so containment implies the bit subset.
std::uint64_t BytePairMask(std::string_view text) {
  std::uint64_t mask = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const std::uint32_t pair = static_cast<std::uint32_t>(static_cast<unsigned char>(text[i - 1])) << 8 |
                               static_cast<unsigned char>(text[i]);
    mask |= std::uint64_t{1} << ((pair * 0x9E3779B1u) >> 26);
  }
  return mask;
}

// Compares a search word with `key` over the key's length, bytes unsigned;
// a word that ends first compares lower.
int ComparePrefix(const char* word, std::string_view key) {
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto a = static_cast<unsigned char>(word[i]);
    const auto b = static_cast<unsigned char>(key[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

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

void CRVMediumMemory::PrepareSearchTables() {
  const auto count = static_cast<std::size_t>(std::max(0, m_indexCount));
  m_letterMasks.resize(count);
  m_pairMasks.resize(count);
  bool sorted = true;
  for (std::size_t i = 0; i < count; ++i) {
    const CIndexRecord& record = m_index[i];
    m_letterMasks[i] = record.letterMask;
    m_pairMasks[i] = BytePairMask(record.searchWord);
    if (i > 0 && std::strcmp(m_index[i - 1].searchWord, record.searchWord) > 0) sorted = false;
  }
  m_indexSorted = sorted;
}

std::int64_t CRVMediumMemory::StartPosition(std::string_view key) const {
  // The table only for two capitals; a first capital alone gives its row's
  // start, anything else the start of the index.
  const auto first = static_cast<unsigned char>(key[0]);
  if (!IsUpperLetter(first)) return 0;
  const auto second = key.size() >= 2 ? static_cast<unsigned char>(key[1]) : 'A';
  return GetFirstTwoLetters(static_cast<char>(first), static_cast<char>(IsUpperLetter(second) ? second : 'A'));
}

namespace {

// With an index that ascends by search word, "compares lower than the key
// over its length" holds for a prefix of the index and "compares higher" for
// a suffix, so both bounds are found by binary search.
std::int64_t FirstNotLower(const CRVMediumMemory& engine, std::int64_t from, std::int64_t count,
                           std::string_view key) {
  std::int64_t low = from, high = count;
  while (low < high) {
    const std::int64_t mid = low + (high - low) / 2;
    if (ComparePrefix(engine.GetIndexRecord(static_cast<int>(mid)).searchWord, key) < 0) low = mid + 1;
    else high = mid;
  }
  return low;
}

std::int64_t LastNotHigher(const CRVMediumMemory& engine, std::int64_t from, std::string_view key) {
  std::int64_t low = 0, high = from + 1;  // first higher in [0, from + 1)
  while (low < high) {
    const std::int64_t mid = low + (high - low) / 2;
    if (ComparePrefix(engine.GetIndexRecord(static_cast<int>(mid)).searchWord, key) > 0) high = mid;
    else low = mid + 1;
  }
  return low - 1;
}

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

bool CRVMediumMemory::SearchPrivMain(std::vector<std::string_view>& keys, std::vector<std::string>& lines,
                                     std::string searchKey, std::string typedSearchWord,
                                     const std::string& likePatternIn, const std::string& typedLikePattern,
                                     int direction, std::int64_t startId, std::int64_t count, int& likeCount,
                                     int& found, std::vector<CSearchResultRecord>* records) {
  Trace("CRVMediumMemory::SearchPrivMain reached");
  if (m_trace) {
    Trace("sw=" + searchKey + ", osw=" + typedSearchWord);
    Trace("lp=" + likePatternIn + ", olp=" + typedLikePattern);
    char text[96];
    std::snprintf(text, sizeof text, "pos: %d, %lld, %lld", direction, static_cast<long long>(startId),
                  static_cast<long long>(count));
    Trace(text);
  }
  const int d = direction > 0 ? 1 : -1;
  std::string highlightKey, typedHighlight;
  if (const std::size_t bar = searchKey.rfind('|'); bar != std::string::npos) {
    highlightKey = searchKey.substr(bar + 1);
    searchKey.resize(bar);
  }
  if (const std::size_t bar = typedSearchWord.rfind('|'); bar != std::string::npos) {
    typedHighlight = typedSearchWord.substr(bar + 1);
    typedSearchWord.resize(bar);
  }
  const std::string key = CutAtNul(std::move(searchKey));
  const std::string likePattern = CutAtNul(likePatternIn);
  std::int64_t n = std::min(count, kMaxSearchResults);
  // The tables cover what set-up loaded (none before set-up).
  const std::int64_t total = std::min<std::int64_t>(m_indexCount, static_cast<std::int64_t>(m_letterMasks.size()));

  std::int64_t p = 0;
  if (startId != 0) p = startId + d;
  else if (!key.empty()) p = StartPosition(key);
  // Skipping the records on the wrong side of the key: one binary search
  // instead of a record-by-record walk, with the same result.
  if (m_indexSorted && !key.empty() && p >= 0 && p < total)
    p = d > 0 ? FirstNotLower(*this, p, total, key) : LastNotHigher(*this, p, key);
  const std::uint32_t mask = ComputeLikePattern(likePattern);

  EntryTrace trace;
  if (m_trace) trace = [this](const std::string& text) { Trace(text); };
  const CEntryCoder coder(GetEntryCodeTable(), m_contentCipher, trace);
  bool result = true;
  CTransWindow window;
  const bool plain = likePattern.empty() && highlightKey.empty() && records == nullptr;
  const auto expected = static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, 64));
  keys.reserve(keys.size() + expected);
  lines.reserve(lines.size() + expected);
  // The letter mask test (and the pair mask test, which lets far fewer
  // words through to the substring test) as the walk's quick test.
  const PatternMasks masks{m_letterMasks.data(), m_pairMasks.data(), mask, BytePairMask(likePattern)};
  while (n > 0 && p >= 0 && p < total) {
    if (mask != 0 && !masks.Match(p)) {
      // Records without the pattern's letters go by in blocks.
      p = NextMaskMatch(masks, p, total, d);
      continue;
    }
    const CIndexRecord& record = m_index[static_cast<std::size_t>(p)];
    const int compared = key.empty() ? 0 : ComparePrefix(record.searchWord, key);
    bool skip = d > 0 ? compared < 0 : compared > 0;
    if (!skip && mask != 0) skip = std::strstr(record.searchWord, likePattern.c_str()) == nullptr;
    if (!skip) {
      const std::string_view searchWord(record.searchWord);
      const std::string_view category(record.category);
      keys.push_back(searchWord);
      std::string_view bytes;
      if (!ReadEntryBytes(static_cast<int>(p), window, d, n, bytes)) {
        result = false;
        break;
      }
      std::string& line = lines.emplace_back();
      line.reserve(96 + (bytes.size() + 2) / 3 * 4 + 2 * searchWord.size() + category.size());
      if (plain) {
        // Nothing to mark or decode: the stored text goes straight into the line.
        AppendResultLineHead(line, p, searchWord, category);
        AppendBase64(line, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        line += kResultLineTail;
      } else {
        std::string stored;
        AppendBase64(stored, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        if (!likePattern.empty())
          coder.MarkLikePatternEncoded(record.searchWord, stored, typedLikePattern, likePattern);
        else if (!highlightKey.empty())
          coder.MarkLikePatternEncoded(record.searchWord, stored, typedHighlight, highlightKey);
        if (records != nullptr) {
          CSearchResultRecord entry;
          entry.id = std::to_string(p);
          coder.DecodeWordTrans(record.searchWord, stored, entry.headword, entry.translation);
          entry.searchWord = record.searchWord;
          entry.category = record.category;
          records->push_back(std::move(entry));
        }
        AppendResultLine(line, p, searchWord, category, stored);
      }
      if (mask == 0 && key == searchWord) found = 1;
      --n;
    }
    p += d;
  }

  // The like-match count covers the whole index, whatever the page.
  if (result && !likePattern.empty()) {
    for (std::int64_t i = NextMaskMatch(masks, 0, total, 1); i < total && likeCount <= kMaxLikeCount;
         i = NextMaskMatch(masks, i + 1, total, 1)) {
      if (std::strstr(m_index[static_cast<std::size_t>(i)].searchWord, likePattern.c_str()) != nullptr) ++likeCount;
    }
  }
  Trace("CRVMediumMemory::SearchPrivMain exit");
  return result;
}

int CRVMediumMemory::SearchWord(const std::string& word) {
  Trace("CRVMediumMemory::SearchWord reached");
  if (m_trace) Trace("word=" + word);
  const std::string key = CutAtNul(GetSortKey(m_languageId, word));
  const std::int64_t total = m_indexCount;
  std::int64_t p = key.empty() ? GetFirstTwoLetters('A', 'A') : StartPosition(key);
  if (m_indexSorted && p >= 0 && p < total) p = FirstNotLower(*this, p, total, key);
  int result = -1;
  for (; p >= 0 && p < total; ++p) {
    const int compared = ComparePrefix(m_index[static_cast<std::size_t>(p)].searchWord, key);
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

bool CRVMediumMemory::SearchParsed(CXmlDoc& doc, const std::string& request, std::string& reply,
                                   int mergeUserEntries) {
  Trace("CRVMediumMemory::Search reached");
  if (m_trace) Trace("data: " + request);
  doc.ResetPos();
  if (!doc.FindElem("xml")) {
    Trace("CRVMediumMemory::Search exit");
    return true;
  }
  const std::string userDocument = ReadUserDocument(doc);
  if (!doc.FindChildElem("command") || doc.GetChildAttrib("type") != "search" || !doc.IntoElem()) {
    Trace("CRVMediumMemory::Search exit");
    return true;
  }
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
    const std::string name = doc.GetTagNameAt(doc.GetChildPos());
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
  const std::string_view directionText = fieldOr(kDirection, "up");
  const std::string& startIdText = fields[kStartId];
  const std::string& userStartId = fields[kUserStartId];
  std::string searchKey = std::move(fields[kSearchWord]);
  const std::string& typedSearchWord = fields[kOrigSearchWord];
  const std::string& likePattern = fields[kLikePattern];
  const std::string& typedLikePattern = fields[kOrigLikePattern];
  const std::int64_t count = std::min(ReadLeadingNumber(fieldOr(kResults, "100")), kMaxSearchResults);
  const std::int64_t usedDics = ReadLeadingNumber(fieldOr(kUsedDics, "3"));

  const int direction = directionText == "up" ? 1 : -1;
  if (typedSearchWord.find('|') != std::string::npos) searchKey = KeyWithHighlight(m_languageId, typedSearchWord);
  int found = searchKey.empty() ? 1 : 0;
  int likeCount = 0;
  std::vector<std::string_view> keys;
  std::vector<std::string> lines;
  if (usedDics & 1) {
    if (!SearchPrivMain(keys, lines, searchKey, typedSearchWord, likePattern, typedLikePattern, direction,
                        ReadLeadingNumber(startIdText), count, likeCount, found, nullptr)) {
      reply = kSearchFailedReply;
      Trace("CRVMediumMemory::Search exit");
      return true;
    }
  }
  if (mergeUserEntries != 0 && (usedDics & 2))
    AddUserEntries(keys, lines, searchKey, typedSearchWord, likePattern, typedLikePattern, direction, userStartId,
                   count, likeCount, found, nullptr, userDocument);
  if (ReplaceCompTextsOn()) ReplaceCompTexts(lines);

  std::string out;
  std::size_t size = 64;
  for (const std::string& l : lines) size += l.size();
  out.reserve(size + 1024);
  out += "<xml><search><language>";
  AppendMarkupEscaped(out, m_languageId);
  out += "</language><direction>";
  out += direction > 0 ? "up" : "down";
  out += "</direction>";
  if (found == 0) {
    const CBaseFormRecord* base = FindBaseForm(WithoutHighlight(searchKey));
    if (base != nullptr && SearchWord(base->baseWord) >= 0) {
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
  reply = std::move(out);
  Trace("CRVMediumMemory::Search exit");
  return true;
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
      const CBaseFormRecord* base = FindBaseForm(WithoutHighlight(searchKey));
      if (base != nullptr && SearchWord(base->baseWord) >= 0) {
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
