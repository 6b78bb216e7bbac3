#pragma once
// What the server setup's wizard decides, without any widget: the page list
// of each edition, the language switch, the install folder's default and
// what browsing and Next make of it, when the IP page lets the user go on,
// whether the contact is complete, how the wizard answers a cancel, and what
// the finished page shows. The sheet and its pages (setup/server/wizard)
// read their widgets, call these and write the widgets.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The wizard's pages, in the order they can stand in the sheet.
enum class SetupPage {
  kWelcome,
  kSysReq,
  kLicAgr,
  kUpdate,
  kDestination,
  kIPConfig,
  kWebDir,
  kUserData,
  kStartInstall,
  kProgress,
  kFinished,
};

// The pages of an edition (1 workstation, 2 network, 3 intranet), the
// welcome page first; the update page only when `update` is set. Nothing
// for any other edition.
std::optional<std::vector<SetupPage>> SetupPageList(std::uint16_t edition, bool update);

// The language after a press of the language button: "DE" or an empty code
// becomes "EN", every other code "DE".
std::string ToggledLanguage(std::string_view code);

// The install folder the destination page starts with: the environment's
// PROGRAMFILES when set and not empty, else the registry's ProgramFilesDir
// when not empty, then "Kelmorad2012" below it; with neither, the system's
// program folder (platform::InstallFolder). Windows-1252, no trailing
// separator.
std::string DefaultInstallFolder(const char* programFilesEnvironment,
                                 const std::optional<std::string>& programFilesDir);

// The destination text after browsing: `current` when nothing was chosen
// (an empty `chosen`); else `chosen`, with "Kelmorad2012" appended unless it
// contains "/Kelmorad2012" or "\Kelmorad2012" already (a separator first when
// it has none at its end).
std::string BrowsedInstallFolder(const std::string& current, const std::string& chosen);

// The destination text as Next hands it on: a "/" appended when it ends in
// neither "/" nor "\". An empty text stays empty.
std::string InstallFolderForNext(const std::string& text);

// True when the destination names a folder at all (not empty, not blanks).
bool IsInstallFolderGiven(const std::string& text);

// The IP page's Next: enabled only when server and port are both given.
bool IPConfigNextEnabled(const std::string& server, const std::string& port);
// The port text as a number for the IP check: its leading digits, 0 when it
// has none (a number above 65535 is kept, so the check refuses it).
int PortNumber(const std::string& port);

// The web page's address of this server as the users reach it (the
// intranet pages, the quick-search installer for download): a host name or
// an IPv4 address, or an IPv6 address in brackets, with an optional ":port"
// (1 to 65535); short enough for the installer's slot with "/Kelmorad2012"
// after it (89 characters). No scheme, no path, no blanks.
bool IsUsersAddress(const std::string& address);
// What that page offers first: this machine's fully qualified name, else its
// host name, else "localhost" (whichever is a usable address first).
std::string MachineHostName();

// The user-data page's Next: true when name, e-mail and phone are all given.
bool ContactComplete(const std::string& name, const std::string& email, const std::string& phone);

// The cancel question of the page frame (Cancel, Escape, the close box).
enum class CancelOutcome {
  kEndWizardOk,         // the last page: the wizard ends with OK, no question
  kEndWizardCancel,     // Yes without a running installation: the wizard ends
  kCancelInstallation,  // Yes while the installation runs: the cancel flag is set, the wizard stays
  kStay,                // No
};
// Whether the question is asked at all: not on the last page.
bool CancelNeedsQuestion(bool lastPage);
// The outcome of a cancel given the answer (`answeredYes`, unused on the
// last page).
CancelOutcome DecideCancel(bool lastPage, bool installationRunning, bool answeredYes);

// The end message of the installation (wParam: 1 success, 0 failure; lParam:
// 1 cancelled): the wizard ends (cancelled) or goes to the finished page.
struct ProgressEnd {
  bool endWizard = false;
  bool failed = false;
};
ProgressEnd DecideProgressEnd(std::uintptr_t wParam, std::intptr_t lParam);

// What the finished page shows.
struct FinishedView {
  bool successText = true;       // 12000
  bool failureText = false;      // 12001
  bool intranetText = false;     // 12002
  bool startBoxVisible = false;  // 12003 (only with a start target and a desktop user to start it for)
  bool startBoxChecked = false;
  bool clientSetupNote = false;  // message 10601 on activation (network edition, success)
};
// `desktopUserKnown`: the user at the desktop who ran the setup is known
// (setup::DesktopUser); without him nothing is started (it would run as
// root), so the start box is hidden.
FinishedView DecideFinishedView(std::uint16_t edition, bool failed, const std::string& startTarget,
                                bool desktopUserKnown);
