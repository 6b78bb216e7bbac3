#include "engine/RVMediumMemory.h"

#include <algorithm>
#include <system_error>
#include <cstdio>
#include <limits>

#include "engine/CompTexts.h"
#include "engine/FileSetFormat.h"
#include "engine/EntryText.h"
#include "foundation/RegValue.h"
#include "foundation/TextHelpers.h"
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

// The folder of the running program, with a trailing separator.
std::string ExecutableFolder() {
  const std::filesystem::path folder = platform::ProgramFolder();
  return folder.empty() ? "./" : folder.string() + "/";
}

// A number of the set-up document, as atol reads it, within the int range.
int ReadNumber(const std::string& text) { return static_cast<int>(LeadingNumber(text, INT32_MAX, NumberRule::kAtol)); }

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
  m_entryIndex.PrepareSearchTables();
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
  std::vector<std::int32_t> raw(n * 3, 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(entry.data());
  for (std::size_t i = 0; i < n * 3; ++i) raw[i] = fileset::ReadInt32(bytes + 4 * i);
  m_entryIndex.SetRawRecords(std::move(raw), size % fileset::kIndexRecordSize);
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
  std::string words;
  if (!m_staticTables) {
    words = std::move(entry);  // already ends with its NUL
  } else {
    words.reserve(size * 3 / 2);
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
      words.append(reinterpret_cast<const char*>(expanded), length);
      start = end + 1;
    }
    words += '\0';
  }
  m_entryIndex.SetSearchWords(std::move(words));
  return true;
}

bool CRVMediumMemory::ReadCAT(const std::string& path) {
  Trace("try to open file " + path + fileset::kExtCategories);
  std::string categories;
  const bool read = ReadArchive(path + fileset::kExtCategories, categories);
  m_entryIndex.SetCategories(std::move(categories));
  return read;
}

bool CRVMediumMemory::SelectRecords(const unsigned char* bitmap, std::size_t bitmapBytes) {
  // The header the .TRN begins with, so that every selected record can be
  // checked against the data before a search reads it.
  std::size_t header = 0;
  unsigned char head[fileset::kTrnHeaderProbe];
  const std::int64_t got = CTransFile::ReadOnce(m_transPath, 0, head, sizeof head);
  if (got > 0)
    header = fileset::TrnHeaderSize(fileset::DetectTrnYear(
        std::string_view(reinterpret_cast<const char*>(head), static_cast<std::size_t>(got))));
  std::string problem;
  const bool selected = m_entryIndex.Select(bitmap, bitmapBytes, m_transFileLength, header, problem);
  if (!selected) Trace(problem);
  return selected;
}

bool CRVMediumMemory::RecalcIndices(const std::string& path) {
  Trace("CRVMediumMemory::RecalcIndices reached");
  const std::string file = path + fileset::kExtDic;
  std::string dic;
  bool result = false;
  std::int32_t stored = 0;
  m_entryIndex.ClearSelection();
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
      Trace(Format("check3: %d", m_entryIndex.Count()));
    }
  }
  m_entryIndex.DropRawRecords();
  // The check runs in every case, so an unreadable .DIC reports both errors.
  const std::int32_t computed = fileset::DicCheckValue(m_entryIndex.Count(), m_dicName, m_keys.CheckConstant());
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
      m_entryIndex.ApplyHeader(m_transHeaderSize);
    }
  }
  Trace("CRVMediumMemory::BuildTransOffset exit");
}

CTransFile::HandlePtr CRVMediumMemory::TransHandle() {
  return IsHostDrivenRefresh() ? m_transFile.Current() : m_transFile.Refresh(m_transPath);
}

CEntryReader CRVMediumMemory::OpenEntryReader() {
  return CEntryReader(m_entryIndex, m_transHeaderSize, [this] { return TransHandle(); }, EngineTrace(),
                      m_transPath);
}

std::string CRVMediumMemory::ReadWord(int position) {
  CEntryReader reader = OpenEntryReader();
  return reader.ReadStored(position, 1, 0);  // the entry alone
}
