#pragma once
// What the install and mail helper tests share: a private machine (platform
// root, HOME and XDG folders, registry hives, temporary folder) below one
// temporary folder, a log sink that keeps its lines, archives with any entry
// names, and test resources.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/LogFile.h"
#include "platform/registry/Registry.h"

namespace installtest {

// Keeps every line written to it.
class CapturingLog : public CLogFile {
 public:
  void WriteLine(std::string_view text) override { m_lines.emplace_back(text); }
  std::vector<std::string> m_lines;
};

// One archive entry as stored, name bytes and attributes unchecked.
struct RawEntry {
  std::string name;
  std::string data;
  std::uint32_t unixMode = 0100644;  // type and permission bits (0120777: a symbolic link)
  std::string password;              // traditional encryption when not empty
};

// A ZIP archive of `entries` in order (folder entries end with "/").
std::string RawZip(const std::vector<RawEntry>& entries);

// Registers `bytes` as resource (type, id) for the rest of the program.
void AddResource(const char* type, int id, std::string bytes);

// A fresh private machine per test: KELMORAD_PLATFORM_ROOT, HOME,
// XDG_DATA_HOME, XDG_CONFIG_HOME, KELMORAD_REGISTRY_DIR, KELMORAD_DRIVE_ROOT
// and TMPDIR all point below m_dir; the registry base is the products'.
class PrivateMachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Reads `text` back from a file; "" when it cannot be read.
  static std::string Contents(const std::filesystem::path& file);
  static void Put(const std::filesystem::path& file, const std::string& text, mode_t mode = 0644);
  static mode_t ModeOf(const std::filesystem::path& file);
  // The REG_SZ text of an absolute key's value; "<none>" when missing.
  static std::string Recorded(platform::RegRoot root, const std::string& key, const std::string& value);
  // Names of the values of an absolute key, in order.
  static std::vector<std::string> ValueNames(platform::RegRoot root, const std::string& key);
  // Every file (not folder) below `folder`, relative, sorted.
  static std::vector<std::string> FilesBelow(const std::filesystem::path& folder);

  std::filesystem::path m_dir;
  std::vector<std::pair<std::string, std::string>> m_savedEnvironment;  // name, value ("\0": unset)
  std::filesystem::path m_root;
  std::filesystem::path m_home;
};

}  // namespace installtest
