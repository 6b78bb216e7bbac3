// The program KelmoradQuickSearch end to end, in both builds, on an Xvfb of
// its own with a notification area: a target application holds a word, the
// hot key (xdotool) makes the real program capture it and search (the
// intranet build asks a loopback responder, the accessor build the real
// accessor on the fixture dictionaries), the test picks a translation in
// the program's window with the keyboard, and the target's field then holds
// the translation while the clipboard holds what it held before. A hot key
// another client holds makes the program show error 11000. SIGTERM ends the
// program, after its logout, also while a message box is open or a
// paste-back waits.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <QGuiApplication>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "quicksearch/PasswordStore.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/ServerSlot.h"
#include "quicksearch/X11HotKeys.h"
#include "quicksearch/tests/quicksearch_support.h"
#include "quicksearch/tests/x11/x11_support.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"

namespace fs = std::filesystem;

namespace {

using qs_x11::ChildProgram;
using qs_x11::PumpUntil;
using qs_x11::RunPumping;

constexpr const char* kEnglishTitle = "KELMORAD Quick Search 5.01";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A copy of `program` in `folder` under the name the client gives it, with
// the server address `address` in its slot (none: the slot as built).
fs::path InstallProgram(const fs::path& program, const fs::path& folder, const std::string& address = {}) {
  fs::create_directories(folder);
  std::string bytes = ReadAll(program);
  if (!address.empty()) {
    const std::size_t at = bytes.find(ServerSlotPlaceholder());
    if (at == std::string::npos) return {};
    std::string value = address;
    value.resize(kServerSlotWidth, ' ');
    bytes.replace(at, kServerSlotWidth, value);
  }
  const fs::path copy = folder / "KelmoradQuickSearch";
  std::ofstream(copy, std::ios::binary) << bytes;
  fs::permissions(copy, fs::perms::owner_all);
  return copy;
}

// The windows of this display whose title matches `name` (visible ones only
// when asked); ids as xdotool prints them.
std::vector<std::string> FindWindows(const std::string& name, bool onlyVisible) {
  std::vector<std::string> args = {"search"};
  if (onlyVisible) args.push_back("--onlyvisible");
  args.insert(args.end(), {"--name", name});
  // xdotool ends with 1 when nothing matches.
  const std::optional<std::string> out = RunPumping("/usr/bin/xdotool", args, 30000);
  std::vector<std::string> ids;
  if (!out) return ids;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) ids.push_back(line);
  return ids;
}

// The processes running the program file `program`.
std::vector<pid_t> ProcessesOf(const fs::path& program) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (fs::read_symlink(entry.path() / "exe", ec) == program) pids.push_back(std::stoi(name));
  }
  return pids;
}

bool WaitWindow(const std::string& name, bool onlyVisible, int timeoutMs = 30000) {
  return PumpUntil([&] { return !FindWindows(name, onlyVisible).empty(); }, timeoutMs);
}

class QuickSearchProgram : public ::testing::Test {
 protected:
  // The tool's language and a notification area.
  void SetUpDesktop() {
    ProductValue("Settings\\", "language").SetString("EN");
    m_tray = std::make_unique<ChildProgram>(KELMORAD_FAKE_TRAY_HOST, std::vector<std::string>{});
  }

  // A target application whose focused field holds `text` (read-only: it
  // never asks for the text to paste).
  std::string StartTarget(const std::string& text, bool readOnly = false) {
    std::vector<std::string> args = {"--edit", text};
    if (readOnly) args.push_back("--read-only");
    m_target = std::make_unique<ChildProgram>(QUICKSEARCH_TEST_TARGET, args);
    const std::optional<std::string> ready = m_target->WaitLine("READY ");
    return ready ? ready->substr(6) : std::string();
  }

  // Starts the tool and waits until it sits behind its icon with its hot keys.
  bool StartTool(const fs::path& program) {
    m_tool = std::make_unique<ChildProgram>(program.string(), std::vector<std::string>{});
    if (!WaitWindow(kEnglishTitle, false)) return false;
    // Started into the tray: its window does not show.
    PumpUntil([] { return false; }, 500);
    return FindWindows(kEnglishTitle, true).empty();
  }

  // The hot key in the target, a translation picked in the tool's window
  // (`down` rows below the first, then Enter); the target's next line
  // beginning with `line` (its new text).
  std::optional<std::string> CaptureAndPick(const std::string& target, int down, const std::string& line = "TEXT:") {
    RunPumping("/usr/bin/xdotool", {"windowfocus", "--sync", target});
    RunPumping("/usr/bin/xdotool", {"key", "ctrl+shift+d"});
    if (!WaitWindow(kEnglishTitle, true)) return std::nullopt;
    const std::string tool = FindWindows(kEnglishTitle, true).front();
    RunPumping("/usr/bin/xdotool", {"windowfocus", "--sync", tool});
    PumpUntil([] { return false; }, 300);
    for (int i = 0; i < down; ++i) RunPumping("/usr/bin/xdotool", {"key", "Down"});
    RunPumping("/usr/bin/xdotool", {"key", "Return"});
    return m_target->WaitLine(line, 30000);
  }

  std::unique_ptr<ChildProgram> m_tray;
  std::unique_ptr<ChildProgram> m_target;
  std::unique_ptr<ChildProgram> m_tool;
};

TEST_F(QuickSearchProgram, TheIntranetBuildPastesTheChosenTranslationAndKeepsTheClipboard) {
  RUN_UNDER_XVFB();
  qs_test::PrivateHome home("prog-intranet");
  ::setenv("KELMORAD_RUNTIME_DIR", (home.Path() / "run").c_str(), 1);
  qs_test::HttpResponder server;
  server.Reply("/asp/OfficeInt.asp", qs_test::ReplyXml("1", "S", {{"Haus", "n", {"house", "home"}}}));
  StoreQuickSearchCredentials("anna", "pw");
  SetUpDesktop();
  const fs::path program = InstallProgram(QUICKSEARCH_PROGRAM, home.Path() / "prog", server.BaseUrl());
  ASSERT_FALSE(program.empty());
  const auto clipboardOwner = qs_x11::FillClipboard();
  ASSERT_TRUE(clipboardOwner);
  const std::string target = StartTarget("  Haus ");
  ASSERT_FALSE(target.empty());
  ASSERT_TRUE(StartTool(program));

  EXPECT_EQ(CaptureAndPick(target, 1), std::optional<std::string>("TEXT:  home "));
  ASSERT_FALSE(server.Requests().empty());
  EXPECT_EQ(server.Requests()[0].params.at("SEARCHWORD"), "Haus");
  // The paste-back hides the window again, and the user's clipboard is back.
  EXPECT_TRUE(PumpUntil([] { return FindWindows(kEnglishTitle, true).empty(); }, 30000));
  clipboardOwner->Kill();
  qs_x11::ExpectUserClipboard();
  // Asked to end, the tool logs out first.
  EXPECT_TRUE(m_tool->Terminate());
  const std::vector<qs_test::RecordedRequest> requests = server.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests.back().params.at("COMMAND"), "LOGOUT");
  ::unsetenv("KELMORAD_RUNTIME_DIR");
}

// A slow intranet page (470 bytes at one a second): while the search waits,
// the tool still hands the user's clipboard, which it holds since the
// capture, to other programs, and SIGTERM ends it at once (after its logout).
TEST_F(QuickSearchProgram, WhileASlowServerAnswersTheClipboardWorksAndSigtermEndsTheTool) {
  RUN_UNDER_XVFB();
  qs_test::PrivateHome home("prog-slow");
  ::setenv("KELMORAD_RUNTIME_DIR", (home.Path() / "run").c_str(), 1);
  qs_test::HttpResponder server;
  std::string reply = qs_test::ReplyXml("1", "S", {{"Haus", "n", {"house", "home"}}});
  reply.resize(470, ' ');
  server.Handle("/asp/OfficeInt.asp", [&](const httplib::Request& request, httplib::Response& response) {
    if (request.has_param("COMMAND")) {
      response.set_content("<xml/>", "text/xml");
    } else {
      server.TrickleReply(response, reply, std::chrono::seconds(1));
    }
  });
  StoreQuickSearchCredentials("anna", "pw");
  SetUpDesktop();
  const fs::path program = InstallProgram(QUICKSEARCH_PROGRAM, home.Path() / "prog", server.BaseUrl());
  ASSERT_FALSE(program.empty());
  auto clipboardOwner = qs_x11::FillClipboard();
  ASSERT_TRUE(clipboardOwner);
  const std::string target = StartTarget("Haus");
  ASSERT_FALSE(target.empty());
  ASSERT_TRUE(StartTool(program));

  RunPumping("/usr/bin/xdotool", {"windowfocus", "--sync", target});
  RunPumping("/usr/bin/xdotool", {"key", "ctrl+shift+d"});
  ASSERT_TRUE(PumpUntil([&] { return !server.Requests().empty(); }, 30000));
  EXPECT_EQ(server.Requests()[0].params.at("SEARCHWORD"), "Haus");
  // The tool holds the clipboard now (it put the user's back): the first
  // owner is gone, and another program still reads every format.
  clipboardOwner->Kill();
  qs_x11::ExpectUserClipboard();
  EXPECT_TRUE(WaitWindow(kEnglishTitle, true));
  // Asked to end while the reply is far from complete: it logs out and ends.
  EXPECT_TRUE(m_tool->Terminate());
  const std::vector<qs_test::RecordedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests.back().params.at("COMMAND"), "LOGOUT");
  ::unsetenv("KELMORAD_RUNTIME_DIR");
}

TEST_F(QuickSearchProgram, TheAccessorBuildSearchesTheAccessorsDictionaries) {
  RUN_UNDER_XVFB();
  accessor_test::Environment env("qs-program");
  InitQuickSearchProcess();
  const fs::path folder = env.Path() / "prog";
  ASSERT_TRUE(accessor_test::MakeWorkstationFolder(folder));
  accessor_test::InstallAccessor(folder);
  ASSERT_EQ(accessor_test::RunProgram((folder / "KelmoradAccessor").string(), {"-RegServer"}), 0);
  SetUpDesktop();
  // The client writes the program next to itself and starts it without arguments.
  const fs::path program = InstallProgram(QUICKSEARCH_ACCESSOR_PROGRAM, folder);
  const std::string target = StartTarget("Haus");
  ASSERT_FALSE(target.empty());
  ASSERT_TRUE(StartTool(program));

  EXPECT_EQ(CaptureAndPick(target, 0), std::optional<std::string>("TEXT:house"));
  ASSERT_EQ(ProcessesOf(folder / "KelmoradAccessor").size(), 1u);
  // Asked to end (as the client stops it), the tool logs out, and the
  // accessor ends with its last object.
  EXPECT_TRUE(m_tool->Terminate());
  const bool accessorEnded = PumpUntil([&] { return ProcessesOf(folder / "KelmoradAccessor").empty(); }, 30000);
  for (const pid_t pid : ProcessesOf(folder / "KelmoradAccessor")) ::kill(pid, SIGKILL);
  EXPECT_TRUE(accessorEnded);
}

TEST_F(QuickSearchProgram, AHotKeyAnotherClientHoldsShowsError11000) {
  RUN_UNDER_XVFB();
  qs_test::PrivateHome home("prog-taken");
  ::setenv("KELMORAD_RUNTIME_DIR", (home.Path() / "run").c_str(), 1);
  const fs::path trace = home.Path() / "trace.log";
  ToolValue("Settings\\", "UseErrorLog").WriteBinaryDWord(1);
  ToolValue("Settings\\", "ErrorLogFile").SetString(trace.string());
  SetUpDesktop();
  CX11HotKeys holder;
  CHotKeyError error;
  ASSERT_TRUE(holder.RegisterHotKey(7, MOD_CONTROL | MOD_SHIFT, 0x44, error)) << error.m_strDetail;

  m_tool = std::make_unique<ChildProgram>(InstallProgram(QUICKSEARCH_PROGRAM, home.Path() / "prog").string(),
                                          std::vector<std::string>{});
  // The message dialog shows, and the trace says why.
  ASSERT_TRUE(WaitWindow("^Error$", true));
  EXPECT_NE(ReadAll(trace).find("Registration of keyboard shortcut failed, error: the key combination [Ctrl] + "
                                "[Shift] + D is already in use by another program. (BadAccess"),
            std::string::npos)
      << ReadAll(trace);
  // Closed, the tool goes on without that hot key: the other one is its.
  RunPumping("/usr/bin/xdotool", {"key", "Return"});
  ASSERT_TRUE(PumpUntil([] { return FindWindows("^Error$", true).empty(); }, 30000));
  CX11HotKeys other;
  EXPECT_FALSE(other.RegisterHotKey(8, MOD_CONTROL | MOD_SHIFT, 0x45, error));
  ::unsetenv("KELMORAD_RUNTIME_DIR");
}

// SIGTERM (a log-out) while a message box is open: at the start (a hot key
// another client holds) and in the middle of a capture that found no text;
// and while a paste-back waits for an application that never asks for the
// text. The box closes, the tool logs out and ends, the capture searches
// nothing, and the paste-back waits no longer: its 3 to 4 s would come
// before the logout (the trace tells which ended the wait, as that time
// itself is not measured here; the signal comes at the application's Ctrl+V,
// seconds before the wait would end by itself).
TEST_F(QuickSearchProgram, SigtermWithAMessageBoxOpenOrAPasteBackWaitingEndsTheToolAfterItsLogout) {
  RUN_UNDER_XVFB();
  qs_test::PrivateHome home("prog-sigterm-box");
  ::setenv("KELMORAD_RUNTIME_DIR", (home.Path() / "run").c_str(), 1);
  const fs::path trace = home.Path() / "trace.log";
  ToolValue("Settings\\", "UseErrorLog").WriteBinaryDWord(1);
  ToolValue("Settings\\", "ErrorLogFile").SetString(trace.string());
  qs_test::HttpResponder server;
  server.Reply("/asp/OfficeInt.asp", qs_test::ReplyXml("1", "S", {{"Haus", "n", {"house"}}}));
  StoreQuickSearchCredentials("anna", "pw");
  SetUpDesktop();
  const fs::path program = InstallProgram(QUICKSEARCH_PROGRAM, home.Path() / "prog", server.BaseUrl());
  ASSERT_FALSE(program.empty());
  enum class Moment { kBoxAtStart, kBoxInCapture, kPasteBack };
  for (const Moment moment : {Moment::kBoxAtStart, Moment::kBoxInCapture, Moment::kPasteBack}) {
    const int row = static_cast<int>(moment);
    server.ClearRequests();
    fs::remove(trace);
    std::unique_ptr<CX11HotKeys> holder;
    if (moment == Moment::kBoxAtStart) {
      holder = std::make_unique<CX11HotKeys>();
      CHotKeyError error;
      ASSERT_TRUE(holder->RegisterHotKey(7, MOD_CONTROL | MOD_SHIFT, 0x44, error)) << error.m_strDetail;
      m_tool = std::make_unique<ChildProgram>(program.string(), std::vector<std::string>{});
      ASSERT_TRUE(WaitWindow("^Error$", true)) << row;
    } else if (moment == Moment::kBoxInCapture) {
      // An empty field: Ctrl+C copies nothing.
      const std::string target = StartTarget("");
      ASSERT_FALSE(target.empty());
      ASSERT_TRUE(StartTool(program));
      RunPumping("/usr/bin/xdotool", {"windowfocus", "--sync", target});
      RunPumping("/usr/bin/xdotool", {"key", "ctrl+shift+d"});
      ASSERT_TRUE(WaitWindow("^Error$", true)) << row;
    } else {
      const std::string target = StartTarget("Haus", true);
      ASSERT_FALSE(target.empty());
      ASSERT_TRUE(StartTool(program));
      ASSERT_EQ(CaptureAndPick(target, 0, "PASTE"), std::optional<std::string>("PASTE"));
    }
    EXPECT_TRUE(m_tool->Terminate()) << row;
    EXPECT_TRUE(FindWindows("^Error$", false).empty()) << row;
    const std::vector<qs_test::RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), moment == Moment::kPasteBack ? 2u : 1u) << row;
    EXPECT_EQ(requests.back().params.at("COMMAND"), "LOGOUT");
    if (moment == Moment::kPasteBack) {
      const std::string lines = ReadAll(trace);
      EXPECT_NE(lines.find("the tool is ending: the paste-back waits no longer"), std::string::npos) << lines;
    }
    m_target.reset();
  }
  ::unsetenv("KELMORAD_RUNTIME_DIR");
}

TEST(QuickSearchProgramStart, WithoutAnX11DisplayTheToolSaysSoAndEnds) {
  qs_test::PrivateHome home("prog-nodisplay");
  const fs::path trace = home.Path() / "trace.log";
  ToolValue("Settings\\", "UseErrorLog").WriteBinaryDWord(1);
  ToolValue("Settings\\", "ErrorLogFile").SetString(trace.string());
  ProductValue("Settings\\", "language").SetString("EN");
  for (const char* program : {QUICKSEARCH_PROGRAM, QUICKSEARCH_ACCESSOR_PROGRAM}) {
    fs::remove(trace);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(environment);
    process.start(program, {});
    ASSERT_TRUE(process.waitForFinished(30000)) << program;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const std::string error = process.readAllStandardError().toStdString();
    EXPECT_NE(error.find("needs an X11 display"), std::string::npos) << error;
    EXPECT_NE(ReadAll(trace).find("needs an X11 display"), std::string::npos) << ReadAll(trace);
  }
}

}  // namespace
