#pragma once
// The installation data of a setup medium: which edition the package
// installs, whether it updates the previous version, which intranet
// dictionary it carries, and the two dictionary selection blocks. The
// wizard reads it before it builds its pages and hands it to the installer.
//
// On the medium: "setup.ini", section [Setup], with Edition (1 workstation,
// 2 network, 3 intranet), Update (0 or 1) and Dictionary (1 to 9); the
// selection blocks are the files dict/Kelmorad2012DE.DIC and
// dict/Kelmorad2012EN.DIC (absent files give absent blocks).
#include <cstdint>
#include <optional>
#include <string>

class CServerInstaller;

struct CInstallationData {
  std::uint16_t m_edition = 2;
  bool m_update = false;
  unsigned m_dictionaryNumber = 1;
  std::optional<std::string> m_selectionDE;
  std::optional<std::string> m_selectionEN;

  // Reads the data of the medium in `mediaFolder` (Windows-1252, "\" or
  // "/"). False, with the reason in `error`, when setup.ini cannot be read
  // or names an edition other than 1 to 3; values it leaves out keep their
  // defaults. A selection file larger than 1 MiB counts as absent.
  bool Load(const std::string& mediaFolder, std::string& error);

  // Gives edition, update flag, dictionary number and selection blocks to
  // the installer.
  void ApplyTo(CServerInstaller& installer) const;
};
