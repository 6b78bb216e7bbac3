#include "engine/RVMediumMemory.h"

#include <algorithm>
#include <system_error>
#include <cstdio>
#include <limits>

#include "engine/CompTexts.h"
#include "engine/FileSetFormat.h"
#include "engine/EntryText.h"
#include "foundation/Base64Coder.h"
#include "foundation/BitReader.h"
#include "foundation/RegValue.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"
#include "platform/zip/ZipReader.h"

namespace {

constexpr const char* kTraceKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\";
constexpr const char* kDefaultLogFile = "C:\\Kelmorad2012.log";
// No archive of a set comes near this; a larger entry is a damaged file.
constexpr std::uint64_t kMaxArchiveEntry = std::uint64_t{1} << 30;
// The expansion of one search word (the code table's work buffer).
constexpr std::size_t kSearchWordCapacity = 255;

const char* const kTextIndexFile =
    "Fehlerhafte Indexdatei *.dic. Bitte stellen Sie den urspr\xFCnglichen Zustand wieder her "
    "oder installieren Sie das Programm erneut!|Wrong index file *.dic. Please restore original "
    "state or reinstall the whole program!|Erreur dans le fichier index *.dic. Veuillez "
    "restaurer l'\xE9tat d'origine ou bien r\xE9installer le programme!";
const char* const kTextIndexCorrupt =
    "Die Indexdatei des Servers ist defekt! Bitte stellen Sie den urspr\xFCnglichen Zustand "
    "wieder her oder installieren Sie das Programm erneut!|Server index file is corrupt. Please "
    "restore original state or reinstall the whole program!|D\xE9" "faut du fichier index du "
    "serveur! Veuillez restaurer l'\xE9tat d'origine ou bien r\xE9installer le programme!";

std::string Format(const char* format, long long a) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a);
  return buffer;
}

bool IsUpperLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// The folder of the running program, with a trailing separator.
std::string ExecutableFolder() {
  const std::filesystem::path folder = platform::ProgramFolder();
  return folder.empty() ? "./" : folder.string() + "/";
}

// A decimal number as the set-up document gives it (leading digits).
int ReadNumber(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

CRVMediumMemory::CRVMediumMemory() {
  m_programFolder = ExecutableFolder();
  // Trace settings of the current user; missing values count as their defaults.
  CRegValue value(HKEY_CURRENT_USER, kTraceKey, CRegValue::KEY_ALL_ACCESS, "", "UseErrorLog");
  const std::uint32_t useLog = value.ReadDWord(0, "", "UseErrorLog");
  const std::string logFile = value.ReadString("", "", "ErrorLogFile");
  if (static_cast<std::int32_t>(useLog) < 1) {
    value.WriteBinaryDWord(0, "", "UseErrorLog");
    if (logFile.empty()) value.WriteString(kDefaultLogFile, "", "ErrorLogFile");
  } else {
    m_traceLog.SetPath(logFile.empty() ? kDefaultLogFile : logFile);
    m_trace = 1;
  }
  m_transYear = 2006;
}

CRVMediumMemory::~CRVMediumMemory() = default;

void CRVMediumMemory::Trace(std::string_view text) {
  if (m_trace) m_traceLog.WriteTimestamped(text);
}

void CRVMediumMemory::SetProgramFolder(const std::filesystem::path& folder) {
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  m_programFolder = text;
}

std::string CRVMediumMemory::GetDicInfo(const std::string& key) const {
  return key == "DICNAME" ? m_dicName : std::string();
}

std::int32_t CRVMediumMemory::GetFirstTwoLetters(char first, char second) const {
  const auto x = static_cast<unsigned char>(first), y = static_cast<unsigned char>(second);
  if (!IsUpperLetter(x) || !IsUpperLetter(y)) return 0;
  return m_firstTwoLetters[x - 'A'][y - 'A'];
}

const CBaseFormRecord* CRVMediumMemory::FindBaseForm(std::string_view sortWord) const {
  const auto found = std::lower_bound(m_baseForms.begin(), m_baseForms.end(), sortWord,
                                      [](const BaseFormEntry& e, std::string_view w) { return e.sortWord < w; });
  return found != m_baseForms.end() && found->sortWord == sortWord ? &found->record : nullptr;
}

// The path of a set file: the set-up document's Windows-style name mapped
// into the program folder.
std::string CRVMediumMemory::SetFilePath(const std::string& file) const {
  return m_programFolder + platform::MapWindowsPath(file).string();
}

bool CRVMediumMemory::Init(const std::string& setupDocument) {
  Trace("CRVMediumMemory::Init reached");
  bool result = false;
  CXmlDoc doc;
  doc.SetDoc(setupDocument);
  if (!doc.FindElem("xml")) {
    Trace("CRVMediumMemory::Init exit");
    return false;
  }
  Trace("xml found");
  doc.ResetChildPos();
  if (!doc.FindChildElem("language")) {
    Trace("no language found");
    Trace("CRVMediumMemory::Init exit");
    return false;
  }
  m_languageId = doc.GetChildAttrib("id");
  const std::string file = doc.GetChildAttrib("file");
  m_plainText = doc.GetChildData();
  Trace("found language: " + m_languageId + " file: " + file + " transplain: " + m_plainText);

  m_staticTables = ReadNumber(doc.GetChildAttrib("nostaticdicts")) == 0 ? 1 : 0;
  if (m_staticTables) LoadStaticCodeTables(&m_codeTableA, &m_codeTableB, nullptr, nullptr);
  m_codeTableA.BuildExpansionTable();
  m_codeTableB.BuildExpansionTable();

  Trace("exe path: " + m_programFolder);
  std::string transFolder = doc.GetChildAttrib("path");
  if (transFolder.empty()) {
    m_transPath = m_programFolder;
  } else {
    m_transPath = platform::MapWindowsPath(transFolder).string();
    if (m_transPath.back() != '/') m_transPath += '/';
  }
  m_transPath += platform::MapWindowsPath(file).string() + fileset::kExtTrans;

  m_reverse = m_languageId == "DE" ? 0 : 1;
  const std::string reverse = doc.GetChildAttrib("reverseuserdic");
  if (!reverse.empty()) m_reverse = ReadNumber(reverse);

  // The keys of the set; the reasons never name a key.
  std::string keyError;
  if (!m_keys.Load(m_programFolder + CDictionaryKeys::kKeyFileName, &keyError)) {
    Trace(keyError);
  } else {
    m_contentCipher.SetKey(m_keys.ContentKey());
    const std::string base = SetFilePath(file);
    PrefetchArchives(base);
    result = ReadIndices(base) && ReadSWORD(base) && ReadCAT(base) && RecalcIndices(base) &&
             ReadBaseForms(base) && ReadCompFile(m_programFolder + kCompFileName);
    if (result) BuildTransOffset();
    m_prefetched.clear();  // waits for reads a failure left unused
  }
  // The search tables cover what loaded, so even a failed set-up is searched
  // safely; the host-driven checks start from what is on disk now.
  PrepareSearchTables();
  if (m_hostDriven) StartWatching();
  Trace("CRVMediumMemory::Init exit");
  return result;
}

namespace {

// Entry 0 of an archive followed by one NUL; empty on any failure.
std::string FetchArchive(const std::string& file, const std::string& password) {
  platform::ZipReader zip;
  platform::ZipEntryInfo info;
  std::string out;
  if (!zip.OpenFile(file).empty() || !zip.GetEntryInfo(0, info) ||
      !zip.ReadEntry(0, out, password, kMaxArchiveEntry).empty() || out.size() != info.size)
    return {};
  out += '\0';  // every buffer stays NUL-terminated past its data
  return out;
}

}  // namespace

void CRVMediumMemory::PrefetchArchives(const std::string& path) {
  for (const char* ext : {fileset::kExtIndex, fileset::kExtSearchWords, fileset::kExtCategories,
                          fileset::kExtBaseForms}) {
    const std::string file = path + ext;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) continue;
    try {
      m_prefetched[file] = std::async(std::launch::async | std::launch::deferred, FetchArchive, file,
                                      m_keys.ArchivePassword());
    } catch (const std::system_error&) {
      // No thread to spare: the reader fetches the archive itself.
    }
  }
}

bool CRVMediumMemory::ReadArchive(const std::string& file, std::string& out) {
  const auto prefetched = m_prefetched.find(file);
  if (prefetched != m_prefetched.end()) {
    out = prefetched->second.get();
    m_prefetched.erase(prefetched);
  } else {
    out = FetchArchive(file, m_keys.ArchivePassword());
  }
  if (out.empty()) {
    Trace("Got exception");
    return false;
  }
  return true;
}

bool CRVMediumMemory::ReadIndices(const std::string& path) {
  Trace("CRVMediumMemory::ReadIndices reached");
  Trace("try to open file " + path + fileset::kExtIndex);
  std::string entry;
  bool result = ReadArchive(path + fileset::kExtIndex, entry);
  const std::size_t size = result ? entry.size() - 1 : 0;
  const std::size_t n = size / fileset::kIndexRecordSize;
  Trace(Format("checksum1: %d", static_cast<long long>(n)));
  m_indexRemainder = size % fileset::kIndexRecordSize;
  m_rawIndex.assign(n * 3, 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(entry.data());
  for (std::size_t i = 0; i < n * 3; ++i) m_rawIndex[i] = fileset::ReadInt32(bytes + 4 * i);
  if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 1)) result = false;

  Trace("opening file " + m_transPath);
  m_transFileLength = CTransFile::LengthOf(m_transPath);
  if (m_transFileLength < 0 || m_transFileLength > std::numeric_limits<std::int32_t>::max())
    result = false;
  Trace("CRVMediumMemory::ReadIndices exit");
  return result;
}

bool CRVMediumMemory::ReadSWORD(const std::string& path) {
  CCodeTable table;
  if (m_staticTables) {
    if (m_languageId == "DE" || m_languageId == "GER") LoadStaticCodeTables(nullptr, nullptr, &table, nullptr);
    else LoadStaticCodeTables(nullptr, nullptr, nullptr, &table);
  }
  table.BuildExpansionTable();
  Trace("opening file " + path + fileset::kExtSearchWords);
  std::string entry;
  if (!ReadArchive(path + fileset::kExtSearchWords, entry)) return false;
  const std::size_t size = entry.size() - 1;
  // Words are NUL-terminated; data after the last NUL is a damaged file.
  if (size > 0 && entry[size - 1] != '\0') {
    Trace("search words damaged");
    return false;
  }
  Trace(Format("allocating: %d bytes", static_cast<long long>(size * 3 / 2)));
  m_searchWords.clear();
  if (!m_staticTables) {
    m_searchWords = std::move(entry);  // already ends with its NUL
  } else {
    m_searchWords.reserve(size * 3 / 2);
    unsigned char expanded[kSearchWordCapacity + 1];
    for (std::size_t start = 0; start < size;) {
      const std::size_t end = entry.find('\0', start);
      bool truncated = false;
      const std::size_t length =
          table.Expand(reinterpret_cast<const unsigned char*>(entry.data() + start), end + 1 - start,
                       expanded, kSearchWordCapacity, &truncated);
      if (truncated || length == 0 || expanded[length - 1] != '\0') {
        Trace("search words damaged");
        return false;
      }
      m_searchWords.append(reinterpret_cast<const char*>(expanded), length);
      start = end + 1;
    }
    m_searchWords += '\0';
  }
  return true;
}

bool CRVMediumMemory::ReadCAT(const std::string& path) {
  Trace("try to open file " + path + fileset::kExtCategories);
  return ReadArchive(path + fileset::kExtCategories, m_categories);
}

bool CRVMediumMemory::SelectRecords(const unsigned char* bitmap, std::size_t bitmapBytes) {
  const std::size_t n = m_rawIndex.size() / 3;
  if (m_indexRemainder != 0) {
    Trace("index ends inside a record");
    return false;
  }
  if (bitmapBytes < (n + 7) / 8) {
    Trace("selection too short");
    return false;
  }
  // The .TRN data length as the header will leave it, so every selected
  // record can be checked before a search reads it.
  std::size_t header = 0;
  {
    unsigned char head[fileset::kTrnHeaderProbe];
    const std::int64_t got = CTransFile::ReadOnce(m_transPath, 0, head, sizeof head);
    if (got > 0)
      header = fileset::TrnHeaderSize(fileset::DetectTrnYear(
          std::string_view(reinterpret_cast<const char*>(head), static_cast<std::size_t>(got))));
  }
  const std::int64_t dataLength = m_transFileLength - static_cast<std::int64_t>(header);
  // Sizes without the closing NUL (the buffers are empty when their reader
  // did not run).
  const std::size_t swaSize = m_searchWords.empty() ? 0 : m_searchWords.size() - 1;
  const std::size_t katSize = m_categories.empty() ? 0 : m_categories.size() - 1;


  m_index.assign(n + 1, CIndexRecord{});
  for (auto& row : m_firstTwoLetters) row.fill(-1);
  CBitReader bits;
  bits.Attach(bitmap, bitmapBytes);
  std::int32_t w = 0;
  std::string_view previous = " ";
  m_lastRecordSelected = false;
  for (std::size_t k = 0; k < n; ++k) {
    const bool selected = bits.ReadBit() != 0;
    if (!selected) continue;
    const std::int32_t swOffset = m_rawIndex[3 * k];
    const std::int32_t katOffset = m_rawIndex[3 * k + 1];
    const std::int32_t offset = m_rawIndex[3 * k + 2];
    const std::int64_t next = k + 1 < n ? m_rawIndex[3 * (k + 1) + 2] : dataLength;
    const std::int64_t length = next - offset;
    if (swOffset < 0 || static_cast<std::size_t>(swOffset) >= swaSize || katOffset < 0 ||
        static_cast<std::size_t>(katOffset) > katSize || offset < 0 || length < 1 ||
        length > static_cast<std::int64_t>(fileset::kMaxRecordLength) || next > dataLength) {
      Trace(Format("record out of range: %d", static_cast<long long>(k)));
      return false;
    }
    CIndexRecord& record = m_index[static_cast<std::size_t>(w)];
    record.searchWord = m_searchWords.data() + swOffset;
    record.category = m_categories.data() + katOffset;
    record.offset = offset;
    record.letterMask = ComputeLikePattern(record.searchWord);
    // The last .IDS record is measured against the whole file until the
    // header is known (BuildTransOffset).
    record.length = static_cast<std::uint16_t>(k + 1 < n ? length : length + static_cast<std::int64_t>(header));
    m_lastRecordSelected = k + 1 == n;

    const std::string_view word = record.searchWord;
    if (!word.empty()) {
      const auto first = static_cast<unsigned char>(word[0]);
      const auto prevFirst = static_cast<unsigned char>(previous[0]);
      if (IsUpperLetter(first)) {
        auto& row = m_firstTwoLetters[first - 'A'];
        if (first != prevFirst) {
          row.fill(w);
        } else if (word.size() >= 2 && previous.size() >= 2) {
          const auto c = static_cast<unsigned char>(word[1]);
          if (c >= 'B' && c <= 'Z' && c != static_cast<unsigned char>(previous[1]))
            std::fill(row.begin() + (c - 'A'), row.end(), w);
        }
      }
    }
    previous = word;
    if (word.empty()) {
      Trace("sw not found " + std::string(word));
      m_indexCount = w;
      return false;
    }
    ++w;
  }
  m_indexCount = w;
  // Rows of letters no word begins with point at the next row's start.
  std::int32_t next = w;
  for (int x = 25; x >= 0; --x) {
    auto& row = m_firstTwoLetters[static_cast<std::size_t>(x)];
    if (row[0] < 0) row.fill(next);
    else next = row[0];
  }
  m_index.resize(static_cast<std::size_t>(w) + 1);
  m_index[static_cast<std::size_t>(w)] = CIndexRecord{};
  m_index[static_cast<std::size_t>(w)].offset = static_cast<std::int32_t>(m_transFileLength);
  return true;
}

bool CRVMediumMemory::RecalcIndices(const std::string& path) {
  Trace("CRVMediumMemory::RecalcIndices reached");
  const std::string file = path + fileset::kExtDic;
  std::string dic;
  bool result = false;
  std::int32_t stored = 0;
  m_indexCount = 0;
  if (!platform::ReadWholeFile(file, dic)) {
    Trace("open index file failed: " + file);
    AddError(kErrorIndexFile, kTextIndexFile);
  } else {
    Trace("try to open file " + file);
    Trace(Format("allocating: %d bytes", static_cast<long long>(dic.size())));
    Trace("file read");
    const auto* bytes = reinterpret_cast<const unsigned char*>(dic.data());
    const std::size_t nameEnd =
        dic.size() > fileset::kDicNameOffset ? dic.find('\0', fileset::kDicNameOffset) : std::string::npos;
    if (nameEnd == std::string::npos) {
      Trace("index file damaged");
      AddError(kErrorIndexFile, kTextIndexFile);
    } else {
      m_dicName = dic.substr(fileset::kDicNameOffset, nameEnd - fileset::kDicNameOffset);
      stored = fileset::ReadInt32(bytes + fileset::kDicCheckOffset);
      Trace("dicname ok: " + m_dicName + ": " + std::to_string(stored));
      Trace("ok till now");
      result = SelectRecords(bytes + nameEnd + 1, dic.size() - nameEnd - 1);
      if (!result) {
        stored = 0;
        AddError(kErrorIndexFile, kTextIndexFile);
      }
      Trace(Format("check3: %d", m_indexCount));
    }
  }
  m_rawIndex.clear();
  m_rawIndex.shrink_to_fit();
  // The check runs in every case, so an unreadable .DIC reports both errors.
  const std::int32_t computed = fileset::DicCheckValue(m_indexCount, m_dicName, m_keys.CheckConstant());
  if (computed != stored) {
    Trace("check4 failed: " + std::to_string(computed) + ", " + std::to_string(stored));
    AddError(kErrorIndexCorrupt, kTextIndexCorrupt);
    result = false;
  }
  Trace("CRVMediumMemory::RecalcIndices exit");
  return result;
}

bool CRVMediumMemory::ReadBaseForms(const std::string& path) {
  const std::string file = path + fileset::kExtBaseForms;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    Trace("file not found (no prob)" + file);
    return true;
  }
  Trace("try to open file " + file);
  m_baseForms.clear();  // its keys point into the buffer read next
  if (!ReadArchive(file, m_baseFormBuffer)) return false;
  // The buffer ends with our own NUL; every text must end before it.
  const char* const begin = m_baseFormBuffer.data();
  const char* const end = begin + m_baseFormBuffer.size() - 1;
  const char* p = begin;
  auto nextText = [&](const char*& text) {
    if (p >= end) return false;
    text = p;
    p += std::char_traits<char>::length(p) + 1;
    return p <= end;
  };
  // About one record per 40 bytes; sizing the table once saves the copies.
  m_baseForms.reserve(m_baseFormBuffer.size() / 40);
  std::vector<const char*> lists[2];
  for (auto& list : lists) {
    const char* text = nullptr;
    while (list.size() < fileset::kMaxDescriptions && nextText(text) && *text) list.push_back(text);
  }
  bool sorted = true;
  for (;;) {
    const char *sortWord = nullptr, *word = nullptr, *baseWord = nullptr;
    if (!nextText(sortWord) || std::string_view(sortWord) == fileset::kBaseFormsEnd) break;
    if (!nextText(word) || !nextText(baseWord) || end - p < 2) break;
    const auto g = static_cast<unsigned char>(p[0]), e = static_cast<unsigned char>(p[1]);
    p += 2;
    if (!m_baseForms.empty() && std::string_view(sortWord) <= m_baseForms.back().sortWord) sorted = false;
    m_baseForms.push_back({sortWord, {word, baseWord, g < lists[0].size() ? lists[0][g] : word,
                                      e < lists[1].size() ? lists[1][e] : word}});
  }
  if (!sorted) {
    // A repeated sort word keeps its later record.
    std::stable_sort(m_baseForms.begin(), m_baseForms.end(),
                     [](const BaseFormEntry& a, const BaseFormEntry& b) { return a.sortWord < b.sortWord; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_baseForms.size(); ++i) {
      if (i + 1 < m_baseForms.size() && m_baseForms[i + 1].sortWord == m_baseForms[i].sortWord) {
        Trace("found double base form for sortword " + std::string(m_baseForms[i].sortWord));
        continue;
      }
      m_baseForms[kept++] = m_baseForms[i];
    }
    m_baseForms.resize(kept);
  }
  return true;
}

void CRVMediumMemory::BuildTransOffset() {
  Trace("CRVMediumMemory::BuildTransOffset reached");
  m_transYear = 2006;
  m_transHeaderSize = 0;
  {
    Trace("lock ok");  // the log keeps its steps, though no lock is needed any more
    unsigned char head[fileset::kTrnHeaderProbe];
    const std::int64_t got = CTransFile::ReadOnce(m_transPath, 0, head, sizeof head);
    if (got >= 0) {
      Trace("openfile " + m_transPath + " ok");
      Trace("seek ok");
      Trace("read ok");
      // Short files hold a header too when they hold all of it.
      const auto year = fileset::DetectTrnYear(
          std::string_view(reinterpret_cast<const char*>(head), static_cast<std::size_t>(got)));
      m_transYear = static_cast<int>(year);
      m_transHeaderSize = static_cast<int>(fileset::TrnHeaderSize(year));
      if (m_transHeaderSize > 0 && !m_index.empty()) {
        m_index.back().offset -= m_transHeaderSize;
        if (m_lastRecordSelected && m_indexCount > 0) {
          CIndexRecord& last = m_index[static_cast<std::size_t>(m_indexCount - 1)];
          last.length = static_cast<std::uint16_t>(std::max(0, last.length - m_transHeaderSize));
        }
      }
    }
  }
  Trace("CRVMediumMemory::BuildTransOffset exit");
}

std::string CRVMediumMemory::ReadWord(int position) {
  Trace("CRVMediumMemory::ReadWord reached");
  Trace(Format("id: %d", position));
  std::string result;
  if (position >= 0 && position < m_indexCount) {
    const CIndexRecord& record = m_index[static_cast<std::size_t>(position)];
    Trace("lock ok");  // the log keeps its steps
    const CTransFile::HandlePtr trans = TransHandle();
    unsigned char buffer[fileset::kMaxRecordLength];
    const std::size_t length = std::min<std::size_t>(record.length, sizeof buffer);
    if (trans) {
      Trace("openfile " + m_transPath + " ok");
      if (length > 0 &&
          trans->ReadAt(static_cast<std::int64_t>(m_transHeaderSize) + record.offset, buffer, length)) {
        Trace("seek ok");
        Trace("read ok");
        CBase64Coder coder;
        coder.Encode(buffer, length);
        result = coder.GetTextString();
      }
    }
  }
  Trace("CRVMediumMemory::ReadWord exit");
  return result;
}
