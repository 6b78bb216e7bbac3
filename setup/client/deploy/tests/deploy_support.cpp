/*
 * Patches a copy of the setup program, runs it and reads back what it left behind.
 * PatchClientDeploy writes the file that Run then starts and waits for. RecordValues and
 * AppVersion read the machine-wide registry below kBase and FilesBelow reads the disk, so they are
 * called after Run has returned.
 */
#include "setup/client/deploy/tests/deploy_support.h"

#include <algorithm>

#include "foundation/deployslots/SlotPatcher.h"
#include "foundation/RegValue.h"
#include "setup/common/RegistryValues.h"
#include "setup/common/RunPrograms.h"

namespace deploy_test {

namespace fs = std::filesystem;

constexpr const char* kBase = "Software\\Dravelmonsen\\Kelmorad\\2012\\";

bool PatchClientDeploy(const fs::path& output, const PatchValues& v) {
  CSlotPatcher patcher;
  return patcher.Patch(KELMORAD_CLIENTDEPLOY, output.string(), v.server, v.port, v.version, 0, v.appname,
                       v.fullappname, v.dicname, v.language, v.installpath) == 1;
}

RunResult Run(const fs::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  setup::CChildProcess child;
  RunResult result;
  if (!child.Start(argv, setup::CChildProcess::Output::Capture)) return result;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // The wait is cut into 50 ms slices so that the output is emptied meanwhile: a child that filled
  // its pipe would block on writing and not end. After 120 s it is killed, and exitCode stays -1
  // beside the output read so far.
  while (!child.WaitFor(std::chrono::milliseconds(50))) {
    child.DrainOutput(result.errorOutput);
    if (std::chrono::steady_clock::now() > end) {
      child.Kill();
      return result;
    }
  }
  while (child.DrainOutput(result.errorOutput)) {
  }
  result.exitCode = child.ExitCode().value_or(-1);
  return result;
}

std::map<std::string, std::string> RecordValues(const std::string& key) {
  std::map<std::string, std::string> values;
  CRegValue reg(HKEY_LOCAL_MACHINE, kBase, CRegValue::KEY_ALL_ACCESS, key, "");
  std::vector<std::string> names;
  reg.EnumValueNames(names, key);
  for (const std::string& name : names) {
    // A value that yields no text stays in the map as an empty string.
    values[name] = ReadRegistryText(HKEY_LOCAL_MACHINE, kBase + key, name).value_or("");
  }
  return values;
}

int AppVersion() {
  const auto value = ReadRegistryNumber(HKEY_LOCAL_MACHINE, std::string(kBase) + "Client", "AppVersion");
  return value ? static_cast<int>(*value) : -1;
}

std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // With `ec`, a missing folder gives an empty list instead of an exception, and a failed step
  // ends the walk with the files found so far.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace deploy_test
