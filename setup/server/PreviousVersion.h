#pragma once
// CPreviousVersion: the search of the update page for the previous version
// (2009): its folder as its setup recorded it and its edition. Made by
// CServerInstaller for each search; writes what it found into the
// installation (CInstallation::m_previousRootDir and m_previousState).
#include <string>

struct CInstallation;
class CSetupTexts;

class CPreviousVersion {
 public:
  // Both must outlive the object.
  CPreviousVersion(CInstallation& installation, const CSetupTexts& texts);
  CPreviousVersion(const CPreviousVersion&) = delete;
  CPreviousVersion& operator=(const CPreviousVersion&) = delete;

  // Reads the previous version's folder, decides whether it is installed
  // (its folder is named and is there) and returns the text the update page
  // shows. Reads the registry without creating anything.
  std::string Detect();

 private:
  CInstallation& m_installation;
  const CSetupTexts& m_texts;
};
