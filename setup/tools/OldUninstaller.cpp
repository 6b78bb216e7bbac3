// Uninstall2009: the previous version's (2009) server uninstaller as the
// update needs it (the previous version's client goes with this version's
// client uninstaller, ClientRemoval). Run unattended ("-SILENT 1"), it
// removes the 2009 server's registration (the key tree
// Software\Dravelmonsen\Kelmorad\2009\Server of the local machine), after
// writing the command line it was given as one line to
// "Server-removal.log" in the 2009 installation's folder. Exit code 0.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/fs/WinPath.h"
#include "platform/registry/Registry.h"
#include "setup/common/RegistryValues.h"

namespace {

constexpr const char* kProductKey = "Software\\Dravelmonsen\\Kelmorad\\2009";
constexpr const char* kPart = "Server";

std::string RootDir() {
  return ReadRegistryText(platform::HKEY_LOCAL_MACHINE, std::string(kProductKey) + "\\" + kPart, "RootDir")
      .value_or(std::string());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string part = kPart;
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
