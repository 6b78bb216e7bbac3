/*
 * Holds the wizard's decisions apart from its windows: which pages appear, what the fields accept
 * and how the run ends. Nearly all functions depend on their arguments alone and keep no state;
 * MachineHostName asks the system, and DefaultInstallFolder does so for its last fallback. Text
 * from the install folder page passes through BrowsedInstallFolder, InstallFolderForNext and
 * IsInstallFolderGiven. IsUsersAddress is the common test for server addresses, applied also to
 * the name MachineHostName proposes.
 */
#include "setup/server/WizardModel.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <string_view>

#include "foundation/TextHelpers.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"

namespace {

constexpr const char* kFolderName = "Kelmorad2012";

bool EndsWithSeparator(const std::string& text) { return !text.empty() && (text.back() == '/' || text.back() == '\\'); }

}  // namespace

// Pages are listed in the order built here. Edition 2 as an update gets ten: the three opening
// pages, update, destination, IP configuration and the four closing ones. An edition outside 1 to
// 3 gives no list.
std::optional<std::vector<SetupPage>> SetupPageList(std::uint16_t edition, bool update) {
  if (edition < 1 || edition > 3) return std::nullopt;
  std::vector<SetupPage> pages{SetupPage::kWelcome, SetupPage::kSysReq, SetupPage::kLicAgr};
  if (update) pages.push_back(SetupPage::kUpdate);
  pages.push_back(SetupPage::kDestination);
  if (edition == 2) pages.push_back(SetupPage::kIPConfig);
  if (edition == 3) pages.push_back(SetupPage::kWebDir);
  for (SetupPage page : {SetupPage::kUserData, SetupPage::kStartInstall, SetupPage::kProgress, SetupPage::kFinished})
    pages.push_back(page);
  return pages;
}

// An empty code counts as German and so turns to "EN"; any other code than "DE" turns to "DE".
std::string ToggledLanguage(std::string_view code) { return code == "DE" || code.empty() ? "EN" : "DE"; }

std::string DefaultInstallFolder(const char* programFilesEnvironment,
                                 const std::optional<std::string>& programFilesDir) {
  std::string base;
  if (programFilesEnvironment != nullptr && *programFilesEnvironment != '\0') {
    base = programFilesEnvironment;
  } else if (programFilesDir && !programFilesDir->empty()) {
    base = *programFilesDir;
  } else {
    // This fallback is returned as it is, without kFolderName added; the two sources above name
    // only the parent folder.
    return platform::NativeTo1252(platform::InstallFolder().string());
  }
  if (!EndsWithSeparator(base)) base += '/';
  return base + kFolderName;
}

// An empty choice keeps the current folder. "D:\Apps" becomes "D:\Apps/Kelmorad2012", while a path
// with a separator followed by that name anywhere in it stays unchanged, so browsing to the
// product's folder does not nest a second one.
std::string BrowsedInstallFolder(const std::string& current, const std::string& chosen) {
  if (chosen.empty()) return current;
  const std::string name = kFolderName;
  if (chosen.find("/" + name) != std::string::npos || chosen.find("\\" + name) != std::string::npos) return chosen;
  return EndsWithSeparator(chosen) ? chosen + name : chosen + "/" + name;
}

std::string InstallFolderForNext(const std::string& text) {
  // Empty text must stay empty: with a separator added it would name the root folder.
  if (text.empty() || EndsWithSeparator(text)) return text;
  return text + "/";
}

bool IsInstallFolderGiven(const std::string& text) {
  for (const char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) return true;
  return false;
}

bool IPConfigNextEnabled(const std::string& server, const std::string& port) {
  return !server.empty() && !port.empty();
}

// Reads leading digits only: "80a" gives 80, and empty text gives 0. Stopping above 1000000 keeps
// the value well within int, however many digits follow.
int PortNumber(const std::string& port) {
  long value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 1000000) break;  // far outside any port; the check refuses it
  }
  return static_cast<int>(value);
}

namespace {

// Applies the DNS limits of 253 characters in all and 63 per label. Labels hold letters, digits
// and inner hyphens, so an underscore is refused.
bool IsHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  // The bound includes the size so that a trailing dot, as in "host.", yields an empty last label
  // and is refused.
  while (start <= host.size()) {
    const std::size_t dot = host.find('.', start);
    const std::size_t length = dot == std::string_view::npos ? host.size() - start : dot - start;
    const std::string_view label = host.substr(start, length);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

// Tests the shape only: brackets, at least one colon, and hex digits, colons or dots between them.
// "[::]" is the shortest text that passes.
bool IsBracketedIPv6(std::string_view host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  const std::string_view inner = host.substr(1, host.size() - 2);
  if (inner.find(':') == std::string_view::npos) return false;
  for (const char c : inner) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
  }
  return true;
}

}  // namespace

bool IsUsersAddress(const std::string& address) {
  // The folder name with its slash takes 13 characters, which leaves 89 for the address, port
  // included.
  constexpr std::size_t kLongest = 102 - std::char_traits<char>::length("/Kelmorad2012");
  if (address.empty() || address.size() > kLongest) return false;
  std::string_view host = address;
  const std::size_t colon = address.rfind(':');
  const std::size_t bracket = address.rfind(']');
  // A colon starts a port only when it follows the closing bracket: "[::1]:8080" splits into
  // "[::1]" and 8080, "[::1]" has no port. An IPv6 address without brackets loses its last group
  // as a port, and the colons left over fail the host check.
  if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
    const std::string_view port = std::string_view(address).substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) {
      return false;
    }
    // At most five digits reach this point, so only the range is left to test: "0" and "70000" are
    // refused.
    const std::int64_t number = LeadingNumber(port, INT32_MAX);
    if (number < 1 || number > 65535) return false;
    host = host.substr(0, colon);
  }
  return IsHostName(host) || IsBracketedIPv6(host);
}

std::string MachineHostName() {
  char name[256] = {};
  // One byte is held back, so the zeroed buffer stays terminated even when a long name is cut off.
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  const std::string host = name;
  if (!host.empty()) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    // The lookup may wait for the name service, so the call can take a while.
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found != nullptr) {
      // Copied before the list is freed, because ai_canonname belongs to it.
      const std::string canonical = found->ai_canonname != nullptr ? found->ai_canonname : "";
      ::freeaddrinfo(found);
      // A full name with a domain is preferred; otherwise the plain host name is used if it passes
      // the same check.
      if (canonical.find('.') != std::string::npos && IsUsersAddress(canonical)) return canonical;
    }
    if (IsUsersAddress(host)) return host;
  }
  return "localhost";
}

bool ContactComplete(const std::string& name, const std::string& email, const std::string& phone) {
  return !name.empty() && !email.empty() && !phone.empty();
}

bool CancelNeedsQuestion(bool lastPage) { return !lastPage; }

// On the last page the answer does not matter, as no question is asked there. Elsewhere a "no"
// always stays, and a "yes" cancels the run if one is going on, else ends the wizard.
CancelOutcome DecideCancel(bool lastPage, bool installationRunning, bool answeredYes) {
  if (lastPage) return CancelOutcome::kEndWizardOk;
  if (!answeredYes) return CancelOutcome::kStay;
  return installationRunning ? CancelOutcome::kCancelInstallation : CancelOutcome::kEndWizardCancel;
}

// The two values are independent: lParam 1 asks for the wizard to end, wParam 0 reports failure,
// and both can hold at once.
ProgressEnd DecideProgressEnd(std::uintptr_t wParam, std::intptr_t lParam) {
  ProgressEnd end;
  end.endWizard = lParam == 1;
  end.failed = wParam == 0;
  return end;
}

FinishedView DecideFinishedView(std::uint16_t edition, bool failed, const std::string& startTarget,
                                bool desktopUserKnown) {
  FinishedView view;
  // Offering to start the program needs both something to start and a known desktop user to start
  // it for.
  view.startBoxVisible = !startTarget.empty() && desktopUserKnown;
  view.startBoxChecked = view.startBoxVisible;
  // Failure is tested before the edition, so a failed intranet run shows the failure text and not
  // the intranet one.
  if (failed) {
    view.successText = false;
    view.failureText = true;
  } else if (edition == 3) {
    view.successText = false;
    view.intranetText = true;
  }
  // The note tells where the client setup was made: only true after a
  // successful run.
  view.clientSetupNote = edition == 2 && !failed;
  return view;
}
