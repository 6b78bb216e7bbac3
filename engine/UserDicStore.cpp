/*
 * Keeps user-dictionary entries in memory and in one file. m_bySideA owns the entries, while
 * m_bySideB and m_byId point at the same objects, so adding or removing an entry has to touch all
 * three. Load fills them from the file, and Save writes them back in side-A order. Locks are taken
 * in a fixed order: m_changeMutex, then the file lock (BeginChanges), then m_mutex, which readers
 * hold. Code holding just m_changeMutex may read the arrays, because replacing them needs both
 * mutexes. The file stamp kept by Load and Save tells BeginChanges whether another process has
 * written the file since.
 */
#include "engine/UserDicStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/EntryText.h"
#include "engine/SortKeyBuilder.h"
#include "engine/UserDicFormat.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileLock.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"

namespace fmt = userdic_format;
namespace fs = std::filesystem;

namespace {

// Every sort key of the store is made here, with a builder that the caller
// makes once for all the entries it fills (a builder takes the process-wide
// rules, a step all threads share).
std::string MakeStoreSortKey(const CSortKeyBuilder& keys, const std::string& language, const std::string& word) {
  return keys.MakeSortKey(word, language);
}

// A text as the file can hold it: a line break (CR, LF or CR LF) becomes one
// blank so the words on either side stay apart, zero bytes are dropped, and
// the result is cut to `maxBytes`.
std::string FileSafeText(std::string_view text, size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes));
  // The limit counts the bytes written, not those read, so dropped zero bytes cost nothing: an a,
  // a zero byte and a b with a limit of 2 still give ab.
  for (size_t i = 0; i < text.size() && out.size() < maxBytes; ++i) {
    const char c = text[i];
    if (c == '\0') continue;
    if (c == '\r' || c == '\n') {
      // Steps over the LF of a CR LF pair, so the pair yields one blank. Two line feeds in a row
      // still yield two.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.push_back(' ');
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// A zero-terminated field of an earlier-form record, bounded by its size.
std::string_view RecordField(std::string_view record, size_t offset, size_t size) {
  // The record must reach at least to `offset`, as substr throws beyond the end;
  // AddEntryFromRecord checks the record size first.
  const std::string_view field = record.substr(offset, size);
  const size_t end = field.find('\0');
  // A field without a zero byte is taken at its full size, so an id may come back with 20 bytes;
  // FileSafeId then cuts it to 19.
  return end == std::string_view::npos ? field : field.substr(0, end);
}

uint32_t ReadU32(std::string_view bytes, size_t offset) {
  uint32_t v = 0;
  // Goes from the highest byte down: 57 6E 7C 00 builds 0, 0x7C, 0x7C6E and finally 0x7C6E57. The
  // cast to unsigned char stops bytes from 0x80 up from spreading their sign over the higher bits.
  // The caller makes sure that four bytes are there.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return v;
}

void AppendU32(std::string& out, uint32_t v) {
  // Shifting gives the same little-endian bytes on every processor; 100 becomes 64 00 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string LocalTimeText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

}  // namespace

// An id keeps no line break or zero byte at all: it names the entry.
std::string CUserDicStore::FileSafeId(std::string_view id) { return fmt::FileSafeId(id); }

CUserDicStore::CUserDicStore()
    : m_writeFile([](const fs::path& file, std::string_view bytes) {
        // Save and KeepDamagedCopy take an empty result for success and anything else as the
        // reason of the failure.
        return platform::WriteFileAtomically(file, bytes, {.privateFile = true});
      }) {
  m_byId.reserve(17);
}

CUserDicStore::~CUserDicStore() = default;

// Entries in memory keep the sort keys made with the earlier languages until Load replaces them;
// Init therefore calls Load soon after this.
void CUserDicStore::SetFile(const fs::path& file, const std::string& sourceLanguage,
                            const std::string& targetLanguage) {
  const std::lock_guard<std::recursive_timed_mutex> change(m_changeMutex);
  const std::lock_guard<std::recursive_timed_mutex> guard(m_mutex);
  m_filePath = file;
  m_sourceLanguage = sourceLanguage;
  m_targetLanguage = targetLanguage;
  // The stamp described the earlier path. Without it, the next BeginChanges sees a difference as
  // soon as the new file exists and loads it, unless unsaved changes are held.
  m_fileStamp.reset();
}

bool CUserDicStore::Init(const std::string& setupDocument) {
  CXmlDoc doc;
  doc.SetDoc(setupDocument);
  if (!doc.FindElem("xml")) return false;
  doc.ResetChildPos();
  if (!doc.FindChildElem("userdic")) return false;
  const std::string fullPath = doc.GetChildAttrib("fullpath");
  fs::path file;
  // A fullpath attribute wins over file, which is joined to the program folder.
  if (!fullPath.empty()) {
    file = platform::PathForWriting(fullPath);
  } else {
    file = platform::ProgramFolder() / platform::MapWindowsPath(doc.GetChildAttrib("file"));
  }
  std::string source, target;
  const std::string pair = doc.GetChildData();
  // Two spellings of the language pair are understood: abc_def gives abc and def, while ende is
  // split after two characters into en and de. A text of three characters or fewer leaves both
  // languages empty.
  if (pair.size() == 7 && pair[3] == '_') {
    source = pair.substr(0, 3);
    target = pair.substr(4, 3);
  } else if (pair.size() > 3) {
    source = pair.substr(0, 2);
    target = pair.substr(2);
  }
  SetFile(file, source, target);
  if (file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);  // a failure shows when the file is saved
  }
  return Load();
}

// ---------------------------------------------------------------------------
// Reading the file

bool CUserDicStore::ReadLine(CUserDicReadCursor& cursor, std::string& text) {
  const size_t left = static_cast<size_t>(cursor.end - cursor.pos);
  // One byte more than the longest line is searched, so a line of exactly 1020 bytes still finds
  // its line feed at byte 1021. A longer line, or one cut off by the end of the file, fails and
  // leaves the cursor where it was.
  const size_t span = std::min(left, fmt::kMaxLineBytes + 1);
  const void* lf = std::memchr(cursor.pos, fmt::kLineEnd, span);
  if (lf == nullptr) return false;
  const char* stop = static_cast<const char*>(lf);
  text.assign(cursor.pos, stop);
  cursor.pos = stop + 1;
  return true;
}

bool CUserDicStore::ReadShort(CUserDicReadCursor& cursor, int16_t& value) {
  if (cursor.end - cursor.pos < 2) return false;
  const auto lo = static_cast<unsigned char>(cursor.pos[0]);
  const auto hi = static_cast<unsigned char>(cursor.pos[1]);
  // The bytes are joined as an unsigned number and then reinterpreted as signed: FF FF gives
  // 65535, which becomes -1.
  value = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  cursor.pos += 2;
  return true;
}

// Appends the entries to both arrays in file order; Load puts side B in key order and fills m_byId
// afterwards. At the first incomplete or overlong field it returns false, and the entries read
// before it stay.
bool CUserDicStore::ParseCurrentForm(std::string_view bytes) {
  const CSortKeyBuilder keys;
  CUserDicReadCursor cursor{bytes.data() + fmt::kHeaderSize, bytes.data() + bytes.size()};
  std::string id, texts[4];
  while (cursor.pos < cursor.end) {
    int16_t status = 0;
    if (!ReadLine(cursor, id) || !ReadShort(cursor, status) || !ReadLine(cursor, texts[0]) ||
        !ReadLine(cursor, texts[1]) || !ReadLine(cursor, texts[2]) || !ReadLine(cursor, texts[3])) {
      return false;
    }
    auto entry = std::make_unique<Entry>();
    entry->id = FileSafeId(id);
    entry->status = status;
    // The file holds no sort keys, so each side gets its key and mask anew, made with the language
    // of that side.
    FillSide(entry->side[0], keys, m_sourceLanguage, texts[0], texts[1]);
    FillSide(entry->side[1], keys, m_targetLanguage, texts[2], texts[3]);
    // Side B takes the plain pointer first, because `entry` is null once it has been moved into
    // side A.
    m_bySideB.push_back(entry.get());
    m_bySideA.push_back(std::move(entry));
  }
  return true;
}

bool CUserDicStore::AddEntryFromRecord(std::string_view record, bool rebuildMaps) {
  // The fields are read at fixed offsets, so a shorter record is refused before any of them is
  // touched.
  if (record.size() < fmt::kRecordSize) return false;
  const std::lock_guard<std::recursive_timed_mutex> change(m_changeMutex);
  const std::lock_guard<std::recursive_timed_mutex> guard(m_mutex);
  const CSortKeyBuilder keys;
  auto entry = std::make_unique<Entry>();
  entry->id = FileSafeId(RecordField(record, fmt::kRecordIdOffset, fmt::kRecordIdSize));
  const auto lo = static_cast<unsigned char>(record[fmt::kRecordStatusOffset]);
  const auto hi = static_cast<unsigned char>(record[fmt::kRecordStatusOffset + 1]);
  entry->status = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  std::string texts[4];
  for (int k = 0; k < 4; ++k) {
    texts[k] = std::string(RecordField(record, fmt::kRecordTextOffsets[k], fmt::kRecordTextSize));
  }
  FillSide(entry->side[0], keys, m_sourceLanguage, texts[0], texts[1]);
  FillSide(entry->side[1], keys, m_targetLanguage, texts[2], texts[3]);
  InsertIntoSideB(entry.get());
  m_byId.emplace(entry->id, entry.get());
  // Side A takes the record at its end, relying on the file's own order, whereas side B was given
  // its place by key. No check for an equal pair is made, unlike in AddEntry.
  m_bySideA.push_back(std::move(entry));
  // The entry is in m_byId already. ParseEarlierForm passes false, as Load rebuilds the map once
  // after all records.
  if (rebuildMaps) RebuildIdMaps();
  return true;
}

bool CUserDicStore::ParseEarlierForm(std::string_view bytes) {
  // A file of 2500 bytes holds 2 records (2444 bytes); the 56 bytes left over make the result
  // false, so Load keeps a copy of the file. An empty file gives no records and true.
  const size_t records = bytes.size() / fmt::kRecordSize;
  m_bySideA.reserve(m_bySideA.size() + records);
  for (size_t r = 0; r < records; ++r) {
    AddEntryFromRecord(bytes.substr(r * fmt::kRecordSize, fmt::kRecordSize), false);
  }
  return bytes.size() % fmt::kRecordSize == 0;
}

std::optional<CUserDicStore::FileStamp> CUserDicStore::StampOfFile() const {
  struct stat st {};
  if (m_filePath.empty() || ::stat(m_filePath.c_str(), &st) != 0) return std::nullopt;
  // Device, inode, size and modification time together identify one saved state of the file. A
  // save that renames a new file into place normally changes the inode too, so it shows even when
  // size and time happen to agree. Seconds are scaled to nanoseconds before the rest is added: 2 s
  // and 5 ns give 2000000005.
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                   static_cast<int64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

fs::path CUserDicStore::AsidePath() const {
  // IsAsideTag recognises names built here, so a change of this form has to be made there as well.
  const std::string base = m_filePath.string() + ".damaged-" + LocalTimeText("%Y%m%d%H%M%S");
  fs::path candidate = base;
  std::error_code ec;
  // A second copy within the same second gets -2 at its end, the next one -3, so no earlier copy
  // is replaced.
  for (int n = 2; fs::exists(candidate, ec); ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

void CUserDicStore::KeepDamagedCopy(std::string_view bytes) {
  const fs::path aside = AsidePath();
  const std::string reason = m_writeFile(aside, bytes);
  // With a full copy beside it, the store file may be overwritten by the next save, so
  // m_saveRefused stays false.
  if (reason.empty()) {
    m_lastProblem = m_filePath.string() + " could not be read completely; the entries before the "
                    "damage were kept and the whole file was copied to " + aside.string();
  } else {
    // Without a copy the file must not be replaced by what was understood of it.
    m_saveRefused = true;
    m_lastProblem = m_filePath.string() + " could not be read completely nor be copied aside (" +
                    reason + "); it will not be overwritten";
  }
}

namespace {

// True for the six characters mkstemp puts in place of "XXXXXX".
bool IsTempSuffix(std::string_view text) {
  return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
         });
}

// True for "damaged-<digits>" or "damaged-<digits>-<digits>" (AsidePath).
bool IsAsideTag(std::string_view text) {
  constexpr std::string_view kTag = "damaged-";
  if (text.substr(0, kTag.size()) != kTag) return false;
  text.remove_prefix(kTag.size());
  const size_t dash = text.find('-');
  auto digits = [](std::string_view d) {
    // An empty part does not count as digits, so a tag that ends right after a dash is refused.
    return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return dash == std::string_view::npos ? digits(text) : digits(text.substr(0, dash)) && digits(text.substr(dash + 1));
}

}  // namespace

bool CUserDicStore::IsCutSaveName(const std::string& storeName, std::string_view name) {
  // platform::WriteFileAtomically writes ".<name>.XXXXXX" beside its target;
  // the targets here are the store file and its damaged copies.
  const std::string prefix = "." + storeName + ".";
  // For a store named user.dic, both .user.dic.a1B2c3 and .user.dic.damaged-123.a1B2c3 match. The
  // finished copy user.dic.damaged-123 has no leading dot and is therefore kept. The length test
  // makes sure that at least six characters follow the prefix.
  if (storeName.empty() || name.size() < prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  name.remove_prefix(prefix.size());
  if (IsTempSuffix(name)) return true;
  // The temporary suffix contains no dot, so the last dot separates it from the tag.
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && IsTempSuffix(name.substr(dot + 1)) && IsAsideTag(name.substr(0, dot));
}

// A depth above 0 means that BeginChanges has taken the file lock in this store. With an empty
// path the depth rises without a lock, but then there is nothing to remove.
void CUserDicStore::RemoveCutSaves() { RemoveCutSavesOf(m_filePath, m_changeDepth != 0); }

void CUserDicStore::RemoveCutSavesOf(const fs::path& file, bool lockHeld) {
  if (file.empty() || !file.has_filename()) return;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string storeName = file.filename().string();
  std::vector<fs::path> found;
  std::error_code ec;
  // An error while opening or stepping through the folder ends the scan quietly; whatever was
  // found up to then is still handled below.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Links are never followed: only a regular file of such a name goes.
    std::error_code statusError;
    if (IsCutSaveName(storeName, it->path().filename().string()) &&
        it->symlink_status(statusError).type() == fs::file_type::regular) {
      found.push_back(it->path());
    }
  }
  if (found.empty()) return;
  // Another process's save may be under way: remove only while holding the
  // file lock, which every save holds from its temporary file to the rename.
  std::unique_ptr<platform::FileLock> lock;
  if (!lockHeld) {
    // Waits no time at all, so a save under way elsewhere does not hold up loading; the leftovers
    // can go at a later load.
    lock = std::make_unique<platform::FileLock>(file, std::chrono::milliseconds(0));
    if (!lock->Locked()) return;
  }
  for (const fs::path& file : found) ::unlink(file.c_str());
}

// Returns true for a missing file and also for a damaged one whose readable entries were taken
// over. It returns false when the file is too large or cannot be read at all, and the entries in
// memory then stay as they were. BeginChanges calls it with m_changeMutex already held, which
// works because the mutexes are recursive.
bool CUserDicStore::Load() {
  const std::lock_guard<std::recursive_timed_mutex> change(m_changeMutex);
  const std::lock_guard<std::recursive_timed_mutex> guard(m_mutex);
  m_lastProblem.clear();
  RemoveCutSaves();
  std::error_code ec;
  const fs::file_status status = fs::status(m_filePath, ec);
  if (m_filePath.empty() || status.type() == fs::file_type::not_found) {
    m_fileStamp.reset();
    return true;  // nothing stored yet: the first save creates the file
  }

  std::string bytes;
  std::string why;
  // Taken before the bytes are read: if the file is replaced in between, the stamp kept is the
  // older one, and the next BeginChanges loads again.
  const std::optional<FileStamp> stamp = StampOfFile();
  if (stamp && status.type() == fs::file_type::regular && static_cast<uint64_t>(stamp->size) > fmt::kMaxFileBytes) {
    // Too large to read, but it may well hold the user's words: it stays
    // where it is, and nothing is served or saved in its place.
    m_saveRefused = true;
    m_lastProblem = m_filePath.string() + " is larger than a user dictionary can be (" +
                    std::to_string(stamp->size) + " bytes, at most " + std::to_string(fmt::kMaxFileBytes) +
                    "); it was left in place and will not be overwritten";
    return false;
  }
  if (ec || !stamp) {
    why = ec ? ec.message() : std::strerror(errno);
  } else if (status.type() != fs::file_type::regular) {
    why = "not a regular file";
  } else if (!platform::ReadWholeFile(m_filePath, bytes)) {
    why = std::strerror(errno);
  }
  if (!why.empty()) {
    const fs::path aside = AsidePath();
    // The new name lies in the same folder, so a rename is enough, and it works without reading
    // the content.
    if (::rename(m_filePath.c_str(), aside.c_str()) == 0) {
      m_lastProblem = m_filePath.string() + " could not be read (" + why + "); it was renamed to " +
                      aside.string();
      m_fileStamp.reset();
      // The path is free now, so a save can no longer destroy the unreadable file.
      m_saveRefused = false;
    } else {
      m_saveRefused = true;
      m_lastProblem = m_filePath.string() + " could not be read (" + why + ") nor be set aside (" +
                      std::strerror(errno) + "); it will not be overwritten";
    }
    return false;
  }

  // The old entries go only once the new bytes are in hand; each failure above returns before this
  // point.
  Clear();
  // The size is tested first, because ReadU32 does not check that the 8 header bytes exist.
  const bool current = bytes.size() >= fmt::kHeaderSize && ReadU32(bytes, 0) == fmt::kMagic &&
                       ReadU32(bytes, 4) == fmt::kVersion;
  // A header of another version is no earlier-form file either: it is read as
  // records all the same, but the bytes are kept.
  const bool unknownVersion = !current && bytes.size() >= fmt::kHeaderSize && ReadU32(bytes, 0) == fmt::kMagic;
  bool whole;
  if (current) {
    // Side A is left in file order. IsOrderly and the full scan in PositionInSideA allow for a
    // file whose entries are not in key order.
    whole = ParseCurrentForm(bytes);
    // Side B in key order; equal keys keep file order.
    std::stable_sort(m_bySideB.begin(), m_bySideB.end(), [](const Entry* a, const Entry* b) {
      return a->side[1].sortKey < b->side[1].sortKey;
    });
  } else {
    // The parser stands first in the condition so that it runs for an unknown version too; the
    // second part then makes the result count as incomplete.
    whole = ParseEarlierForm(bytes) && !unknownVersion;
  }
  RebuildIdMaps();
  m_fileStamp = stamp;
  m_unsaved = false;
  m_saveRefused = false;
  // Has to follow the reset of m_saveRefused above, since KeepDamagedCopy sets the flag again when
  // no copy can be made.
  if (!whole) KeepDamagedCopy(bytes);
  return true;
}

// ---------------------------------------------------------------------------
// Writing the file

namespace {
// Five line feeds and the two status bytes.
constexpr uint64_t kEntryOverhead = 7;
}  // namespace

// Must count exactly what Serialize writes for an entry. An id of 2 bytes, words of 3 and 4 bytes
// and empty categories take 2 + 7 + 3 + 4 = 16 bytes.
uint64_t CUserDicStore::EntryBytes(const Entry& e) {
  return std::min(e.id.size(), fmt::kMaxIdBytes) + kEntryOverhead + e.side[0].word.size() +
         e.side[0].category.size() + e.side[1].word.size() + e.side[1].category.size();
}

// Tells the size before an entry exists, so it applies the same cleaning and cutting as FillSide:
// a plain word of 350 bytes counts as 299.
uint64_t CUserDicStore::NewEntryFileBytes(size_t idBytes, const std::string& word, const std::string& category,
                                          const std::string& word2, const std::string& category2) {
  return std::min(idBytes, fmt::kMaxIdBytes) + kEntryOverhead + FileSafeText(word, fmt::kMaxTextBytes).size() +
         FileSafeText(category, fmt::kMaxTextBytes).size() + FileSafeText(word2, fmt::kMaxTextBytes).size() +
         FileSafeText(category2, fmt::kMaxTextBytes).size();
}

uint64_t CUserDicStore::GetFileBytes() {
  // m_changeMutex is enough for reading the arrays, so searches that hold m_mutex are not held up
  // by the count.
  const std::lock_guard<std::recursive_timed_mutex> change(m_changeMutex);
  uint64_t size = fmt::kHeaderSize;
  for (const auto& e : m_bySideA) size += EntryBytes(*e);
  return size;
}

uint64_t CUserDicStore::GetEntryFileBytes(const std::string& id) {
  const std::lock_guard<std::recursive_timed_mutex> change(m_changeMutex);
  const Entry* entry = FindById(id);
  return entry == nullptr ? 0 : EntryBytes(*entry);
}

// Takes no lock of its own; the caller keeps changes out, as Save does through BeginChanges.
std::string CUserDicStore::Serialize() const {
  size_t size = fmt::kHeaderSize;
  for (const auto& e : m_bySideA) size += EntryBytes(*e);
  std::string out;
  out.reserve(size);
  AppendU32(out, fmt::kMagic);
  AppendU32(out, fmt::kVersion);
  for (const auto& e : m_bySideA) {
    out.append(e->id, 0, fmt::kMaxIdBytes);
    out.push_back(fmt::kLineEnd);
    // Going through an unsigned type makes the shift below bring in zeros for a negative status:
    // -2 is FFFE and is written as FE FF.
    const auto status = static_cast<uint16_t>(e->status);
    out.push_back(static_cast<char>(status & 0xFF));
    out.push_back(static_cast<char>(status >> 8));
    for (const Side& side : e->side) {
      out.append(side.word, 0, fmt::kMaxTextBytes);
      out.push_back(fmt::kLineEnd);
      out.append(side.category, 0, fmt::kMaxTextBytes);
      out.push_back(fmt::kLineEnd);
    }
  }
  return out;
}

bool CUserDicStore::Save() {
  // Readers go on while the file is written: no change can come meanwhile.
  if (!BeginChanges(5000)) return false;
  bool ok = false;
  if (m_filePath.empty()) {
    m_lastProblem = "the user dictionary has no file";
  } else if (m_saveRefused) {
    m_lastProblem = m_filePath.string() + " was not read completely and no copy of it could be kept; "
                    "it will not be overwritten";
  } else if (::access(m_filePath.c_str(), F_OK) == 0 && ::access(m_filePath.c_str(), W_OK) != 0) {
    // Tested separately because replacing a file by rename needs rights on the folder, not on the
    // file, and would go through in spite of the write protection.
    m_lastProblem = m_filePath.string() + " is write-protected";
  } else {
    const std::string reason = m_writeFile(m_filePath, Serialize());
    if (reason.empty()) {
      m_lastProblem.clear();
      // Taken while the file lock is still held, so it describes this very save, and the next
      // BeginChanges does not mistake it for another process's work.
      m_fileStamp = StampOfFile();
      m_unsaved = false;
      ok = true;
    } else {
      // m_unsaved keeps its value, so BeginChanges does not load over changes that are not on disk
      // yet, and a later Save can try again.
      m_lastProblem = reason;
    }
  }
  EndChanges();
  return ok;
}

// ---------------------------------------------------------------------------
// Locking

bool CUserDicStore::BeginChanges(uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  if (!m_changeMutex.try_lock_until(deadline)) {
    // No member may be touched here: another thread is changing the store.
    return false;
  }
  // A nested call on the same thread just counts up, as the file lock is held from the outermost
  // call. A store without a file has nothing to lock.
  if (m_changeDepth > 0 || m_filePath.empty()) {
    ++m_changeDepth;
    return true;
  }
  // Both locks share one time limit: if 3000 of 5000 ms went by waiting for the mutex, the file
  // lock gets the remaining 2000.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (!m_fileLock.Acquire(m_filePath, std::max(left, std::chrono::milliseconds(0)))) {
    m_lastProblem = "could not take the lock of " + m_filePath.string() + " in time";
    m_changeMutex.unlock();
    return false;
  }
  // Raised before a possible Load, whose RemoveCutSaves reads the depth to learn that the file
  // lock is held already.
  ++m_changeDepth;
  // Another process may have saved the file since we last read or wrote it.
  // Changes we could not save stay in memory and win with our next save.
  if (!m_unsaved && StampOfFile() != m_fileStamp) Load();
  // The result of Load does not matter here: the locks are held either way, and the caller owes an
  // EndChanges.
  return true;
}

void CUserDicStore::EndChanges() {
  if (m_changeDepth <= 0) return;  // not begun through BeginChanges
  // Only the outermost end frees the file lock, and it does so before the mutex, so the next
  // thread to get the mutex finds m_fileLock released.
  if (--m_changeDepth == 0) m_fileLock.Release();
  m_changeMutex.unlock();
}

bool CUserDicStore::Lock(uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  if (!BeginChanges(timeoutMs)) return false;
  // Waits for the readers until the same deadline, so the time spent in BeginChanges counts as
  // well.
  if (!m_mutex.try_lock_until(deadline)) {
    // Gives back what BeginChanges took, so a failed Lock leaves nothing held.
    EndChanges();
    return false;
  }
  return true;
}

void CUserDicStore::Unlock() {
  // Releases in the reverse order of Lock.
  m_mutex.unlock();
  EndChanges();
}

bool CUserDicStore::LockForReading(uint32_t timeoutMs) {
  if (!IsHostDrivenRefresh()) return Lock(timeoutMs);
  // With a host-driven refresh a reader takes m_mutex alone: it does not look at the file and can
  // read while a change is being prepared. The other path goes through BeginChanges and so picks
  // up a newer file first.
  return m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMs));
}

void CUserDicStore::UnlockAfterReading() {
  // The answer must be the same as in LockForReading; if it changed between the two calls, the
  // wrong set of locks would be released.
  if (!IsHostDrivenRefresh()) {
    Unlock();
    return;
  }
  m_mutex.unlock();
}

bool CUserDicStore::Refresh(uint32_t timeoutMs) {
  std::unique_lock<std::recursive_timed_mutex> change(m_changeMutex, std::try_to_lock);
  // A change under way read the file before it began, and no other process
  // writes it while that change holds the file lock.
  if (!change.owns_lock()) return true;
  // No file on disk and none read before: nothing to refresh, and no lock
  // file is made beside a store nobody has written yet.
  if (!m_unsaved && !m_fileStamp && !StampOfFile()) return true;
  // BeginChanges compares the stamps and loads if needed, so nothing remains to be done between it
  // and EndChanges. It can take m_changeMutex again because the mutex is recursive.
  if (!BeginChanges(timeoutMs)) return false;
  EndChanges();
  return true;
}

CUserDicBase* CUserDicStore::GetUserStore(const std::string& userDocument) {
  (void)userDocument;
  // A store of one file serves each user with itself, whatever the document says.
  return this;
}

// ---------------------------------------------------------------------------
// Entries

void CUserDicStore::FillSide(Side& side, const CSortKeyBuilder& keys, const std::string& language, std::string word,
                             std::string category) {
  side.word = FileSafeText(word, fmt::kMaxTextBytes);
  side.category = FileSafeText(category, fmt::kMaxTextBytes);
  // Made from the cleaned word, not from the text passed in, so the key equals the one made after
  // saving and loading again. The mask in turn depends on this key.
  side.sortKey = MakeStoreSortKey(keys, language, side.word);
  side.likeMask = ComputeLikePattern(side.sortKey);
}

void CUserDicStore::InsertIntoSideB(Entry* entry) {
  // The place lies behind all equal keys, so entries with the same key stay in the order they
  // came.
  m_bySideB.insert(m_bySideB.begin() + FindPos2(entry->side[1].sortKey), entry);
}

void CUserDicStore::Clear() {
  m_bySideB.clear();
  // Destroys the entries that the other two containers merely point to, which is why all three are
  // emptied together.
  m_bySideA.clear();
  m_byId.clear();
}

namespace {
// Finds the index of the first element whose key is greater than `key`, or the size when there is
// none; the array must be in key order. With the keys a, b, b, d, looking for b gives 3 and
// looking for d gives 4.
template <typename Array, typename KeyOf>
int UpperBound(const Array& array, const std::string& key, KeyOf keyOf) {
  const int n = static_cast<int>(array.size());
  if (n == 0) return 0;
  // Settles the case of a place at the end right away; after it the result surely lies between 0
  // and n - 1, as the loop assumes.
  if (!(key < keyOf(array[n - 1]))) return n;
  int lo = 0, hi = n - 1;
  while (hi > lo) {
    const int mid = lo + (hi - lo) / 2;
    if (key < keyOf(array[mid])) {
      // The middle element may itself be the first greater one, so it stays in the range, while
      // the other branch can leave it out.
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}
}  // namespace

// Searches side A whatever the direction is; FindPos2 does the same for side B.
int CUserDicStore::FindPos(const std::string& sortKey) {
  return UpperBound(m_bySideA, sortKey, [](const std::unique_ptr<Entry>& e) -> const std::string& {
    return e->side[0].sortKey;
  });
}

int CUserDicStore::FindPos2(const std::string& sortKey) {
  return UpperBound(m_bySideB, sortKey, [](const Entry* e) -> const std::string& { return e->side[1].sortKey; });
}

bool CUserDicStore::AddEntry(const std::string& id, int16_t status, const std::string& word,
                             const std::string& category, const std::string& word2,
                             const std::string& category2) {
  const std::lock_guard<std::recursive_timed_mutex> change(m_changeMutex);
  const std::lock_guard<std::recursive_timed_mutex> guard(m_mutex);
  const CSortKeyBuilder keys;
  auto entry = std::make_unique<Entry>();
  entry->id = FileSafeId(id);
  entry->status = status;
  // The side that `word` belongs to. When reversed, `word` goes to side 1 with the target language
  // and `word2` to side 0 with the source language, so stored entries have the same layout in both
  // directions.
  const int a = m_reversed ? 1 : 0;
  FillSide(entry->side[a], keys, a == 0 ? m_sourceLanguage : m_targetLanguage, word, category);
  FillSide(entry->side[1 - a], keys, a == 0 ? m_targetLanguage : m_sourceLanguage, word2, category2);

  const Side& newA = entry->side[0];
  const Side& newB = entry->side[1];
  const int pos = FindPos(newA.sortKey);
  // Equal words share a sort key, so walking back through the run of that key is enough. With the
  // keys a, b, b, d and a new b, pos is 3: the entries 3, 2 and 1 are compared, and the walk stops
  // at a. In an empty store the start is -1 and nothing is compared.
  for (int i = std::min(pos, GetCount() - 1); i >= 0 && !(m_bySideA[i]->side[0].sortKey < newA.sortKey); --i) {
    const Entry& old = *m_bySideA[i];
    if (old.side[0].word == newA.word && old.side[0].category == newA.category &&
        old.side[1].word == newB.word && old.side[1].category == newB.category) {
      // The stored entry keeps its own id and status; the new object is dropped.
      return true;  // the pair is there already
    }
  }
  InsertIntoSideB(entry.get());
  m_byId.emplace(entry->id, entry.get());
  // Comes last because the move empties `entry`, which the two lines before still use. `pos` is
  // still right, as side A has not changed since the search.
  m_bySideA.insert(m_bySideA.begin() + pos, std::move(entry));
  m_unsaved = true;
  return true;
}

int CUserDicStore::PositionInSideA(const Entry* entry) {
  // The entry sits in the run of its key, just before FindPos.
  for (int i = FindPos(entry->side[0].sortKey) - 1; i >= 0; --i) {
    if (m_bySideA[i].get() == entry) return i;
    // A different key ends the run; the full scan below then decides.
    if (m_bySideA[i]->side[0].sortKey != entry->side[0].sortKey) break;
  }
  for (size_t i = 0; i < m_bySideA.size(); ++i) {  // only if side A was loaded out of order
    if (m_bySideA[i].get() == entry) return static_cast<int>(i);
  }
  return -1;
}

int CUserDicStore::PositionInSideB(const Entry* entry) {
  for (int i = FindPos2(entry->side[1].sortKey) - 1; i >= 0; --i) {
    if (m_bySideB[i] == entry) return i;
    if (m_bySideB[i]->side[1].sortKey != entry->side[1].sortKey) break;
  }
  // Reached when the entry was not in the run of its key; -1 means it is not in side B at all.
  const auto it = std::find(m_bySideB.begin(), m_bySideB.end(), entry);
  return it == m_bySideB.end() ? -1 : static_cast<int>(it - m_bySideB.begin());
}

CUserDicStore::Entry* CUserDicStore::FindById(const std::string& id) {
  const auto [first, last] = m_byId.equal_range(id);
  if (first == last) return nullptr;
  // The usual case of a unique id is answered without working out any position.
  if (std::next(first) == last) return first->second;
  // A repeated id names its entry latest in side-A order.
  Entry* latest = nullptr;
  int latestPos = -1;
  for (auto it = first; it != last; ++it) {
    const int pos = PositionInSideA(it->second);
    // Starting from -1, any entry found in side A wins over none; of the positions 4 and 9, the
    // entry at 9 is returned.
    if (pos > latestPos) {
      latestPos = pos;
      latest = it->second;
    }
  }
  return latest;
}

bool CUserDicStore::DeleteEntry(const std::string& id) {
  const std::lock_guard<std::recursive_timed_mutex> change(m_changeMutex);
  const std::lock_guard<std::recursive_timed_mutex> guard(m_mutex);
  Entry* entry = FindById(id);
  if (entry == nullptr) return false;
  // Both arrays lose this very entry, whatever else shares its id.
  const int posA = PositionInSideA(entry);
  const int posB = PositionInSideB(entry);
  if (posA < 0 || posB < 0) return false;  // cannot happen: every entry is in both arrays
  const auto [first, last] = m_byId.equal_range(id);
  for (auto it = first; it != last; ++it) {
    // Compares the pointer rather than erasing by id, which would also drop the other entries that
    // share it.
    if (it->second == entry) {
      m_byId.erase(it);
      break;
    }
  }
  m_bySideB.erase(m_bySideB.begin() + posB);
  // Side A goes last, because erasing there destroys the entry.
  m_bySideA.erase(m_bySideA.begin() + posA);
  m_unsaved = true;
  return true;
}

void CUserDicStore::RebuildIdMaps() {
  const std::lock_guard<std::recursive_timed_mutex> change(m_changeMutex);
  // m_byId is changed here under m_changeMutex alone, and a batch does the same, so code that
  // holds just m_mutex must not look up ids.
  m_byId.clear();
  m_byId.reserve(m_bySideA.size());
  for (const auto& entry : m_bySideA) m_byId.emplace(entry->id, entry.get());
}

std::string CUserDicStore::MakeNewId(const std::string& timeText) {
  const std::lock_guard<std::recursive_timed_mutex> change(m_changeMutex);
  return NextId(timeText, [this](const std::string& id) { return m_byId.count(id) != 0; });
}

std::string CUserDicStore::NextId(const std::string& timeText, const std::function<bool(const std::string&)>& taken) {
  // MakeNewId and the batches share this one counter; they differ only in `taken`, where a batch
  // also counts the ids it has handed out but not yet put in place.
  return m_idCounter.Next(timeText, taken);
}

// ---------------------------------------------------------------------------
// Getters

CUserDicStore::Entry& CUserDicStore::Selected(int index) {
  // The index refers to the array of the current direction and is not checked, so it loses its
  // meaning when the direction or the entries change.
  return m_reversed ? *m_bySideB[index] : *m_bySideA[index];
}

// The getters take no lock themselves, so a search pays for locking once and not for each entry.
const std::string& CUserDicStore::GetId(int index) { return Selected(index).id; }
const std::string& CUserDicStore::GetWord(int index) { return Selected(index).side[SelectedSide()].word; }
const std::string& CUserDicStore::GetCat(int index) { return Selected(index).side[SelectedSide()].category; }
const std::string& CUserDicStore::GetSortKey(int index) { return Selected(index).side[SelectedSide()].sortKey; }
uint32_t CUserDicStore::GetLikeMask(int index) { return Selected(index).side[SelectedSide()].likeMask; }
// The other side of the same entry: 1 - 0 gives side B, and 1 - 1 gives side A when reversed.
const std::string& CUserDicStore::GetWord2(int index) { return Selected(index).side[1 - SelectedSide()].word; }
const std::string& CUserDicStore::GetCat2(int index) { return Selected(index).side[1 - SelectedSide()].category; }
const std::string& CUserDicStore::GetSortKey2(int index) {
  return Selected(index).side[1 - SelectedSide()].sortKey;
}
uint32_t CUserDicStore::GetLikeMask2(int index) { return Selected(index).side[1 - SelectedSide()].likeMask; }
int16_t CUserDicStore::GetStatus(int index) { return Selected(index).status; }

void CUserDicStore::SetStatus(int index, int16_t status) {
  const std::lock_guard<std::recursive_timed_mutex> change(m_changeMutex);
  const std::lock_guard<std::recursive_timed_mutex> guard(m_mutex);
  // The status is no part of a sort key, so both arrays stay in order and nothing has to move.
  Selected(index).status = status;
  m_unsaved = true;
}
