/*
 * Installs the client below a root folder: it unpacks embedded programs, writes XML files from
 * filled templates, copies the key, makes shortcuts, runs the accessor to register it and records
 * root and edition in the registry. The constructor turns the slot readings into members, of which
 * m_nVersion later decides the template, the help archive and the shortcuts. Install takes the
 * steps in a fixed order, and a required step that fails ends it through Fail, which keeps the
 * step's name. A missing key is different: the install still succeeds, with m_strWarning set.
 */
#include "setup/client/deploy/ClientDeployDlg.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/RegValue.h"
#include "foundation/TextHelpers.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "platform/resources/Resources.h"
#include "platform/text/TerminalText.h"
#include "setup/common/RunPrograms.h"

namespace {

constexpr auto HKLM = HKEY_LOCAL_MACHINE;
constexpr const char* kInstalledFiles = "Client\\InstalledFiles";
constexpr const char* kHelpInstalledFiles = "Client\\HelpInstalledFiles";
constexpr const char* kShortcuts = "Client\\Shortcuts";

using clientdeploy::Slot;
using clientdeploy::SlotWidth;

// Where the slots stand in the templates: the text before each and its width.
struct TemplateField {
  std::string_view before;
  std::size_t width;
  // Selects the check in FieldProblem: Port and Server values must stand in double quotes, Text
  // values need none.
  enum Kind { Port, Server, Text } kind;
};

// Used for each template except the workstation's, so the client's file and the accessor's file
// must both name a port and a server.
constexpr TemplateField kConnectionFields[] = {
    {"<type port=", SlotWidth(Slot::Port), TemplateField::Port},
    {" server=", SlotWidth(Slot::Server), TemplateField::Server},
};
constexpr TemplateField kWorkstationFields[] = {
    {"<fullappname>", SlotWidth(Slot::FullAppName), TemplateField::Text},
    {"<dicname>", SlotWidth(Slot::DicName), TemplateField::Text},
};

// "DE  " becomes "DE", and a text of nothing but blanks becomes empty.
std::string TrimRight(std::string text) {
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// True when `text` holds a control character (a line break, a NUL, ...).
bool HasControlCharacter(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE4 is negative and would pass for a control character
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

// `text` for the log: control characters shown as "?".
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return out;
}

// Returns the reason to refuse the field, or "" when it is good. Only the first occurrence of the
// text before the slot is looked at. A port slot holding "5000" in quotes and then blanks is
// trimmed, loses its quotes and passes as digits; 5000 without quotes is refused.
std::string FieldProblem(std::string_view xml, const TemplateField& field) {
  const std::size_t at = xml.find(field.before);
  if (at == std::string_view::npos) return "kein Feld " + std::string(field.before);
  const std::size_t start = at + field.before.size();
  // substr would silently shorten a slot cut off by the end of the template, and the rest could
  // still look like a good value.
  if (xml.size() < start + field.width) return "Feld " + std::string(field.before) + " unvollst\xE4ndig";
  const std::string value = TrimRight(std::string(xml.substr(start, field.width)));
  // Tested before the kinds, so that the log speaks of an unfilled slot and not of a bad port or
  // server address.
  if (value.compare(0, clientdeploy::kSlotMarker.size(), clientdeploy::kSlotMarker) == 0) {
    return "Platzhalter " + std::string(field.before) + " nicht gef\xFCllt";
  }
  // The size test keeps a lone quote, which is both front and back, from counting as a quoted
  // value; size() - 2 would wrap around for it.
  const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  const std::string inner = quoted ? value.substr(1, value.size() - 2) : value;
  switch (field.kind) {
    case TemplateField::Port:
      if (!quoted || inner.empty() || inner.find_first_not_of("0123456789") != std::string::npos) {
        return "ung\xFCltiger Port " + Printable(value);
      }
      break;
    case TemplateField::Server:
      // A line break or a NUL would end up in the connection files, and no
      // host is named with one.
      if (!quoted || inner.empty() || inner.find_first_of("\"<&") != std::string::npos ||
          HasControlCharacter(inner)) {
        return "ung\xFCltige Serveradresse " + Printable(value);
      }
      break;
    case TemplateField::Text:
      // The value becomes the text of an XML element, where "<" would start a new tag. An empty
      // value is accepted.
      if (value.find('<') != std::string::npos) return "ung\xFCltiger Text " + Printable(value);
      break;
  }
  return {};
}

}  // namespace

// A slot that was not written gives a default for name and language and an empty text for the
// others. Name and language are trimmed because one becomes part of menu paths and the other is
// compared whole: "DE  " would not equal "DE" in CreateShortcuts.
CClientDeployDlg::CClientDeployDlg(const ClientDeploySlotReadings& slots) {
  m_strAppName = slots.appName.written ? TrimRight(slots.appName.value) : "KELMORAD 2012";
  m_strLanguage = slots.language.written ? TrimRight(slots.language.value) : "DE";
  m_strVersionText = slots.version.written ? slots.version.value : std::string();
  m_nVersion = static_cast<int>(LeadingNumber(m_strVersionText, INT32_MAX));
  m_strInstallOffice = slots.installOffice.written ? slots.installOffice.value : std::string();
  m_strInstallPath = slots.installPath.written ? slots.installPath.value : std::string();
  SetTimestamps(0);
  m_installHelper.SetLogSink(this);
}

std::string CClientDeployDlg::DecompressionErrorText(const std::string& fileName) {
  return "Fehler bei der Installation des Clients!\n\nKomprimierte Datei " + fileName +
         " konnte nicht dekomprimiert werden!";
}

// For what the person who started the program should see without opening the log; plain progress
// goes through WriteLine alone.
void CClientDeployDlg::Report(const std::string& line) {
  WriteLine(line);
  platform::WriteTerminalLine(stderr, "ClientDeploy: " + line);
}

// Returns false in every case, so that Install can leave with "return Fail(...)" while
// m_strFailedStep keeps the reason.
bool CClientDeployDlg::Fail(const std::string& step) {
  m_strFailedStep = step;
  Report("Installation fehlgeschlagen: " + step);
  return false;
}

// An empty valueName unpacks the file without a registry record, which suits the old uninstallers
// that are deleted again right after their run.
bool CClientDeployDlg::ExtractResource(int resourceId, const std::string& fileName, const std::string& folder,
                                       const std::string& valueName) {
  const bool ok = valueName.empty()
                      ? m_installHelper.ExtractFile(resourceId, fileName, folder)
                      : m_installHelper.ExtractFile(resourceId, fileName, folder, HKLM, kInstalledFiles, valueName);
  if (!ok) {
    // The message box of a windowed setup; nobody would see it here.
    Report("Fehler: " + DecompressionErrorText(fileName));
  }
  return ok;
}

// The embedded template is checked before the helper writes it, so one with a missing, unfilled or
// malformed field is never copied by this method. Check and copy use the same resource id and must
// go on doing so.
bool CClientDeployDlg::WriteTemplate(int resourceId, const std::string& fileName, const std::string& folder,
                                     const std::string& valueName) {
  const std::optional<std::string_view> xml = platform::FindResource("Binaries", resourceId);
  if (!xml) {
    Report("Vorlage " + std::to_string(resourceId) + " fehlt, " + fileName + " nicht geschrieben");
    return false;
  }
  const std::string problem = TemplateProblem(*xml, resourceId);
  if (!problem.empty()) {
    Report("Vorlage " + std::to_string(resourceId) + " abgelehnt (" + problem + "), " + fileName +
           " nicht geschrieben");
    return false;
  }
  return m_installHelper.CopyResourceToFile(resourceId, fileName, folder, HKLM, kInstalledFiles, valueName);
}

int CClientDeployDlg::RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                 int seconds) {
  // Program and arguments stay separate items, so a blank in the install root needs no quoting
  // here.
  std::vector<std::string> argv{platform::PathForReading(program).string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return setup::RunAndWaitArgv(argv, seconds);
}

// Neither a failed extraction nor the uninstaller's exit code stops the install. The file is
// removed in either case, and the error_code form of remove keeps a failure there from throwing.
void CClientDeployDlg::RunOldUninstaller(int resourceId, const std::string& fileName, const std::string& root) {
  if (ExtractResource(resourceId, fileName, root, {})) {
    RunProgram(root + platform::ProgramFileName(fileName), {"-SILENT", "1"}, kOldUninstallerSeconds);
  }
  std::error_code ec;
  std::filesystem::remove(platform::PathForWriting(root + platform::ProgramFileName(fileName)), ec);
}

// Expects `root` to end in "/", since file and folder names are appended directly. On false,
// m_strFailedStep names the step; on true, m_strWarning may still hold text. Both are cleared
// first so that a second run does not show the result of the one before.
bool CClientDeployDlg::Install(const std::string& root) {
  m_strFailedStep.clear();
  m_strWarning.clear();
  // 1. The log; setting its path creates the install root.
  SetPath(root + "clientdeploy.log");
  if (!std::filesystem::is_directory(platform::PathForReading(root))) {
    return Fail("Zielordner " + root + " kann nicht angelegt werden");
  }
  CRegValue(HKLM, kInstalledFiles, "LogFile").SetString(root + "clientdeploy.log");
  // What the program read from its slots, for whoever reads the log.
  WriteLine("appname=" + m_strAppName);
  WriteLine("language=" + m_strLanguage);
  WriteLine("version=" + m_strVersionText);
  WriteLine("installoffice=" + m_strInstallOffice);
  WriteLine("installpath=" + m_strInstallPath);
  // The application name names the menu folder and its entries: it must not
  // lead anywhere else.
  if (const std::string problem = AppNameProblem(m_strAppName); !problem.empty()) {
    // Refused before anything is unpacked or run; up to here only the root folder, the log and the
    // log's registry value have been touched.
    return Fail("Anwendungsname " + problem);
  }

  // 2. The uninstallers of older clients.
  RunOldUninstaller(142, "ClientRemoval2003.exe", root);
  RunOldUninstaller(144, "ClientRemoval2006.exe", root);

  // 4. The programs, each only when the one before was written.
  const std::string client = root + "Client/";
  const std::string server = root + "Server/";
  bool ok = ExtractResource(129, "Kelmorad.exe", client, "Client") &&
            ExtractResource(139, "ClientRemoval.exe", client, "ClientRemoval") &&
            ExtractResource(130, "KelmoradAccessor.exe", server, "Accessor");
  // 5. The sort rules, whatever came before; their results do not count.
  ExtractResource(145, "SortWord.Ini", client, "SortwordIni");
  ExtractResource(145, "SortWord.Ini", server, "SortwordIni2");
  // Checked only after the sort rules, which are therefore unpacked even when a program failed.
  if (!ok) return Fail("Programme");
  // The key the accessor and the client decode the entry texts with; the
  // install goes on without it (the server setup brings it itself), but
  // ends with a warning.
  const bool keyInstalled = InstallKeyFile(server);

  // 7. The client's connection file.
  if (!WriteTemplate(clientdeploy::kClientTemplateResource, "Kelmorad.xml", client, "ClientXML")) {
    return Fail("Kelmorad.xml");
  }

  // 8. The accessor's file and the help, by edition.
  bool validVersion = true;
  // The workstation edition has its own accessor template and help archive 143; the network and
  // intranet editions share the other template and archive 141.
  if (m_nVersion == kWorkstation || m_nVersion == kNetwork || m_nVersion == kIntranet) {
    const int accessorTemplate = m_nVersion == kWorkstation ? clientdeploy::kWorkstationTemplateResource
                                                            : clientdeploy::kAccessorTemplateResource;
    ok = WriteTemplate(accessorTemplate, "KelmoradAccessor.xml", server, "AccessorXML");
    // The result is not looked at: a client without its help still counts as installed.
    m_installHelper.ExtractArchive(m_nVersion == kWorkstation ? 143 : 141, root + "Help/Client/", HKLM,
                                   kHelpInstalledFiles);
  } else {
    WriteLine("Ung\xFCltige Version " + m_strVersionText + " gefunden...");
    // Only remembered here. `ok` is still true from the programs, so the shortcuts, the
    // registration and the registry values are still done before Install fails over the version.
    validVersion = false;
  }
  if (!ok) return Fail("KelmoradAccessor.xml");

  // 9. Shortcuts, registration, the values for the accessor.
  if (!CreateShortcuts(root)) return Fail("Shortcuts");
  // Starts the accessor from the Server folder, so this has to come after the programs are
  // unpacked.
  if (!RegisterAccessor(root)) return Fail("Registrierung von KelmoradAccessor");
  WriteRootAndEdition(root);
  // An unknown edition leaves the accessor without its file: the client
  // cannot work, so the install is not reported as a success.
  if (!validVersion) return Fail("Version " + m_strVersionText);
  if (!keyInstalled) {
    m_strWarning = "Kelmorad.key fehlt in " + server;
    Report("Installation mit Warnung beendet: " + m_strWarning);
    return true;
  }
  WriteLine("Installation ok");
  return true;
}

// True means that the key was copied or that the server's own key stays in place. False makes
// Install end with a warning, not a failure, and the reason has been reported by then.
bool CClientDeployDlg::InstallKeyFile(const std::string& serverFolder) {
  namespace fs = std::filesystem;
  const std::string sourceFolder = platform::NativeTo1252(platform::ProgramFolder()) + "/";
  const fs::path source = platform::PathForReading(sourceFolder + "Kelmorad.key");
  const fs::path target = platform::PathForWriting(serverFolder + "Kelmorad.key");
  // With an error_code the file checks below answer false instead of throwing. A server folder
  // that cannot be looked up therefore counts as a different one, and the copy is tried.
  std::error_code ec;
  // Run from the install folder's own Server folder (the server setup's
  // run): the key there is the server's, placed and protected by its setup.
  if (fs::equivalent(platform::ProgramFolder(), platform::PathForReading(serverFolder), ec)) {
    // Returning here also skips the chmod at the end, which would replace the mode that the
    // server's setup gave its key.
    WriteLine("Kelmorad.key bleibt, wie der Server ihn in " + serverFolder + " ablegt");
    return true;
  }
  // Where the key must go when this program cannot put it there.
  const std::string whatToDo = "Legen Sie den Kelmorad.key des Servers (aus seinem Ordner Server) nach " +
                               serverFolder + "Kelmorad.key, lesbar f\xFCr alle Benutzer (Modus 0644).";
  if (!fs::is_regular_file(source, ec)) {
    Report("Warnung: Kein Kelmorad.key in " + sourceFolder + " gefunden; ohne ihn kann der Client die \xDC"
           "bersetzungen nicht entschl\xFCsseln. " + whatToDo);
    return false;
  }
  if (!m_installHelper.CopyFile(sourceFolder, serverFolder, "Kelmorad.key", HKLM, kInstalledFiles, "AccessorKey")) {
    Report("Warnung: Kelmorad.key konnte nicht nach " + serverFolder + " kopiert werden. " + whatToDo);
    return false;
  }
  // Every local user runs the accessor and the client.
  ::chmod(target.c_str(), 0644);
  return true;
}

// Only the shortcut to the client itself is required; a failure with the uninstall or help entry
// is logged and the result stays true. In German the help entry is "KELMORAD 2012\Hilfe.lnk" for a
// workstation and "KELMORAD 2012\Client\Hilfe.lnk" for other editions.
bool CClientDeployDlg::CreateShortcuts(const std::string& root) {
  WriteLine("Erzeuge Shortcuts...");
  // A language slot that was written but blank has been trimmed to "" and counts as German; other
  // texts give the English names.
  const bool german = m_strLanguage == "DE" || m_strLanguage.empty();
  // Install has already refused names with "/" or "\", so the name stays a single folder level
  // here.
  const std::string folder = m_strAppName + "\\";

  const std::string program = root + "Client/Kelmorad.exe";
  std::string link = folder + m_strAppName + ".lnk";
  // Only a negative result is a failure; zero and above pass.
  if (m_installHelper.CreateRecordedAllUsersShortcut(program, link, m_strAppName, "", HKLM, kShortcuts, "Client",
                                                     0) < 0) {
    WriteLine("Hinzuf\xFCgen des Shortcuts " + link + " auf " + program + " fehlgeschlagen ...");
    return false;
  }
  // A workstation gets no uninstall entry at all.
  if (m_nVersion != kWorkstation) {
    const std::string target = root + "Client/ClientRemoval.exe";
    link = folder + (german ? "Client\\Deinstallieren" : "Client\\Uninstall") + ".lnk";
    const std::string description =
        german ? "Die Clientapplikation deinstallieren" : "Uninstall the client application";
    // Only root can remove the client: the entry asks for an administrator's password.
    if (m_installHelper.CreateRecordedAllUsersShortcut(target, link, description, "", HKLM, kShortcuts,
                                                       "ClientRemoval", 0, OptionalText(), true) < 0) {
      WriteLine("Hinzuf\xFCgen des Shortcuts " + link + " auf " + target + " fehlgeschlagen ...");
    }
  }
  const std::string target = root + "Help/Client/Index.htm";
  std::string name = german ? "Hilfe" : "Help";
  if (m_nVersion != kWorkstation) name = "Client\\" + name;
  link = folder + name + ".lnk";
  const std::string description = german ? "Hilfe zur Clientapplikation anzeigen" : "Shows client application help";
  if (m_installHelper.CreateRecordedAllUsersShortcut(target, link, description, "", HKLM, kShortcuts, "ClientHelp",
                                                     0) < 0) {
    WriteLine("Hinzuf\xFCgen des Shortcuts " + link + " auf " + target + " fehlgeschlagen ...");
  }
  return true;
}

// Registering means running the accessor once without arguments and waiting for it. Exit code 0 is
// the only success; with another code Install stops before the root and edition are written.
bool CClientDeployDlg::RegisterAccessor(const std::string& root) {
  WriteLine("Register COM " + root + "Server/KelmoradAccessor ...");
  const int code = RunProgram(root + "Server/" + platform::ProgramFileName("KelmoradAccessor.exe"), {},
                              kAccessorSeconds);
  if (code != 0) WriteLine("KelmoradAccessor endete mit " + std::to_string(code));
  return code == 0;
}

void CClientDeployDlg::WriteRootAndEdition(const std::string& root) {
  CRegValue(HKLM, "Client\\", "RootDir").SetString(root);
  // RunOnce holds commands that Windows runs at the next logon; the empty text leaves no command
  // under this name.
  CRegValue(HKLM, "", CRegValue::KEY_ALL_ACCESS, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
            "KelmoradUninstallClient")
      .SetString("");
  // Only the low 16 bits are stored: 3 stays 3, while 65537 would be stored as 1.
  CRegValue(HKLM, "Client\\", "AppVersion").WriteBinaryDWord(static_cast<std::uint32_t>(m_nVersion) & 0xFFFF);
}

// Returns "" for a usable name. "KELMORAD 2012" passes; "..", "a/b" and a name with a line break
// are refused, and Printable keeps that line break out of the message.
std::string CClientDeployDlg::AppNameProblem(std::string_view name) {
  if (name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
      HasControlCharacter(name)) {
    return "\"" + Printable(name) + "\" ist kein Ordnername";
  }
  return {};
}

// Stops at the first field with a problem, so the log names one even when several are wrong. Each
// id other than the workstation template's is checked for port and server.
std::string CClientDeployDlg::TemplateProblem(std::string_view xml, int resourceId) {
  const bool workstation = resourceId == clientdeploy::kWorkstationTemplateResource;
  const auto check = [&](const auto& fields) -> std::string {
    for (const TemplateField& field : fields) {
      std::string problem = FieldProblem(xml, field);
      if (!problem.empty()) return problem;
    }
    return {};
  };
  return workstation ? check(kWorkstationFields) : check(kConnectionFields);
}
