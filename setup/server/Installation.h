#pragma once
// CInstallation: the values of one installation of the server setup. The
// wizard's pages fill them in on the window's thread before the run (through
// CServerInstaller, which owns the one CInstallation); the steps read them on
// the worker thread during the run. The update page's search for the
// previous version writes what it found here too.
//
// Texts (paths, names) are Windows-1252; folders may be written with "\" or
// "/" and end with a separator once set through the installer.
#include <cstdint>
#include <optional>
#include <string>

// Which editions something is for.
enum class Editions {
  kAll,                     // whatever the edition
  kWorkstationAndNetwork,   // 1 and 2
  kNetwork,                 // 2
  kIntranet,                // 3
  kAllButIntranet,          // every edition but 3
};

struct CInstallation {
  enum Edition : std::uint16_t { kWorkstation = 1, kNetwork = 2, kIntranet = 3 };

  std::uint16_t m_edition = kNetwork;
  bool m_update = false;
  // The intranet edition's dictionary (1 to 9, see DictionaryFolderName).
  unsigned m_dictionaryNumber = 1;
  // The contents of the DE and EN selection files (.DIC); nothing: absent.
  std::optional<std::string> m_selectionDE;
  std::optional<std::string> m_selectionEN;
  // The user-interface language: "EN" for English, anything else German.
  std::string m_language = "DE";
  // The folder of the setup's medium; empty: the running program's folder.
  std::string m_mediaFolder;
  std::string m_installFolder;
  std::string m_server = "localhost";
  std::string m_port = "46049";
  std::string m_contactName;
  std::string m_contactEMail;
  std::string m_contactPhone;
  // The web site of the intranet's virtual directory (empty: none chosen).
  std::string m_webSite;
  // The previous version (2009) as the update page found it: its folder,
  // and 0 when none was found, else its edition (1 to 3) or 255 when the
  // edition is unknown.
  std::string m_previousRootDir;
  std::uint32_t m_previousState = 0;

  // True when `editions` include this installation's edition.
  bool Gets(Editions editions) const;
  // True when this installation updates a previous version that was found.
  bool UpdatesPrevious() const { return m_update && m_previousState != 0; }
  // "EN" for an English user interface, else "DE".
  std::string LanguageCode() const { return m_language == "EN" ? "EN" : "DE"; }

  // Install folder + relative path (Windows-1252, "\" kept as given unless
  // the folder is written the Linux way).
  std::string InInstallFolder(const std::string& relative) const;
  std::string InMediaFolder(const std::string& relative) const;

  // DICNAME: the dictionary names of the DE and EN selection blocks joined
  // by "|" ("undefiniert|undefiniert" for a missing DE block, "|undefined|
  // undefined" in place of "|" and the EN name for a missing EN block).
  std::string DictionaryNames() const;
  // The name a selection block holds: the text from byte 25 up to its NUL
  // or the end of the block; empty for a block of 25 bytes or less.
  static std::string SelectionName(const std::string& block);
  // The folder name of an intranet dictionary number (1 to 9); empty for
  // other numbers.
  static std::string DictionaryFolderName(unsigned number);
};
