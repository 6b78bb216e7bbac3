/*
 * Collects the entries of a folder as records and matches names against wildcard masks. ScanFolder
 * takes a sorted listing from ListFolder, has ReadFindData and SetFromFindData turn each accepted
 * entry into a record, and places it with InsertSorted. With recursion it calls itself for the
 * sub-folders before it adds the folder's own files, and all levels fill the same list. The abort
 * flag is looked at before each entry; records added by then stay in the list.
 */
#include "foundation/FileRecord.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"

namespace fs = std::filesystem;

namespace {

std::string::size_type LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

// The native path serves for reading the entry from disk, the converted name for sorting, matching
// and the record's path. A link to a folder has isFolder set but not descend.
struct Entry {
  std::string name1252;
  fs::path native;
  bool isFolder = false;
  bool descend = false;  // a real folder, not a link to one
};

// Attributes, size and times of one entry; false when it vanished meanwhile.
bool ReadFindData(const fs::path& native, const std::string& name, bool isFolder, CFindData& data) {
  struct statx sx {};
  // Flags of 0 make statx follow links, so a link gets the size and times of its target, and one
  // without a target fails here and is left out.
  if (::statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  data.m_name = name;
  data.m_attributes = isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Only the owner's write bit decides, whatever rights the running process has.
  if ((sx.stx_mode & S_IWUSR) == 0) data.m_attributes |= FILE_ATTRIBUTE_READONLY;
  data.m_size = isFolder ? 0 : sx.stx_size;
  data.m_lastWriteTime = static_cast<std::time_t>(sx.stx_mtime.tv_sec);
  data.m_lastAccessTime = static_cast<std::time_t>(sx.stx_atime.tv_sec);
  // Not every file system records a creation time; the returned mask tells whether the field was
  // filled.
  data.m_creationTime = (sx.stx_mask & STATX_BTIME) ? static_cast<std::time_t>(sx.stx_btime.tv_sec)
                                                    : data.m_lastWriteTime;
  return true;
}

// The folder's entries in name order (case folded first, so "a" and "B" sort
// as a Windows listing would show them).
std::vector<Entry> ListFolder(const fs::path& folder) {
  std::vector<Entry> entries;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A folder that cannot be opened reads as an empty one.
  if (ec) return entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    Entry entry;
    entry.native = it->path();
    entry.name1252 = platform::NativeTo1252(it->path().filename());
    std::error_code typeError;
    entry.descend = it->is_directory(typeError) && !it->is_symlink(typeError);
    entry.isFolder = it->is_directory(typeError);
    entries.push_back(std::move(entry));
  }
  // A directory iterator promises no order, so sorting makes scans repeatable. Names equal after
  // folding are compared as they stand, which puts "A.txt" before "a.txt".
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const std::string la = platform::MakeLower1252(a.name1252);
    const std::string lb = platform::MakeLower1252(b.name1252);
    return la != lb ? la < lb : a.name1252 < b.name1252;
  });
  return entries;
}

bool Aborted(const std::atomic<int>* abortFlag) { return abortFlag && abortFlag->load() != 0; }

}  // namespace

void CFileRecord::SetFromFindData(const CFindData& data, std::string_view folder, std::uint32_t tag) {
  m_tag = tag;
  // Nothing is put between the two parts, so the folder must already end with a separator, as
  // ScanFolder ensures.
  m_path = std::string(folder) + data.m_name;
  m_lowerPath = platform::MakeLower1252(m_path);
  m_attributes = data.m_attributes;
  m_size = data.m_size;
  m_creationTime = data.m_creationTime;
  m_lastAccessTime = data.m_lastAccessTime;
  m_lastWriteTime = data.m_lastWriteTime;
}

std::string CFileRecord::GetFolder() const {
  const std::string::size_type last = LastSeparator(m_path);
  // The separator stays with the folder, so GetFolder followed by GetFileName gives the whole path
  // again.
  return last == std::string::npos ? std::string() : m_path.substr(0, last + 1);
}

std::string CFileRecord::GetFileName() const {
  const std::string::size_type last = LastSeparator(m_path);
  return last == std::string::npos ? m_path : m_path.substr(last + 1);
}

int CFileRecordList::InsertSorted(const CFileRecord& record, int order) {
  // The comparisons are strict, so a new record goes before existing ones with an equal key: size
  // 20 put into 10, 20, 30 in rising order gets index 1. An order not listed appends at the end.
  auto sortsBefore = [&](const CFileRecord& existing) {
    switch (order) {
      case ORDER_SIZE_UP: return existing.m_size < record.m_size;
      case ORDER_SIZE_DOWN: return existing.m_size > record.m_size;
      case ORDER_PATH_UP: return existing.m_lowerPath < record.m_lowerPath;
      case ORDER_PATH_DOWN: return existing.m_lowerPath > record.m_lowerPath;
      default: return true;
    }
  };
  std::size_t index = 0;
  while (index < m_records.size() && sortsBefore(m_records[index])) ++index;
  m_records.insert(m_records.begin() + static_cast<std::ptrdiff_t>(index), record);
  return static_cast<int>(index);
}

int CFileRecordList::ScanFolder(std::string_view folder, std::string_view mask, bool recurse, int order,
                                bool includeFolders, const std::atomic<int>* abortFlag,
                                std::atomic<long>* counter) {
  std::string base(folder);
  if (base.empty() || (base.back() != '/' && base.back() != '\\')) base += '/';
  // Sub-folders get the separator the folder already ends with.
  const char separator = base.back();

  const std::vector<Entry> entries = ListFolder(platform::PathForReading(base));
  int added = 0;
  auto add = [&](const Entry& entry) {
    CFindData data;
    // An entry that can no longer be read is skipped and counted nowhere.
    if (!ReadFindData(entry.native, entry.name1252, entry.isFolder, data)) return;
    CFileRecord record;
    record.SetFromFindData(data, base, 0);
    InsertSorted(record, order);
    ++added;
    if (counter) counter->fetch_add(1);
  };

  for (const Entry& entry : entries) {
    if (Aborted(abortFlag)) return added;
    if (!entry.isFolder || entry.name1252 == "." || entry.name1252 == "..") continue;
    if (includeFolders) add(entry);
    // Links to folders are listed but not entered, since a link to a folder above would make the
    // recursion circle.
    if (recurse && entry.descend) {
      // The nested call has already raised the shared counter for its entries, so only the local
      // sum takes its result.
      added += ScanFolder(base + entry.name1252 + separator, mask, recurse, order, includeFolders, abortFlag,
                          counter);
    }
  }
  for (const Entry& entry : entries) {
    if (Aborted(abortFlag)) return added;
    // The mask applies to files alone; folders are listed and entered whatever their names.
    if (!entry.isFolder && MatchesFileMask(entry.name1252, mask)) add(entry);
  }
  return added;
}

bool MatchesFileMask(std::string_view name, std::string_view mask) {
  // "*.*" has to be handled apart, because the matching below would demand a dot and refuse a name
  // such as "README".
  if (mask == "*.*" || mask == "*") return true;
  const std::string n = platform::MakeLower1252(name);
  const std::string m = platform::MakeLower1252(mask);
  // Wildcard match with one step of backtracking to the last "*".
  std::size_t ni = 0, mi = 0, starMask = std::string::npos, starName = 0;
  while (ni < n.size()) {
    if (mi < m.size() && (m[mi] == '?' || m[mi] == n[ni])) {
      ++ni;
      ++mi;
    } else if (mi < m.size() && m[mi] == '*') {
      // The star first stands for nothing; its place in the mask and the current place in the name
      // are kept for a later retry.
      starMask = mi++;
      starName = ni;
    } else if (starMask != std::string::npos) {
      // On a mismatch the last star takes in one more character and matching resumes behind it.
      // With "*.log" and "a.log.log" the first ".log" uses up the mask too early, so the star
      // grows until it covers "a.log".
      mi = starMask + 1;
      ni = ++starName;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == '*') ++mi;
  // Mask characters left over mean no match: "a?" does not fit "a".
  return mi == m.size();
}
