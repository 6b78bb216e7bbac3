#pragma once
// Helpers of the client setup's tests: a patched copy of the real
// ClientDeploy, running it, and the install records it left.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace deploy_test {

// The values the console and the server setup patch into ClientDeploy.
struct PatchValues {
  std::string server = "127.0.0.1";
  int port = 4711;
  int version = 2;
  std::string appname = "KELMORAD 2012 Netzwerk";
  std::string fullappname = "KELMORAD Workstation V. 2012";
  std::string dicname = "Test Dictionary";
  std::string language = "DE";
  std::string installpath;
};

// Writes the built ClientDeploy, patched with `values`, to `output`; false
// when the writer refused.
bool PatchClientDeploy(const std::filesystem::path& output, const PatchValues& values);

struct RunResult {
  int exitCode = -1;
  std::string errorOutput;
};
// Runs `program` with `args` (standard error captured), at most 120 s.
RunResult Run(const std::filesystem::path& program, const std::vector<std::string>& args);

// The values of a record key under HKEY_LOCAL_MACHINE below
// Software\Dravelmonsen\Kelmorad\2012\ (name -> text).
std::map<std::string, std::string> RecordValues(const std::string& key);
// The edition stored as AppVersion; -1 when missing.
int AppVersion();

// Every regular file below `folder`, sorted.
std::vector<std::string> FilesBelow(const std::filesystem::path& folder);

}  // namespace deploy_test
