/*
 * Answers questions about an installation from its stored values: what its edition gets, where a
 * relative path lies, and which dictionary names apply. Nothing here changes the installation.
 */
#include "setup/server/Installation.h"

#include "setup/server/InstallerPaths.h"

bool CInstallation::Gets(Editions editions) const {
  switch (editions) {
    case Editions::kAll: return true;
    case Editions::kWorkstationAndNetwork: return m_edition == kWorkstation || m_edition == kNetwork;
    case Editions::kNetwork: return m_edition == kNetwork;
    case Editions::kIntranet: return m_edition == kIntranet;
    case Editions::kAllButIntranet: return m_edition != kIntranet;
  }
  return false;
}

std::string CInstallation::InInstallFolder(const std::string& relative) const {
  return installer_paths::Join(m_installFolder, relative);
}

std::string CInstallation::InMediaFolder(const std::string& relative) const {
  return installer_paths::Join(m_mediaFolder, relative);
}

std::string CInstallation::DictionaryNames() const {
  std::string names = m_selectionDE ? SelectionName(*m_selectionDE) : std::string("undefiniert|undefiniert");
  // The EN part brings its own separator, so a DE name "X" without an EN block gives
  // "X|undefined|undefined".
  names += m_selectionEN ? "|" + SelectionName(*m_selectionEN) : std::string("|undefined|undefined");
  return names;
}

std::string CInstallation::SelectionName(const std::string& block) {
  constexpr std::size_t kNameOffset = 25;
  // Without this test, substr would throw for a block shorter than 25 bytes.
  if (block.size() <= kNameOffset) return {};
  const std::size_t end = block.find('\0', kNameOffset);
  // A NUL at byte 31 gives a length of 31 - 25 = 6, which is bytes 25 to 30.
  return block.substr(kNameOffset, end == std::string::npos ? std::string::npos : end - kNameOffset);
}

std::string CInstallation::DictionaryFolderName(unsigned number) {
  // The titles of the maker's nine dictionaries that the intranet edition
  // can carry, one per dictionary number.
  static const char* const kNames[] = {"Allgemein", "Technik",    "Wirtschaft", "Recht",         "Medizin",
                                       "Chemie",    "Informatik", "Bauwesen",   "Elektrotechnik"};
  // A 0 has to be caught here, as number - 1 would wrap round to a huge index.
  if (number < 1 || number > 9) return {};
  return kNames[number - 1];
}
