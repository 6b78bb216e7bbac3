/*
 * Keeps the console's start-up settings and derives its paths, edition and update address from
 * them. InitInstance has to run first, because the later calls rely on the registry base, program
 * folder and language it sets. The configuration text and the edition are read anew at each
 * request, so changes on disk or in the registry show up without a restart.
 */
#include "console/AdminDeskApp.h"

#include <cctype>

#include "console/ConsoleStrings.h"
#include "foundation/FileHelpers.h"
#include "foundation/RegValue.h"
#include "foundation/TextHelpers.h"
#include "foundation/serveradmin/WaitCursor.h"
#include "platform/fs/WinPath.h"
#include "platform/strings/StringTable.h"

#ifndef KELMORAD_UPDATE_ADDRESS
// Used unless the build defines its own address.
#define KELMORAD_UPDATE_ADDRESS "http://www.kelmorad.example/"
#endif
#ifndef KELMORAD_WEBSITE_ADDRESS
#define KELMORAD_WEBSITE_ADDRESS "http://www.kelmorad.example/"
#endif

const char* const CAdminDeskApp::kUpdateAddress = KELMORAD_UPDATE_ADDRESS;
const char* const CAdminDeskApp::kWebSiteAddress = KELMORAD_WEBSITE_ADDRESS;

namespace {

// A part of a version ("V. 5.02"): digits after spaces or tabs, no sign, at
// most six digits' worth, so that major * 100 + minor stays an int.
constexpr NumberRule kVersionPart{.blanks = NumberRule::Blanks::kSpaceTab};
// The largest result is 999999 * 100 + 999999 = 100999899, well within a 32-bit int.
constexpr std::int64_t kVersionPartLimit = 999999;

std::string PercentEncoded(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // The classification function needs a non-negative value, and the shift below needs one to
    // index the digits. A blank (0x20) becomes "%20", while "DE" stays as it is.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '_' || c == '.') {
      out.push_back(c);
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

}  // namespace

CAdminDeskApp::CAdminDeskApp() { console::RegisterConsoleStrings(); }

void CAdminDeskApp::InitInstance(int argc, char** argv) {
  // Comes before the language is read, as that read names only a subkey.
  InitDefaultRegistryBase(kConsoleRegistryBase);
  SetProgramFolder(platform::NativeTo1252(platform::ProgramFolder()));
  m_language = CRegValue(HKEY_CURRENT_USER, "Settings\\", "language").ReadString("DE");
  // Covers a value that exists but is empty.
  if (m_language.empty()) m_language = "DE";
  m_cmdInfo.ParseCommandLine(argc, argv);
  m_minimized = m_cmdInfo.IsMinimized();
}

// The leading colons reach the global function; without them this method would call itself
// forever.
void CAdminDeskApp::DoWaitCursor(bool on) { ::DoWaitCursor(on); }

void CAdminDeskApp::SetProgramFolder(std::string folder) {
  // File names are appended directly, so the folder must end in a slash. An empty folder stays
  // empty, which keeps the paths relative instead of pointing to the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  m_programFolder = std::move(folder);
}

int CAdminDeskApp::GetEdition() const {
  CRegValue version(HKEY_LOCAL_MACHINE, kConsoleRegistryBase, CRegValue::KEY_ALL_ACCESS, "", "AppVersion");
  // Only the low 16 bits count: 0x00020003 gives 3. A result outside the known range is treated as
  // the network edition.
  const int edition = static_cast<int>(version.ReadDWord(0, "", "AppVersion") & 0xFFFF);
  return edition >= kEditionWorkstation && edition <= kEditionIntranet ? edition : kEditionNetwork;
}

std::string CAdminDeskApp::GetUpdateUrl() const {
  return BuildUpdateUrl(kUpdateAddress, ReadDictHostConfig(), GetEdition(), GetLanguage(), std::time(nullptr));
}

std::string CAdminDeskApp::Text(std::uint32_t id) const { return console::ConsoleText(id, GetLanguage()); }

std::string CAdminDeskApp::ReadDictHostConfig() const {
  return ReadConfigFile(platform::PathForReading(m_programFolder + "DictHost.xml").string());
}

std::string CAdminDeskApp::GetHelpPath() const {
  return m_programFolder + (GetLanguage() == "DE" ? "../Help/Server/Index.htm" : "../Help/Server/Index_en.htm");
}

std::string CAdminDeskApp::BuildUpdateUrl(std::string_view address, std::string_view dictHostText, int edition,
                                          std::string_view language, std::time_t now) {
  // The workstation edition is also sent as "NW"; only the intranet edition differs. The time
  // makes the address change from one second to the next.
  return std::string(address) + "update/update.asp?VERSION=" + std::to_string(ParseVersionNumber(dictHostText)) +
         "&TYPE=" + (edition == kEditionIntranet ? "IN" : "NW") + "&LANGUAGE=" + PercentEncoded(language) +
         "&MNO=" + std::to_string(static_cast<long long>(now));
}

int CAdminDeskApp::ParseVersionNumber(std::string_view text) {
  const std::size_t marker = text.find("V. ");
  if (marker == std::string_view::npos) return kDefaultVersion;
  // Starting behind the marker's own dot lets the search below find the dot of the version. "V.
  // 5.02" leaves " 5.02", which gives major 5, minor 2 and the result 502; "V. 5" with no later
  // dot gives 500.
  const std::string_view from = text.substr(marker + 2);  // at the blank
  const auto part = [](std::string_view digits) {
    return static_cast<int>(LeadingNumber(digits, kVersionPartLimit, kVersionPart));
  };
  const int major = part(from);
  const std::size_t dot = from.find('.');
  const int minor = dot == std::string_view::npos ? 0 : part(from.substr(dot + 1));
  return major * 100 + minor;
}
