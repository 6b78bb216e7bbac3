#include "setup/server/PreviousVersion.h"

#include <cstdint>

#include "foundation/FileHelpers.h"
#include "foundation/PrintfFormat.h"
#include "platform/registry/Registry.h"
#include "setup/common/RegistryValues.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/SetupTexts.h"

namespace {

constexpr const char* kPreviousServerKey = "Software\\Dravelmonsen\\Kelmorad\\2009\\Server";
constexpr const char* kPreviousClientKey = "Software\\Dravelmonsen\\Kelmorad\\2009\\Client";

}  // namespace

CPreviousVersion::CPreviousVersion(CInstallation& installation, const CSetupTexts& texts)
    : m_installation(installation), m_texts(texts) {}

std::string CPreviousVersion::Detect() {
  std::string& rootDir = m_installation.m_previousRootDir;
  rootDir.clear();
  m_installation.m_previousState = 0;
  // Read without creating the key: a look for the old version leaves nothing behind.
  if (const auto recorded = ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kPreviousServerKey, "RootDir")) {
    rootDir = installer_paths::WithSeparator(*recorded);
  }
  // Installed means: its folder is named and is there.
  if (rootDir.empty() || !DirectoryExists(rootDir)) {
    rootDir.clear();
    return m_texts.LoadText(IDS_NO_PREVIOUS_VERSION);
  }
  // The old client setup kept the edition as a 4-byte number.
  const std::uint32_t edition =
      ReadRegistryNumber(platform::HKEY_LOCAL_MACHINE, kPreviousClientKey, "AppVersion").value_or(0);
  const std::uint32_t state = edition >= 1 && edition <= 3 ? edition : 255;
  m_installation.m_previousState = state;
  const std::string name =
      m_texts.LoadText(state == 255 ? IDS_OLD_EDITION_UNKNOWN : IDS_OLD_EDITION_BASE + edition);
  std::string text;
  FormatPrintfRuntime(m_texts.LoadText(IDS_PREVIOUS_VERSION_FOUND), text, name, rootDir);
  return text;
}
