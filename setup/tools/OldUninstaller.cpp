// The previous version's (2009) uninstallers as the update needs them:
// ClientRemoval2009 (KELMORAD_OLD_PART "Client") and Uninstall2009
// (KELMORAD_OLD_PART "Server"). Run unattended ("-SILENT 1"), each removes
// the 2009 registration of its part (the key tree below
// Software\Dravelmonsen\Kelmorad\2009 of the local machine), after writing
// the command line it was given as one line to "<part>-removal.log" in the
// 2009 installation's folder. Exit code 0.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/fs/WinPath.h"
#include "platform/registry/Registry.h"
#include "setup/common/RegistryValues.h"

namespace {

constexpr const char* kProductKey = "Software\\Dravelmonsen\\Kelmorad\\2009";

std::string RootDir() {
  for (const char* part : {"Server", "Client"}) {
    const std::optional<std::string> root =
        ReadRegistryText(platform::HKEY_LOCAL_MACHINE, std::string(kProductKey) + "\\" + part, "RootDir");
    if (root && !root->empty()) return *root;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string part = KELMORAD_OLD_PART;
  std::string line = argc > 0 ? platform::MapWindowsPath(argv[0]).filename().string() : part;
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  const std::string root = RootDir();
  if (!root.empty()) {
    std::ofstream log(platform::PathForWriting(root + "/" + part + "-removal.log"), std::ios::app);
    log << line << "\n";
  }
  platform::RegistryKey product;
  if (platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, kProductKey, product) == platform::RegResult::Ok) {
    product.DeleteTree(part);
  }
  return 0;
}
