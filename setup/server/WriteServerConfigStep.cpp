#include "setup/server/WriteServerConfigStep.h"

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/RegValue.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"
#include "setup/common/PortReservation.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/SetupTexts.h"

std::string CWriteServerConfigStep::FormatServerConfig() const {
  const CInstallation& installation = Installation();
  const CSetupTexts& texts = m_context.Texts();
  // Every value is escaped: a server text with a quote or "<" must not
  // break the file or add to it.
  const std::vector<std::string> lines = {
      "<xml>",
      "<connection>",
      "<type port=\"" + XmlEscape(installation.m_port) + "\" server=\"" + XmlEscape(installation.m_server) +
          "\">socket</type>",
      "</connection>",
      "<server>",
      "<appname>" + XmlEscape(texts.AppName()) + "</appname>",
      "<fullappname>" + XmlEscape(texts.FullAppName()) + "</fullappname>",
      "<dicname>" + XmlEscape(installation.DictionaryNames()) + "</dicname>",
      "</server>",
      "<language id=\"DE\" file=\"Kelmorad2012DE\" nostaticdicts=\"1\">",
      "Deutsch - Englisch",
      "</language>",
      "<language id=\"EN\" file=\"Kelmorad2012EN\" nostaticdicts=\"1\">",
      "Englisch - Deutsch",
      "</language>",
      // The server's own data lies in a folder of its own, which its
      // service account may write when the programs beside it are root's.
      "<userdic file=\"data\\userdeen.txt\">",
      "DEEN",
      "</userdic>",
      "</xml>",
  };
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

int CWriteServerConfigStep::Run() {
  int result = 1;
  if (Installation().m_edition == CInstallation::kNetwork) {
    m_context.CreateFolder(InInstallFolder("Server\\data\\"));
    MoveUserDictionaryToDataFolder();
    const std::string path = InInstallFolder("Server\\DictHost.xml");
    const std::string failure = platform::WriteFileAtomically(platform::PathForWriting(path), FormatServerConfig());
    if (!failure.empty()) {
      WriteLine("Fehler beim Schreiben von " + path + ": " + failure);
      ShowError(failure, IDS_ERROR_CAPTION);
      result = 0;
    } else {
      CRegValue(HKEY_LOCAL_MACHINE, installer_paths::kInstalledFiles, "ServerXML")
          .SetString(installer_paths::RecordText(path));
    }
    ReserveServerPort();
  }
  AddProgressShare();
  if (IsCancelled()) return 0;
  return result;
}

void CWriteServerConfigStep::MoveUserDictionaryToDataFolder() const {
  // An earlier installation's server wrote it beside its programs.
  const std::filesystem::path old = platform::PathForWriting(InInstallFolder("Server\\userdeen.txt"));
  const std::filesystem::path now = platform::PathForWriting(InInstallFolder("Server\\data\\userdeen.txt"));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(old, ec)) ||
      std::filesystem::exists(std::filesystem::symlink_status(now, ec))) {
    return;
  }
  std::filesystem::rename(old, now, ec);
  WriteLine("Benutzerw\xF6rterbuch " + platform::NativeTo1252(old) + " nach " + platform::NativeTo1252(now) +
            (ec ? " nicht verschoben: " + ec.message() : " verschoben"));
}

void CWriteServerConfigStep::ReserveServerPort() const {
  // The port's leading number (one beyond the int range is no port); without
  // a usable one nothing is reserved.
  const int port = static_cast<int>(LeadingNumber(Installation().m_port, INT32_MAX, NumberRule::kAtol));
  std::string note;
  const std::string failure = setup::WritePortReservation(port, note);
  if (!note.empty()) WriteLine(note);
  if (failure.empty()) {
    WriteLine("Port " + std::to_string(port) + " reserviert: " + setup::PortReservationFile().string());
  } else {
    // The server still runs without it, as long as no other program took the port.
    WriteLine("Port nicht reserviert: " + failure);
  }
}
