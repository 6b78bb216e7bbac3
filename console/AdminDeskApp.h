#pragma once
// CAdminDeskApp: what the administration console decides at start-up before
// any window shows: the registry home of the process, the program folder,
// the user-interface language, the command line ("-RUN MINIMIZED"), the
// edition of the installation, and the addresses of the maker's update page
// and web site. The program's main (with the single-instance hand-over and
// the main window) builds on it; the main window's model reads it.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "foundation/LanguageSupport.h"
#include "foundation/serveradmin/ServerCommandLine.h"

// The console's registry home (HKCU: Window\, Settings\language; HKLM:
// Window\title, UserInfo\) and the product's (HKLM Settings\ReplaceCompTexts).
inline constexpr const char* kConsoleRegistryBase = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\";
inline constexpr const char* kProductRegistryBase = "Software\\Dravelmonsen\\Kelmorad\\2012\\";

// Editions of the installation.
inline constexpr int kEditionWorkstation = 1;
inline constexpr int kEditionNetwork = 2;
inline constexpr int kEditionIntranet = 3;

class CAdminDeskApp : public CLanguageSupport {
 public:
  // The maker's update address and web site (build settings).
  static const char* const kUpdateAddress;
  static const char* const kWebSiteAddress;
  // The version the update query names when DictHost.xml tells none.
  static constexpr int kDefaultVersion = 502;

  // Registers the console's string table.
  CAdminDeskApp();

  // The start-up steps that need no window, in their order: the registry
  // home of every registry value of the process, the program folder (the
  // folder of the running program, with a trailing "/", its case kept), the
  // language (the stored "language" under HKCU Settings\, else "DE") and the
  // command line (argv after the program name).
  void InitInstance(int argc, char** argv);

  // The folder holding the console, DictHost.xml, KelmoradAccessor.xml and
  // the client-setup template; with a trailing "/".
  std::string GetProgramFolder() const { return m_programFolder; }
  // Points the console at another folder (tests; a trailing "/" is added).
  void SetProgramFolder(std::string folder);

  // The wait cursor on or off, as the server's application has it
  // (foundation/serveradmin/WaitCursor.h).
  void DoWaitCursor(bool on);

  // True when started with "RUN" followed by "MINIMIZED" (dash or slash, any case).
  bool IsMinimized() const { return m_minimized; }
  // Overrides what the command line said (tests).
  void SetMinimized(bool minimized) { m_minimized = minimized; }

  // The edition: the low 16 bits of HKLM "AppVersion" under the console's
  // home, as the server reads it; the network edition when the value is
  // missing or names no edition.
  int GetEdition() const;

  // The update page with its query (see BuildUpdateUrl) for now.
  std::string GetUpdateUrl() const;

  // The text of the German string id `id` in the console's language: the
  // German text for "DE", the English one (id + 10000) otherwise, the German
  // text when that one is missing.
  std::string Text(std::uint32_t id) const;

  // DictHost.xml of the program folder read as one text (lines trimmed and
  // joined); empty when it cannot be read.
  std::string ReadDictHostConfig() const;

  // The help start page for the language: program folder +
  // "../Help/Server/Index.htm" ("Index_en.htm" unless the language is "DE").
  std::string GetHelpPath() const;

  // The update page: `address` + "update/update.asp?VERSION=" + the version
  // of `dictHostText` (ParseVersionNumber) + "&TYPE=" ("IN" for the intranet
  // edition, else "NW") + "&LANGUAGE=" + the language (percent-encoded) +
  // "&MNO=" + `now` in seconds.
  static std::string BuildUpdateUrl(std::string_view address, std::string_view dictHostText, int edition,
                                    std::string_view language, std::time_t now);
  // The version after the first "V. " of `text` as major * 100 + minor
  // ("V. 5.02" and "V. 5.2" give 502, "V. 6.10" 610); kDefaultVersion
  // when the text holds no "V. ".
  static int ParseVersionNumber(std::string_view text);

 private:
  std::string m_programFolder;
  CServerCommandLineInfo m_cmdInfo;
  bool m_minimized = false;
};
