// The program AdminDesk itself, as the administrator meets it: a real
// DictHost on loopback in a private folder that plays the installation's
// Server/ folder, an Xvfb of the test's own with a small notification area,
// and xdotool for the user's hand. A second console shows the first and
// ends; a console that crashed blocks nothing; a click on the switch reaches
// the server; a quit request by title ends the console.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "console/AdminDeskApp.h"
#include "console/tests/console_support.h"
#include "platform/testing/ProgramSupport.h"
#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "platform/ui/MessageBus.h"
#include "server/DictServer.h"
#include "testing/ServerSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ChildProcess;
using platform::testing::PollUntil;
using platform::testing::RunAndCapture;
using std::chrono::milliseconds;

class AdminDeskProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::testing::HaveProgram("xdotool") || !fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb or xdotool";
    m_folder = std::make_unique<server_test::TempFolder>(
        std::string("admindesk-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    server_test::IsolateEnvironment(m_folder->Path());
    // Socket paths have a length limit that a deep build folder may pass.
    char runtime[] = "/tmp/kelmorad-admindesk-XXXXXX";
    ASSERT_NE(::mkdtemp(runtime), nullptr);
    m_runtime = runtime;
    ::setenv("KELMORAD_RUNTIME_DIR", runtime, 1);
    server_test::EnsureApp();
    fs::create_directories(Program());
    m_host = std::make_unique<server_test::DictHostProcess>(Program(), server_test::FreePort());
    ASSERT_TRUE(m_host->Start());
    ASSERT_TRUE(m_host->WaitListening()) << m_host->ErrorOutput();
    // The console lives beside DictHost.xml, as the setup installs it.
    std::error_code ec;
    fs::create_hard_link(KELMORAD_ADMINDESK, Console(), ec);
    if (ec) fs::copy_file(KELMORAD_ADMINDESK, Console());

    m_xvfb = std::make_unique<platform::testing::XvfbServer>();
    ASSERT_TRUE(m_xvfb->Started());
    const fs::path xdgRuntime = m_folder->Path() / "xdg";
    fs::create_directories(xdgRuntime);
    fs::permissions(xdgRuntime, fs::perms::owner_all);
    m_env = {{"DISPLAY", m_xvfb->Display()},
             {"QT_QPA_PLATFORM", "xcb"},
             // No session bus: the tray is the X one the test provides.
             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (m_folder->Path() / "no-bus").string()},
             {"XDG_RUNTIME_DIR", xdgRuntime.string()}};
    m_tray = std::make_unique<ChildProcess>(KELMORAD_FAKE_TRAY_HOST, std::vector<std::string>{}, m_env, true);
    ASSERT_EQ(m_tray->ReadLine(milliseconds(60000)), std::optional<std::string>("ready"));
  }
  void TearDown() override {
    m_consoles.clear();
    m_tray.reset();
    m_xvfb.reset();
    if (m_host) m_host->Stop();
    platform::CMessageBus::Instance().Shutdown();
    std::error_code ec;
    if (!m_runtime.empty()) fs::remove_all(m_runtime, ec);
  }

  fs::path Program() const { return m_folder->Path() / "program"; }
  std::string Console() const { return (Program() / "AdminDesk").string(); }
  ChildProcess& StartConsole(const std::vector<std::string>& args = {}) {
    m_consoles.push_back(std::make_unique<ChildProcess>(Console(), args, m_env));
    return *m_consoles.back();
  }
  // The console's visible main windows (X window ids).
  std::vector<std::string> VisibleConsoleWindows() {
    const auto result = RunAndCapture("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Administration "},
                                      m_env, milliseconds(60000));
    std::vector<std::string> ids;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) ids.push_back(line);
    return ids;
  }
  std::string RecordedTitle() const {
    return CRegValue(HKEY_CURRENT_USER, kConsoleRegistryBase, CRegValue::KEY_ALL_ACCESS, "Window\\", "title")
        .ReadString("");
  }
  std::uint32_t StoredSwitch(const char* name) const {
    return CRegValue(HKEY_LOCAL_MACHINE, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "Settings\\", name)
        .ReadDWord(99);
  }

  std::unique_ptr<server_test::TempFolder> m_folder;
  std::string m_runtime;
  std::unique_ptr<server_test::DictHostProcess> m_host;
  std::unique_ptr<platform::testing::XvfbServer> m_xvfb;
  std::map<std::string, std::string> m_env;
  std::unique_ptr<ChildProcess> m_tray;
  std::vector<std::unique_ptr<ChildProcess>> m_consoles;
};

TEST_F(AdminDeskProgram, ASecondConsoleShowsTheFirstAndEndsAndACrashedOneBlocksNothing) {
  // Started into the tray, as at log-on: it waits for its server, logs in
  // and hides behind its icon.
  ChildProcess& first = StartConsole({"-RUN", "MINIMIZED"});
  ASSERT_TRUE(PollUntil([&] { return !RecordedTitle().empty(); }, milliseconds(40000))) << "no login";
  EXPECT_EQ(RecordedTitle(), "Administration KELMORAD Test Server V. 2012");
  ASSERT_TRUE(PollUntil([&] { return VisibleConsoleWindows().empty(); }, milliseconds(60000)));
  EXPECT_TRUE(first.Running());

  // The second console asks the first to show itself and ends.
  ChildProcess& second = StartConsole();
  EXPECT_EQ(second.WaitExit(milliseconds(60000)), std::optional<int>(0));
  EXPECT_TRUE(PollUntil([&] { return VisibleConsoleWindows().size() == 1; }, milliseconds(60000)));
  EXPECT_TRUE(first.Running());

  // The first crashes; its record stays behind and names a window nobody has.
  first.Kill();
  ChildProcess& third = StartConsole();
  EXPECT_TRUE(PollUntil([&] { return VisibleConsoleWindows().size() == 1; }, milliseconds(40000)));
  EXPECT_TRUE(third.Running());
}

TEST_F(AdminDeskProgram, PressingTheSwitchReachesTheServerAndAQuitRequestEndsTheConsole) {
  ChildProcess& console = StartConsole();
  std::vector<std::string> windows;
  ASSERT_TRUE(PollUntil(
      [&] {
        windows = VisibleConsoleWindows();
        return windows.size() == 1 && !RecordedTitle().empty();
      },
      milliseconds(40000)));
  ASSERT_EQ(StoredSwitch("enableuserdic"), 99u) << "the server starts with its default";

  // As with the keyboard: the user-dictionary switch is the first control
  // of the window and has the focus when it opens; the space bar presses it.
  ASSERT_EQ(RunAndCapture("/usr/bin/xdotool", {"windowfocus", "--sync", windows[0]}, m_env).exitCode,
            std::optional<int>(0));
  ASSERT_EQ(RunAndCapture("/usr/bin/xdotool", {"key", "--window", windows[0], "space"}, m_env).exitCode,
            std::optional<int>(0));
  EXPECT_TRUE(PollUntil([&] { return StoredSwitch("enableuserdic") == 0; }, milliseconds(60000)));

  // The setups' way to end programs before they replace them.
  EXPECT_GE(platform::CMessageBus::Instance().PostQuitToWindows("Administration "), 1);
  EXPECT_EQ(console.WaitExit(milliseconds(60000)), std::optional<int>(0));
  EXPECT_TRUE(VisibleConsoleWindows().empty());
}

// A hostile "server" on loopback, run by the test in a thread of its own:
// it takes each connection, answers the login and then sends without pause,
// either a storm of error and switch pushes or messages that are no XML at
// all, until the peer stops reading or the test ends.
class HostilePeer {
 public:
  enum class Mode { PushStorm, Garbage };

  explicit HostilePeer(Mode mode) : m_mode(mode) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
  }
  ~HostilePeer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listen >= 0) ::close(m_listen);
  }
  int Port() const { return m_port; }
  int Logins() const { return m_logins; }
  // Connections the console ended while the flood went on.
  int DroppedByPeer() const { return m_dropped; }

 private:
  void Run() {
    while (!m_stop) {
      pollfd p{m_listen, POLLIN, 0};
      if (::poll(&p, 1, 100) != 1) continue;
      const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      Serve(fd);
      ::close(fd);
    }
  }
  // False when the peer is gone or the test ends.
  bool SendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      if (m_stop) return false;
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 100) != 1) continue;
      if ((p.revents & (POLLERR | POLLHUP)) != 0) return false;
      const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (sent <= 0) return false;
      done += static_cast<std::size_t>(sent);
    }
    return true;
  }
  void Serve(int fd) {
    // The login (any token): answered as a server would.
    std::string request;
    while (request.find('\0') == std::string::npos && !m_stop) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) != 1) continue;
      char buffer[4096];
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    if (m_stop || !SendAll(fd, console_test::SysLoginReply() + std::string(1, '\0'))) return;
    ++m_logins;
    for (std::uint64_t n = 0; !m_stop; ++n) {
      std::string batch;
      for (int i = 0; i < 64; ++i, ++n) {
        if (m_mode == Mode::PushStorm) {
          const std::string text = "Fehler " + std::to_string(n) + "|Error " + std::to_string(n);
          batch += "<xml><system type=\"error\">" + HexEncode(text) + "</system></xml>";
          batch += '\0';
          batch += "<xml><system type=\"userdict\" enabled=\"" + std::to_string(n % 2) + "\"></system></xml>";
          batch += '\0';
        } else {
          batch += "\x01\xFF not the server's protocol <<<";
          batch += '\0';
        }
      }
      if (!SendAll(fd, batch)) {
        if (!m_stop) ++m_dropped;
        return;
      }
    }
  }

  Mode m_mode;
  int m_listen = -1;
  int m_port = 0;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_logins{0};
  std::atomic<int> m_dropped{0};
};

class AdminDeskAgainstAHostilePeer : public AdminDeskProgram {
 protected:
  // A console folder of its own, whose DictHost.xml names the peer's port.
  ChildProcess& StartConsoleFor(const HostilePeer& peer) {
    const fs::path folder = m_folder->Path() / "hostile";
    fs::create_directories(folder / "run");
    std::ofstream(folder / "DictHost.xml") << "<xml>\r\n<connection><type port=\"" << peer.Port()
                                            << "\" server=\"localhost\">socket</type></connection>\r\n</xml>\r\n";
    std::ofstream(folder / "run" / "AdminToken") << std::string(64, 'a') << "\n";
    std::error_code ec;
    fs::create_hard_link(KELMORAD_ADMINDESK, folder / "AdminDesk", ec);
    if (ec) fs::copy_file(KELMORAD_ADMINDESK, folder / "AdminDesk");
    m_consoles.push_back(std::make_unique<ChildProcess>((folder / "AdminDesk").string(), std::vector<std::string>{},
                                                        m_env));
    return *m_consoles.back();
  }
  // The console's error dialogs on screen (X window ids).
  std::vector<std::string> ErrorDialogs() {
    const auto result = RunAndCapture("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Fehler$"}, m_env,
                                      milliseconds(60000));
    std::vector<std::string> ids;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) ids.push_back(line);
    return ids;
  }
  std::size_t VisibleErrorDialogs() { return ErrorDialogs().size(); }
};

TEST_F(AdminDeskAgainstAHostilePeer, AStormOfPushesShowsOneErrorAtATimeAndSigtermEndsTheConsole) {
  HostilePeer peer(HostilePeer::Mode::PushStorm);
  ASSERT_GT(peer.Port(), 0);
  ChildProcess& console = StartConsoleFor(peer);
  ASSERT_TRUE(PollUntil([&] { return peer.Logins() > 0; }, milliseconds(40000)));
  ASSERT_TRUE(PollUntil([&] { return VisibleErrorDialogs() == 1; }, milliseconds(60000)));
  // While the storm goes on, never more than the one dialog.
  for (int i = 0; i < 10; ++i) {
    EXPECT_LE(VisibleErrorDialogs(), 1u);
    ASSERT_TRUE(console.Running());
  }
  // The administrator closes it; the next one takes its place, alone again.
  const std::vector<std::string> before = ErrorDialogs();
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(RunAndCapture("/usr/bin/xdotool", {"windowfocus", "--sync", before[0]}, m_env).exitCode,
            std::optional<int>(0));
  EXPECT_EQ(RunAndCapture("/usr/bin/xdotool", {"key", "Return"}, m_env).exitCode, std::optional<int>(0));
  std::vector<std::string> after;
  EXPECT_TRUE(PollUntil(
      [&] {
        after = ErrorDialogs();
        return after.size() == 1 && after[0] != before[0];
      },
      milliseconds(60000)));
  EXPECT_LE(VisibleErrorDialogs(), 1u);
  // SIGTERM ends it at once, dialog and storm notwithstanding.
  EXPECT_EQ(console.Stop(milliseconds(60000)), std::optional<int>(0));
  EXPECT_EQ(VisibleErrorDialogs(), 0u);
}

TEST_F(AdminDeskAgainstAHostilePeer, AStreamOfBrokenMessagesEndsTheConnectionAndSigtermTheConsole) {
  HostilePeer peer(HostilePeer::Mode::Garbage);
  ASSERT_GT(peer.Port(), 0);
  ChildProcess& console = StartConsoleFor(peer);
  ASSERT_TRUE(PollUntil([&] { return peer.Logins() > 0; }, milliseconds(40000)));
  // The console stops taking it: it ends the connection (and waits before
  // it tries again) instead of reading on.
  EXPECT_TRUE(PollUntil([&] { return peer.DroppedByPeer() > 0; }, milliseconds(60000)));
  EXPECT_TRUE(console.Running());
  EXPECT_EQ(VisibleErrorDialogs(), 0u);
  EXPECT_EQ(console.Stop(milliseconds(60000)), std::optional<int>(0));
}

}  // namespace
