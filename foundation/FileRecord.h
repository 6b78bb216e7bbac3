#pragma once
// Found files and folders: one record per entry, and a list that a folder
// scan fills, optionally sorted by size or path.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Attribute bits as the programs test them.
constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr std::uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;

// What a folder listing tells of one entry.
struct CFindData {
  std::string m_name;  // the entry's name, Windows-1252
  std::uint32_t m_attributes = 0;
  std::uint64_t m_size = 0;
  std::time_t m_creationTime = 0;
  std::time_t m_lastAccessTime = 0;
  std::time_t m_lastWriteTime = 0;
};

class CFileRecord {
 public:
  // Fills every field from `data`: path = folder + name, its lower-case form,
  // attributes, size, times and `tag`.
  void SetFromFindData(const CFindData& data, std::string_view folder, std::uint32_t tag);
  // Copies every field of `other`.
  void Assign(const CFileRecord& other) { *this = other; }

  // The drive and folder of the path including its last separator ("C:\a\"
  // of "C:\a\b.txt"); empty when the path has no separator.
  std::string GetFolder() const;
  // The name with its extension (after the last separator).
  std::string GetFileName() const;

  std::uint32_t m_tag = 0;
  std::string m_path;
  std::string m_lowerPath;
  std::uint32_t m_attributes = 0xFFFFFFFF;
  std::uint64_t m_size = 0;
  std::time_t m_creationTime = 0;
  std::time_t m_lastAccessTime = 0;
  std::time_t m_lastWriteTime = 0;
};

class CFileRecordList {
 public:
  // Sort orders of InsertSorted and ScanFolder; any other value appends.
  enum { ORDER_NONE = 0, ORDER_SIZE_UP = 2, ORDER_SIZE_DOWN = 3, ORDER_PATH_UP = 4, ORDER_PATH_DOWN = 5 };

  // Inserts a copy of `record` before the first record that does not sort
  // before it (so before its equals); `order` as above. Returns its index.
  int InsertSorted(const CFileRecord& record, int order);

  // Adds the entries of `folder` (Windows-1252 path): first its sub-folders
  // (each listed when `includeFolders`, and scanned the same way when
  // `recurse`), then its files whose names match `mask` ("*" and "?"
  // wildcards, without regard to case; "*.*" matches every name). Entries of
  // one folder come in name order; "." and ".." and links to folders are not
  // descended into. A record's path is folder + name. `abortFlag`, when
  // given, stops the scan as soon as it is non-zero; `counter`, when given, is
  // incremented for each record; both may be shared with another thread.
  // Returns the number of records added; a missing or unreadable folder adds none.
  int ScanFolder(std::string_view folder, std::string_view mask, bool recurse, int order, bool includeFolders,
                 const std::atomic<int>* abortFlag, std::atomic<long>* counter);

  int GetSize() const { return static_cast<int>(m_records.size()); }
  const CFileRecord& GetAt(int index) const { return m_records[static_cast<std::size_t>(index)]; }
  void RemoveAll() { m_records.clear(); }

 private:
  std::vector<CFileRecord> m_records;
};

// True when `name` matches the Windows wildcard `mask` (see ScanFolder).
bool MatchesFileMask(std::string_view name, std::string_view mask);
