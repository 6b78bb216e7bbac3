/*
 * Carries values between the DictHost.xml connection tag, the dialogs and their targets: a socket
 * test, the client setup written by a slot patcher, and the registry. ReadConnection has to run
 * before PrepareCheck or Build, which work on the stored texts. The contact's Load and Save share
 * a helper that names the registry key.
 */
#include "console/AdminDialogs.h"

#include "console/ConnectionFile.h"
#include "console/ConsoleStrings.h"
#include "foundation/PrintfFormat.h"
#include "foundation/RegValue.h"
#include "platform/fs/Locations.h"

using namespace console;

// ------------------------------------------------------ CAdminConnectionModel

void CAdminConnectionModel::ReadConnection(std::string_view dictHostText) {
  const CConnectionTag tag = ReadConnectionTag(dictHostText);
  // Without the tag nothing is assigned, so the defaults stay.
  if (!tag.found) return;
  m_port = m_rememberedPort = tag.port;
  m_address = m_rememberedAddress = tag.server;
}

int CAdminConnectionModel::PortNumber(std::string_view text) {
  int number = 0;
  // The bound of nine digits keeps the int from overflowing; reading ends at the first other
  // character, so an empty text gives 0.
  for (std::size_t i = 0; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i) {
    number = number * 10 + (text[i] - '0');
  }
  return number;
}

bool CAdminConnectionModel::Validate(std::string_view address, std::string_view port) {
  if (!IsAcceptableHostName(address)) return false;
  if (port.empty() || port.size() > static_cast<std::size_t>(kPortMaxChars)) return false;
  // Has to come before PortNumber, which would read "12a" as 12.
  if (port.find_first_not_of(kPortChars) != std::string_view::npos) return false;
  const int number = PortNumber(port);
  return number >= 1 && number <= 65535;
}

void CAdminConnectionModel::PrepareCheck(CSocketTest& test, const std::string& address, const std::string& port) const {
  test.SetAddress(address);
  test.SetPort(PortNumber(port));
  // Both sides are converted, so leading zeros make no difference: "00443" matches "443".
  test.SetSkipListen(PortNumber(port) == PortNumber(m_rememberedPort) ? 1 : 0);
}

// ---------------------------------------------------- CAdminClientDeployModel

std::string CAdminClientDeployModel::OutputName() { return platform::ProgramFileName("ClientDeploy.exe"); }

void CAdminClientDeployModel::ReadConnection(std::string_view dictHostText) {
  const CConnectionTag tag = ReadConnectionTag(dictHostText);
  m_address = tag.server;
  m_port = tag.port;
}

CAdminClientDeployModel::Outcome CAdminClientDeployModel::Build(CSlotPatcher& patcher, const CAdminDeskApp& app,
                                                                const std::string& appName,
                                                                const std::string& fullAppName, bool ownPathChosen,
                                                                const std::string& ownPath) const {
  const std::string folder = app.GetProgramFolder();
  const std::string output = OutputName();
  Outcome outcome;
  // The stored port text becomes a number here, 0 when it is empty. The names are appended
  // directly to the folder, which must therefore end with a separator.
  outcome.written = patcher.Patch(folder + kTemplateName, folder + output, m_address,
                                  CAdminConnectionModel::PortNumber(m_port), app.GetEdition(), 0, appName, fullAppName,
                                  std::string(), app.GetLanguage(), ownPathChosen ? ownPath : "") == 1;
  if (outcome.written) {
    FormatPrintfRuntime(app.Text(IDS_DEPLOY_DONE), outcome.text, output, folder);
    outcome.title = app.Text(IDS_NOTE_TITLE);
  } else {
    FormatPrintfRuntime(app.Text(IDS_DEPLOY_FAILED), outcome.text, output, kTemplateName, folder);
    // The brackets are added only around a reason, so none appear empty.
    if (!patcher.GetLastErrorText().empty()) outcome.text += "\n\n(" + patcher.GetLastErrorText() + ")";
    outcome.title = app.Text(IDS_ERROR_TITLE);
  }
  return outcome;
}

// ------------------------------------------------------- CAdminWebOfficeModel

std::string CAdminWebOfficeModel::DefaultAddress(std::string_view dictHostText) {
  const CConnectionTag tag = ReadConnectionTag(dictHostText);
  // The path is appended to the server attribute as it stands: "srv" gives "srv/Kelmorad2012".
  return tag.found ? tag.server + "/Kelmorad2012" : std::string();
}

// -------------------------------------------------------------- CAdminContact

namespace {

CRegValue ContactValue(const char* name) {
  return CRegValue(HKEY_LOCAL_MACHINE, kConsoleRegistryBase, CRegValue::KEY_ALL_ACCESS, "UserInfo\\", name);
}

}  // namespace

void CAdminContact::Load() {
  name = ContactValue("saname").ReadString("");
  email = ContactValue("saemail").ReadString("");
  phone = ContactValue("saphone").ReadString("");
}

bool CAdminContact::Save() const {
  // Each write runs whatever the others returned, so after false some values may be new and others
  // old.
  const bool nameWritten = ContactValue("saname").WriteString(name);
  const bool emailWritten = ContactValue("saemail").WriteString(email);
  const bool phoneWritten = ContactValue("saphone").WriteString(phone);
  return nameWritten && emailWritten && phoneWritten;
}
