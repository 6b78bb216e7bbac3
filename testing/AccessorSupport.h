#pragma once
// Helpers of the tests and benchmarks that reach the dictionary through the
// accessor (library accessor_testsupport): program folders with a
// configuration, a backend that answers what the test tells it, and the
// isolated environment (registry, data folder, socket folder) of one test.
#include <filesystem>
#include <string>
#include <vector>

#include "accessor/Backend.h"
#include "testing/ServerSupport.h"

namespace accessor_test {

// A backend that records the commands and queues the replies it is given.
class FakeBackend : public CBackend {
 public:
  explicit FakeBackend(CResultSink* owner) : CBackend(owner) {}
  bool Execute(const std::string& command) override {
    m_commands.push_back(command);
    return m_connected;
  }
  void Reply(const std::string& text) { QueueReply(text); }
  bool HasErrors() override { return false; }
  std::string GetFirstError() override { return {}; }
  std::uint32_t GetFirstErrorCode() override { return 0; }
  void RemoveFirstError() override {}

  std::vector<std::string> m_commands;
  bool m_connected = true;
};

// A test's own folder with its own registry, data folder and socket folder
// (set in this process's environment, so started programs share them); the
// session table of this process is emptied.
class Environment {
 public:
  explicit Environment(const std::string& name);
  // Removes the socket folder.
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  const std::filesystem::path& Path() const { return m_folder.Path(); }
  std::filesystem::path DataFolder() const { return Path() / "drives"; }

 private:
  server_test::TempFolder m_folder;
  std::filesystem::path m_socketFolder;  // short: socket paths have a small limit
};

// KelmoradAccessor.xml of the workstation edition (the fixture sets in the
// same folder, a user dictionary named relative to the data folder).
std::string WorkstationConfig();
// KelmoradAccessor.xml of the network edition for a server on 127.0.0.1.
std::string NetworkConfig(int port);
// Writes `config` as KelmoradAccessor.xml into `folder` (created).
void WriteConfig(const std::filesystem::path& folder, const std::string& config);
// A workstation program folder: configuration, fixture sets with their key.
bool MakeWorkstationFolder(const std::filesystem::path& folder);

// The stored search reply's result holding a user entry (hex-coded texts).
std::string UserEntryReply(const std::string& id, int status, const std::string& word, const std::string& relation,
                           const std::string& translation, const std::string& language = "DE");

}  // namespace accessor_test
