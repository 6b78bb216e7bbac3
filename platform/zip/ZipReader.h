#pragma once
// Reading ZIP archives from a file or from memory: stored and deflated
// entries, optionally with the traditional PKWARE password (ZipCrypto).
// Every entry read is checked against its CRC-32 and its declared size, so a
// damaged archive or a wrong password gives an error, never wrong bytes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace platform {

struct ZipEntryInfo {
  std::string name;               // as stored in the archive (raw bytes)
  std::uint64_t size = 0;         // uncompressed size from the directory
  std::uint64_t compressedSize = 0;
  bool encrypted = false;
  bool isDirectory = false;       // the name ends with "/"
  std::uint32_t unixMode = 0;     // permission bits when made on Unix, else 0
  bool isSymlink = false;         // made on Unix as a symbolic link (the data is its target)
};

// True when `name` may be used as a path below a target folder: not empty,
// relative (no leading "/" or "\", no drive letter), no ".." component and no
// NUL. Both "/" and "\" count as separators.
bool IsSafeEntryName(std::string_view name);

class ZipReader {
 public:
  // Entries larger than this are refused unless the caller allows more.
  static constexpr std::uint64_t kDefaultMaxEntrySize = std::uint64_t{1} << 30;

  ZipReader();
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Opens an archive file read-only (closing any archive open before).
  // Returns an empty string on success, otherwise a readable reason.
  std::string OpenFile(const std::filesystem::path& file);

  // Opens an archive held in memory read-only. `bytes` is not copied and must
  // remain live while the archive is open. Returns "" or a reason.
  std::string OpenMemory(std::string_view bytes);

  void Close();
  bool IsOpen() const { return m_archive != nullptr; }

  // Number of entries (0 when nothing is open). Entries are numbered in the
  // order of the archive's central directory.
  std::size_t GetEntryCount() const;

  // Fills `info` for entry `index`; false when there is no such entry.
  bool GetEntryInfo(std::size_t index, ZipEntryInfo& info) const;

  // The index of the entry with exactly this name, if any.
  std::optional<std::size_t> FindEntry(std::string_view name) const;

  // Reads entry `index` (or the entry named `name`) whole into `out`, using
  // `password` for an encrypted entry (ignored for others). Returns "" on
  // success, otherwise a reason (`out` is then empty): no such entry, a
  // missing or wrong password, damaged data, or a size above `maxSize`.
  std::string ReadEntry(std::size_t index, std::string& out, std::string_view password = {},
                        std::uint64_t maxSize = kDefaultMaxEntrySize) const;
  std::string ReadEntry(std::string_view name, std::string& out, std::string_view password = {},
                        std::uint64_t maxSize = kDefaultMaxEntrySize) const;

 private:
  zip* m_archive = nullptr;
};

}  // namespace platform
