/*
 * Turns the connection tag of the DictHost.xml text into dialog values, checks what the user
 * typed, and hands the result to a socket test, a slot patcher or the registry. The connection and
 * client-setup models keep address and port as text, so the tag has to be read before they are
 * used, and both convert the port with PortNumber. The address check keeps no state: it goes from
 * length through characters to the host, and the first failure decides the message. The contact
 * model loads and saves three registry values through one shared helper.
 */
#include "console/AdminDialogModels.h"

#include <algorithm>
#include <cstdio>

#include "console/ConnectionFile.h"
#include "console/ConsoleStrings.h"
#include "foundation/PrintfFormat.h"
#include "foundation/RegValue.h"
#include "foundation/SystemErrors.h"
#include "platform/fs/Locations.h"
#include "foundation/serveradmin/WebOfficeSetup.h"

using namespace console;

// ------------------------------------------------------ CAdminConnectionModel

void CAdminConnectionModel::ReadConnection(std::string_view dictHostText) {
  const CConnectionTag tag = ReadConnectionTag(dictHostText);
  // Returning before the assignments keeps the initial "localhost" and "46601" and leaves the
  // remembered pair empty.
  if (!tag.found) return;
  m_port = m_rememberedPort = tag.port;
  m_address = m_rememberedAddress = tag.server;
}

// Stops at the first character that is no digit: "46601x" gives 46601, "x1" gives 0. Nine digits
// make at most 999999999, which fits a 32-bit int; a tenth could overflow it.
int CAdminConnectionModel::PortNumber(std::string_view text) {
  int number = 0;
  for (std::size_t i = 0; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i) {
    number = number * 10 + (text[i] - '0');
  }
  return number;
}

bool CAdminConnectionModel::Validate(std::string_view address, std::string_view port) {
  if (!IsAcceptableHostName(address)) return false;
  if (port.empty() || port.size() > static_cast<std::size_t>(kPortMaxChars)) return false;
  // PortNumber would take "80x" as 80, so other characters have to be turned down before it
  // converts. The range test then handles what five digits can still hold: "00000" and "65536"
  // fail, "00080" passes as 80.
  if (port.find_first_not_of(kPortChars) != std::string_view::npos) return false;
  const int number = PortNumber(port);
  return number >= 1 && number <= 65535;
}

void CAdminConnectionModel::PrepareCheck(CSocketTest& test, const std::string& address, const std::string& port) const {
  test.SetAddress(address);
  test.SetPort(PortNumber(port));
  // Compares numbers, not texts, so "00080" equals a remembered "80". An empty remembered port
  // counts as 0, which no validated port equals, so listening is then tested.
  test.SetSkipListen(PortNumber(port) == PortNumber(m_rememberedPort) ? 1 : 0);
}

// ---------------------------------------------------- CAdminClientDeployModel

std::string CAdminClientDeployModel::OutputName() { return platform::ProgramFileName("ClientDeploy.exe"); }

void CAdminClientDeployModel::ReadConnection(std::string_view dictHostText) {
  const CConnectionTag tag = ReadConnectionTag(dictHostText);
  // Assigned without looking at tag.found, so values from an earlier read do not survive a text
  // without the tag.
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
  // Folder and file name are joined without a separator, so GetProgramFolder has to end with one.
  // Only a result of 1 counts as success. Text left in the own-path edit has no effect unless that
  // choice is set.
  outcome.written = patcher.Patch(folder + kTemplateName, folder + output, m_address,
                                  CAdminConnectionModel::PortNumber(m_port), app.GetEdition(), 0, appName, fullAppName,
                                  std::string(), app.GetLanguage(), ownPathChosen ? ownPath : "") == 1;
  if (outcome.written) {
    FormatPrintfRuntime(app.Text(IDS_DEPLOY_DONE), outcome.text, output, folder);
    outcome.title = app.Text(IDS_NOTE_TITLE);
  } else {
    FormatPrintfRuntime(app.Text(IDS_DEPLOY_FAILED), outcome.text, output, kTemplateName, folder);
    // The system's reason in the console's language where it has one.
    const std::string reason = patcher.GetLastSystemError() != 0
                                   ? SystemErrorMessage(patcher.GetLastSystemError(), app.GetLanguage())
                                   : patcher.GetLastErrorText();
    if (!reason.empty()) outcome.text += "\n\n(" + reason + ")";
    outcome.title = app.Text(IDS_ERROR_TITLE);
  }
  return outcome;
}

// ------------------------------------------------------- CAdminWebOfficeModel

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The length of "http://" or "https://" at the start of `address`, else 0.
std::size_t SchemeLength(std::string_view address) {
  if (StartsWithNoCase(address, "http://")) return 7;
  if (StartsWithNoCase(address, "https://")) return 8;
  return 0;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsAlphaNumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Characters of a base address outside its host: unreserved, sub-delims,
// ":", "@", "/" and "%" (checked for its digits apart).
bool IsAddressCharacter(char c) {
  return IsAlphaNumeric(c) || std::string_view("-._~!$&'()*+,;=:@/%").find(c) != std::string_view::npos;
}

bool IsPort(std::string_view text) {
  // At most five digits keep the sum below 100000, so it cannot overflow.
  if (text.empty() || text.size() > 5) return false;
  int number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return number >= 1 && number <= 65535;
}

// Takes the part between the scheme and the first "/". hasPort is kept apart from the port text so
// that a colon with nothing behind it fails: "srv" passes, "srv:" does not.
bool IsHost(std::string_view authority) {
  std::string_view host = authority;
  std::string_view port;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    // In "[::1]:8080" the bracket closes at index 4, the inside is "::1" and the rest is ":8080".
    // Closing at index 1 means "[]", with no address inside.
    if (close == std::string_view::npos || close == 1) return false;
    for (const char c : authority.substr(1, close - 1)) {
      if (!IsHexDigit(c) && c != ':' && c != '.') return false;
    }
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      hasPort = true;
      port = rest.substr(1);
    }
    return !hasPort || IsPort(port);
  }
  // Splits at the first colon; a second one ends up in the port text and fails there, as
  // "srv:80:90" gives the port "80:90".
  const std::size_t colon = authority.find(':');
  if (colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    hasPort = true;
  }
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  for (const char c : host) {
    // Narrower than IsAddressCharacter: an "_" or "@" in the host passes the character loop of
    // CheckAddress and fails here, so it is reported as NoHost, not BadCharacter.
    if (!IsAlphaNumeric(c) && c != '-' && c != '.') return false;
  }
  return !hasPort || IsPort(port);
}

}  // namespace

std::size_t CAdminWebOfficeModel::MaxAddressLength() {
  return std::char_traits<char>::length(kWebOfficeSetupSlot);
}

std::string CAdminWebOfficeModel::DefaultAddress(std::string_view dictHostText) {
  const CConnectionTag tag = ReadConnectionTag(dictHostText);
  if (!tag.found) return std::string();
  // The quick-search tool reaches its pages over http(s) only.
  return (SchemeLength(tag.server) != 0 ? "" : "http://") + tag.server + "/Kelmorad2012";
}

CAdminWebOfficeModel::AddressCheck CAdminWebOfficeModel::CheckAddress(std::string_view address) {
  AddressCheck check;
  if (address.size() > MaxAddressLength()) {
    check.problem = AddressProblem::TooLong;
    return check;
  }
  const std::size_t scheme = SchemeLength(address);
  const std::size_t pathStart = std::min(address.find('/', scheme), address.size());
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    const bool inHost = i >= scheme && i < pathStart;
    const bool bracket = c == '[' || c == ']';
    // The length is tested first, so the two digits are read only where they exist: at the end of
    // an address "%2" is bad and "%20" is good.
    const bool badPercent =
        c == '%' && (i + 2 >= address.size() || !IsHexDigit(address[i + 1]) || !IsHexDigit(address[i + 2]));
    if ((!IsAddressCharacter(c) && !(bracket && inHost)) || badPercent) {
      check.problem = AddressProblem::BadCharacter;
      check.character = c;
      return check;
    }
  }
  if (!IsHost(address.substr(scheme, pathStart - scheme))) check.problem = AddressProblem::NoHost;
  return check;
}

std::string CAdminWebOfficeModel::AddressMessage(std::string_view address, std::string_view language) {
  const AddressCheck check = CheckAddress(address);
  std::string reason;
  switch (check.problem) {
    case AddressProblem::None: return std::string();
    case AddressProblem::TooLong:
      FormatPrintfRuntime(ConsoleText(IDS_WEBOFFICE_TOO_LONG, language), reason,
                          static_cast<int>(MaxAddressLength()));
      break;
    case AddressProblem::BadCharacter: {
      // Where char is signed, a byte from 0x80 up would be negative and pass for a control
      // character without this cast. Control characters are shown by number, a tab as 0x09, and a
      // blank by a word, since neither could be seen between quotes.
      const auto byte = static_cast<unsigned char>(check.character);
      char shown[16];
      if (byte < 0x20 || byte == 0x7F) {
        std::snprintf(shown, sizeof shown, "0x%02X", byte);
      } else {
        std::snprintf(shown, sizeof shown, "\"%c\"", check.character);
      }
      FormatPrintfRuntime(ConsoleText(IDS_WEBOFFICE_BAD_CHARACTER, language), reason,
                          byte == ' ' ? ConsoleText(IDS_WEBOFFICE_BLANK, language) : std::string(shown));
      break;
    }
    case AddressProblem::NoHost: reason = ConsoleText(IDS_WEBOFFICE_NO_HOST, language); break;
  }
  std::string message;
  FormatPrintfRuntime(ConsoleText(IDS_WEBOFFICE_BAD_ADDRESS, language), message, address, reason);
  return message;
}

// -------------------------------------------------------- CAdminContactModel

namespace {

CRegValue ContactValue(const char* name) {
  return CRegValue(HKEY_LOCAL_MACHINE, kConsoleRegistryBase, CRegValue::KEY_ALL_ACCESS, "UserInfo\\", name);
}

}  // namespace

void CAdminContactModel::Load() {
  name = ContactValue("saname").ReadString("");
  email = ContactValue("saemail").ReadString("");
  phone = ContactValue("saphone").ReadString("");
}

bool CAdminContactModel::Save() const {
  // Separate variables make sure all three writes are tried; chaining the calls with && would skip
  // the rest after a failure. False can therefore mean that some values were written.
  const bool nameWritten = ContactValue("saname").WriteString(name);
  const bool emailWritten = ContactValue("saemail").WriteString(email);
  const bool phoneWritten = ContactValue("saphone").WriteString(phone);
  return nameWritten && emailWritten && phoneWritten;
}
