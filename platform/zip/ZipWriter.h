#pragma once
// Building ZIP archives in memory (for the build tools and the tests): stored
// or deflated entries, each optionally protected with the traditional PKWARE
// password, which the common unzip tools read.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

enum class ZipMethod { Stored, Deflated };

struct ZipEntryOptions {
  ZipMethod method = ZipMethod::Deflated;
  std::string password;        // empty: not encrypted
  std::uint32_t unixMode = 0644;  // permission bits recorded for the entry
  std::time_t modified = 0;    // 0: the time the archive is written
};

class ZipWriter {
 public:
  // Adds an entry named `name` holding `data` (copied). Names must be
  // relative paths with "/" as separator; false (nothing added) for an unsafe
  // name (see IsSafeEntryName) or a name already added.
  bool AddEntry(const std::string& name, std::string data, const ZipEntryOptions& options = {});

  // The whole archive. Returns "" on success, otherwise a reason.
  std::string WriteToMemory(std::string& out) const;

  // Writes the archive to `file` atomically. Returns "" or a reason.
  std::string WriteToFile(const std::filesystem::path& file) const;

 private:
  struct Entry {
    std::string name;
    std::string data;
    ZipEntryOptions options;
  };
  std::vector<Entry> m_entries;
};

}  // namespace platform
