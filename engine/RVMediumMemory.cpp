/*
 * Loads one dictionary file set into memory and opens readers for the entry texts that stay on
 * disk. Init takes the names from the set-up document and the password from the key file, lets the
 * archives be fetched ahead, then runs the readers in a chain that ends at the first failure. The
 * results gather in m_entryIndex and m_baseForms. RecalcIndices depends on the raw records and the
 * .TRN length that ReadIndices obtained before it.
 */
#include "engine/RVMediumMemory.h"

#include <cstdio>
#include <limits>
#include <system_error>

#include "engine/CompTexts.h"
#include "engine/FileSetFormat.h"
#include "engine/EntryText.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"
#include "platform/zip/ZipReader.h"

namespace {

// No archive of a set comes near this; a larger entry is a damaged file.
constexpr std::uint64_t kMaxArchiveEntry = std::uint64_t{1} << 30;
// The expansion of one search word (the code table's work buffer).
constexpr std::size_t kSearchWordCapacity = 255;

// One text per language, German, English and French, parted by "|". Accented letters are written
// as Windows-1252 byte escapes.
const char* const kTextIndexFile =
    "Fehlerhafte Indexdatei *.dic. Bitte stellen Sie den urspr\xFCnglichen Zustand wieder her "
    "oder installieren Sie das Programm erneut!|Wrong index file *.dic. Please restore original "
    "state or reinstall the whole program!|Erreur dans le fichier index *.dic. Veuillez "
    "restaurer l'\xE9tat d'origine ou bien r\xE9installer le programme!";
// The literal is split after \xE9 because a hex escape takes every hex digit that follows; the
// "fa" of "faut" would otherwise become part of it.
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
  // An empty folder becomes "./", since a bare "/" would send every path built from it to the root
  // directory.
  return folder.empty() ? "./" : folder.string() + "/";
}

// A number of the set-up document, as atol reads it, within the int range.
int ReadNumber(const std::string& text) { return static_cast<int>(LeadingNumber(text, INT32_MAX, NumberRule::kAtol)); }

}  // namespace

CRVMediumMemory::CRVMediumMemory() {
  m_programFolder = ExecutableFolder();
  m_traceLog.ReadSettings();
}

CRVMediumMemory::~CRVMediumMemory() = default;

void CRVMediumMemory::Trace(std::string_view text) { m_traceLog.Write(text); }

void CRVMediumMemory::SetProgramFolder(const std::filesystem::path& folder) {
  std::string text = folder.string();
  // Paths are formed by plain concatenation, for the key file, the replacement texts and in
  // SetFilePath, so the separator has to be there.
  if (text.empty() || text.back() != '/') text += '/';
  m_programFolder = text;
}

std::string CRVMediumMemory::GetDicInfo(const std::string& key) const {
  return key == "DICNAME" ? m_dicName : std::string();
}

const CBaseFormRecord* CRVMediumMemory::FindBaseForm(std::string_view sortWord) const {
  return m_baseForms.Find(sortWord);
}

// The path of a set file: the set-up document's Windows-style name mapped
// into the program folder.
std::string CRVMediumMemory::SetFilePath(const std::string& file) const {
  return m_programFolder + platform::MapWindowsPath(file).string();
}

// A document without `xml` or `language` returns before any set file is touched. After that, even
// a failed load runs on to the end, where the search tables are prepared.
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

  // The attribute is a negative: "1" passes false, 0 passes true. This has to come before
  // ReadSWORD, which asks whether the search words are compressed.
  m_codeTables.Load(ReadNumber(doc.GetChildAttrib("nostaticdicts")) == 0);

  Trace("exe path: " + m_programFolder);
  m_entryTexts.SetPath(m_programFolder, doc.GetChildAttrib("path"), file);

  const std::string reverse = doc.GetChildAttrib("reverseuserdic");
  // Without the attribute the direction decides: "EN" is reversed, "DE" is not. With it, any
  // number but 0 reverses, whatever the language.
  m_userDic.SetReversed(reverse.empty() ? m_languageId != "DE" : ReadNumber(reverse) != 0);

  // The keys of the set; the reasons never name a key.
  std::string keyError;
  // Without keys no archive can be deciphered, so all reading is skipped and `result` stays false.
  if (!m_keys.Load(m_programFolder + CDictionaryKeys::kKeyFileName, &keyError)) {
    Trace(keyError);
  } else {
    m_contentCipher.SetKey(m_keys.ContentKey());
    const std::string base = SetFilePath(file);
    PrefetchArchives(base);
    // The order matters: RecalcIndices needs the records and the .TRN length from ReadIndices, and
    // it drops the raw records when done. The && skips the remaining readers after a failure.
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
  // OpenFile and ReadEntry answer with a text that is empty on success. The size comparison also
  // refuses an entry that came out shorter or longer than the archive states.
  if (!zip.OpenFile(file).empty() || !zip.GetEntryInfo(0, info) ||
      !zip.ReadEntry(0, out, password, kMaxArchiveEntry).empty() || out.size() != info.size)
    return {};
  out += '\0';  // every buffer stays NUL-terminated past its data
  // An entry of zero bytes still returns its one NUL, so callers can take an empty result as
  // failure and size() - 1 as the data length.
  return out;
}

}  // namespace

void CRVMediumMemory::PrefetchArchives(const std::string& path) {
  for (const char* ext : {fileset::kExtIndex, fileset::kExtSearchWords, fileset::kExtCategories,
                          fileset::kExtBaseForms}) {
    const std::string file = path + ext;
    std::error_code ec;
    // A missing file is no error at this point: .BSF is optional, and for the others ReadArchive
    // tries again and reports the failure.
    if (!std::filesystem::exists(file, ec)) continue;
    try {
      // std::async copies the path and the password, so the task does not touch the engine. The
      // library may also defer it, in which case the read happens inside get(). The right side is
      // evaluated first, so a throw leaves no entry in the map and ReadArchive takes its own path.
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
    // get() waits for the task and can be called only once per future, hence the erase; a later
    // read of the same file goes to the disk.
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
  // The appended NUL is not data. An entry of 100 bytes gives n = 8 and 4 bytes left over, and
  // that remainder is passed on to SetRawRecords.
  const std::size_t size = result ? entry.size() - 1 : 0;
  const std::size_t n = size / fileset::kIndexRecordSize;
  Trace(Format("checksum1: %d", static_cast<long long>(n)));
  // After a failed read n is 0, so the index receives an empty record list instead of keeping an
  // earlier one.
  std::vector<std::int32_t> raw(n * 3, 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(entry.data());
  for (std::size_t i = 0; i < n * 3; ++i) raw[i] = fileset::ReadInt32(bytes + 4 * i);
  m_entryIndex.SetRawRecords(std::move(raw), size % fileset::kIndexRecordSize);
  if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 1)) result = false;

  Trace("opening file " + m_entryTexts.Path());
  // The length is read even when the index failed; SelectRecords later checks the records against
  // it.
  if (!m_entryTexts.ReadLength()) result = false;
  Trace("CRVMediumMemory::ReadIndices exit");
  return result;
}

bool CRVMediumMemory::ReadSWORD(const std::string& path) {
  CCodeTable table;
  m_codeTables.LoadSearchWordTable(m_languageId, table);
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
  if (!m_codeTables.UsesStaticTables()) {
    // The entry moves over whole, including the extra NUL from FetchArchive; the other branch
    // appends the same one at its end.
    words = std::move(entry);  // already ends with its NUL
  } else {
    // The size is only an estimate of the expanded text; append grows the string when it is
    // exceeded.
    words.reserve(size * 3 / 2);
    unsigned char expanded[kSearchWordCapacity + 1];
    for (std::size_t start = 0; start < size;) {
      // The check above guarantees a NUL at or after `start`, so find cannot fail. Each word is
      // expanded together with its terminator: with start 10 and the NUL at 14, five bytes go in
      // and the next word starts at 15.
      const std::size_t end = entry.find('\0', start);
      bool truncated = false;
      const std::size_t length =
          table.Expand(reinterpret_cast<const unsigned char*>(entry.data() + start), end + 1 - start,
                       expanded, kSearchWordCapacity, &truncated);
      // The expansion must end in its own NUL and fit 255 bytes. The .IDS offsets count in the
      // expanded text, so one lost or cut word would shift all the words after it.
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
  // Set on failure too: `categories` is then empty and replaces what an earlier load left.
  m_entryIndex.SetCategories(std::move(categories));
  return read;
}

bool CRVMediumMemory::SelectRecords(const unsigned char* bitmap, std::size_t bitmapBytes) {
  // The header the .TRN begins with, so that every selected record can be
  // checked against the data before a search reads it.
  std::string problem;
  // The header size is probed here because BuildTransOffset reads the header only after the whole
  // set has loaded.
  const bool selected = m_entryIndex.Select(bitmap, bitmapBytes, m_entryTexts.Length(),
                                            m_entryTexts.ProbeHeaderSize(), problem);
  if (!selected) Trace(problem);
  return selected;
}

bool CRVMediumMemory::RecalcIndices(const std::string& path) {
  Trace("CRVMediumMemory::RecalcIndices reached");
  const std::string file = path + fileset::kExtDic;
  std::string dic;
  bool result = false;
  std::int32_t stored = 0;
  // Cleared first, so that a .DIC that cannot be read leaves no earlier selection behind.
  m_entryIndex.ClearSelection();
  if (!platform::ReadWholeFile(file, dic)) {
    Trace("open index file failed: " + file);
    AddError(kErrorIndexFile, kTextIndexFile);
  } else {
    Trace("try to open file " + file);
    Trace(Format("allocating: %d bytes", static_cast<long long>(dic.size())));
    Trace("file read");
    const auto* bytes = reinterpret_cast<const unsigned char*>(dic.data());
    // A file of 25 bytes or fewer has no room for a name and counts as damaged, as does a name
    // without its NUL. An empty name is accepted.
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
      // The bit map starts right after the name's NUL. With a three-letter name the NUL is byte
      // 28, so a 40-byte file leaves 11 bytes, enough for 88 records.
      result = SelectRecords(bytes + nameEnd + 1, dic.size() - nameEnd - 1);
      if (!result) {
        // The value from the file is given up, so the check below compares with 0, as it does for
        // an unreadable file.
        stored = 0;
        AddError(kErrorIndexFile, kTextIndexFile);
      }
      Trace(Format("check3: %d", m_entryIndex.Count()));
    }
  }
  // The selection is made and the raw records are no longer needed; selecting again takes a new
  // ReadIndices first.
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
  // An error while looking for the file also counts as absent, and the set loads without base
  // forms.
  if (!std::filesystem::exists(file, ec)) {
    Trace("file not found (no prob)" + file);
    return true;
  }
  Trace("try to open file " + file);
  std::string bytes;
  if (!ReadArchive(file, bytes)) {
    m_baseForms.Clear();
    return false;
  }
  // A repeated sort word is only traced; it does not make the set fail.
  m_baseForms.Load(std::move(bytes), [this](const std::string& sortWord) {
    Trace("found double base form for sortword " + sortWord);
  });
  return true;
}

void CRVMediumMemory::BuildTransOffset() {
  Trace("CRVMediumMemory::BuildTransOffset reached");
  Trace("lock ok");  // the log keeps its steps, though no lock is needed any more
  // When the header cannot be read, ApplyHeader is skipped, and Init's result does not change.
  if (m_entryTexts.ReadHeader()) {
    Trace("openfile " + m_entryTexts.Path() + " ok");
    Trace("seek ok");
    Trace("read ok");
    m_entryIndex.ApplyHeader(m_entryTexts.HeaderSize());
  }
  Trace("CRVMediumMemory::BuildTransOffset exit");
}

CTransFile::HandlePtr CRVMediumMemory::TransHandle() { return m_entryTexts.Handle(IsHostDrivenRefresh()); }

CEntryReader CRVMediumMemory::OpenEntryReader() {
  // The lambda holds `this`, so a reader must not outlive the engine. The .TRN handle is obtained
  // when the reader calls it, not here.
  return CEntryReader(m_entryIndex, m_entryTexts.HeaderSize(), [this] { return TransHandle(); }, EngineTrace(),
                      m_entryTexts.Path());
}

std::string CRVMediumMemory::ReadWord(int position) {
  // Each call has a reader of its own, so threads calling ReadWord at once share no reader state.
  CEntryReader reader = OpenEntryReader();
  return reader.ReadStored(position, 1, 0);  // the entry alone
}
