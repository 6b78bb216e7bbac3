// The message bus: its bytes, title matching, this program's windows, and
// real programs of the same and of another user (bus_test_peer).
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/MessageBus.h"
#include "platform/ui/MessageBusFormat.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/PrivateBusFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kWait = 60000;  // ms; a bound against hangs, not a speed goal

// ---- Bytes ----

TEST(MessageBusFormat, RequestRoundTrip) {
  bus::Request request;
  request.kind = bus::RequestKind::Post;
  request.handle = 0x12345678;
  request.message = WM_LANGUAGE_CHANGED;
  // Both parameters use values that need all 64 bits: cut to 32 bits, this one would come back as
  // 0xFFFFFFFF. The -2 below travels as 0xFFFFFFFFFFFFFFFE and must be negative again once cast
  // back.
  request.wParam = 0xFFFFFFFFFFFFFFFFull;
  request.lParam = static_cast<std::uint64_t>(-2);
  const std::string bytes = bus::EncodeRequest(request);
  ASSERT_EQ(bytes.size(), bus::kRequestSize);
  EXPECT_EQ(bytes.substr(0, 4), "KBUS");
  bus::Request back;
  ASSERT_TRUE(bus::DecodeRequest(bytes, back));
  EXPECT_EQ(back.kind, request.kind);
  EXPECT_EQ(back.handle, request.handle);
  EXPECT_EQ(back.message, request.message);
  EXPECT_EQ(back.wParam, request.wParam);
  EXPECT_EQ(static_cast<std::int64_t>(back.lParam), -2);
}

TEST(MessageBusFormat, MalformedRequestsAreRefused) {
  const std::string good = bus::EncodeRequest({bus::RequestKind::List, 0, 0, 0, 0});
  // Each copy differs from the good request in a single byte, so a refusal can be put down to that
  // field: byte 0 belongs to the magic, byte 4 to the version and byte 6 to the kind.
  std::string badMagic = good, badVersion = good, badKind = good;
  badMagic[0] = 'X';
  badVersion[4] = 2;
  badKind[6] = 3;
  bus::Request out;
  for (const std::string& bytes : {badMagic, badVersion, badKind, good.substr(0, 31), good + "x", std::string()}) {
    EXPECT_FALSE(bus::DecodeRequest(bytes, out));
  }
  // The untouched bytes must still decode, otherwise the refusals above could come from a bad
  // starting request.
  EXPECT_TRUE(bus::DecodeRequest(good, out));
}

TEST(MessageBusFormat, ListReplyRoundTripAndLimits) {
  // An empty title and one with a byte above 127 are included, as both must survive next to an
  // ordinary one.
  const std::vector<BusWindow> windows = {{1025, "KELMORAD 2012"}, {1026, ""}, {1027, "Caf\xE9"}};
  const std::string bytes = bus::EncodeListReply(windows);
  std::vector<BusWindow> back;
  ASSERT_TRUE(bus::DecodeListReply(bytes, back));
  EXPECT_EQ(back, windows);

  // A long title is cut on the way out.
  ASSERT_TRUE(bus::DecodeListReply(bus::EncodeListReply({{1025, std::string(900, 'a')}}), back));
  // The vector still held three windows from the first decode. Finding the long title at index 0
  // shows that decoding replaces the old content and doesn't append to it.
  EXPECT_EQ(back[0].title.size(), kMaxTitleBytes);

  // Short, overlong, lying counts and lengths: refused and nothing kept.
  std::string tooMany = bytes;
  // The count now claims far more windows than the three whose bytes follow.
  tooMany[4] = static_cast<char>(0xFF);
  tooMany[5] = static_cast<char>(0xFF);
  std::string longLength = bus::EncodeListReply({{1025, "a"}});
  // The title's length becomes at least 32767 in either byte order, while only one byte of title
  // follows. The decoder must compare the length with what is left before it reads.
  longLength[12] = static_cast<char>(0xFF);
  longLength[13] = static_cast<char>(0x7F);
  for (const std::string& bad : {bytes.substr(0, bytes.size() - 1), bytes + "x", tooMany, longLength,
                                 std::string("KBUS")}) {
    // Filled again for each bad reply, so that the empty vector afterwards is the work of this
    // very call and not left over from the one before.
    back = windows;
    EXPECT_FALSE(bus::DecodeListReply(bad, back));
    EXPECT_TRUE(back.empty());
  }
  bus::PostStatus status;
  EXPECT_TRUE(bus::DecodePostReply(bus::EncodePostReply(bus::PostStatus::NotListed), status));
  EXPECT_EQ(status, bus::PostStatus::NotListed);
  EXPECT_FALSE(bus::DecodePostReply(bus::EncodePostReply(bus::PostStatus::Queued) + "x", status));
}

TEST(MessageBus, OnlyListedMessagesCross) {
  for (const std::uint32_t message : {WM_LANGUAGE_CHANGED, WM_SHOW_CONSOLE, WM_QUIT_REQUEST}) {
    EXPECT_TRUE(IsBusMessage(message)) << message;
  }
  // 0x1600 carries a pointer inside the client; 0x0400 and 0 are nothing.
  for (const std::uint32_t message : {0x1600u, 0x0400u, 0u, 0x1801u}) EXPECT_FALSE(IsBusMessage(message)) << message;
}

TEST(MessageBus, TitleMatching) {
  struct Case {
    const char* title;
    const char* part;
    TitleMatch match;
    bool contains;
  };
  // The titles and parts are Windows-1252 bytes, where D6 and F6 are the upper and lower case of
  // the same letter. An empty part matches a title of any text, so a post to "" addresses all
  // windows.
  const Case cases[] = {
      {"KELMORAD 2012 - W\xD6RTERBUCH", "Kelmorad", TitleMatch::CaseSensitive, false},
      {"KELMORAD 2012 - W\xD6RTERBUCH", "Kelmorad", TitleMatch::CaseInsensitive, true},
      {"KELMORAD Schnellsuche", "kelmorad", TitleMatch::CaseInsensitive, true},
      {"Kelmorad 2012", "Kelmorad 2012", TitleMatch::CaseSensitive, true},
      {"W\xD6RTERBUCH", "w\xF6rter", TitleMatch::CaseInsensitive, true},  // 1252 casing, not ASCII only
      {"W\xD6RTERBUCH", "w\xF6rter", TitleMatch::CaseSensitive, false},
      {"Other", "", TitleMatch::CaseSensitive, true},
      {"", "x", TitleMatch::CaseInsensitive, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleContains(c.title, c.part, c.match), c.contains) << c.title << " / " << c.part;
  }
}

// ---- A private bus folder per test ----

class BusTest : public ::testing::Test {
 protected:
  // The folder comes first and the bus is made later, on the first call of Bus(). A test can
  // therefore prepare the folder, or start other programs in it, before this program joins.
  void SetUp() override {
    m_folder = std::make_unique<platform::testing::CPrivateBusFolder>();
    ASSERT_FALSE(m_folder->Path().empty());
    m_runtime = m_folder->Path();
  }
  // Closing a peer's input asks it to end; one that is still running after kWait is killed and
  // waited for again. The bus is destroyed before its folder. This also runs when SetUp skipped
  // the test, hence the check for an empty m_bus in Bus() has its counterpart here: resetting
  // empty pointers and looping over no peers does nothing.
  void TearDown() override {
    for (auto& peer : m_peers) {
      peer->closeWriteChannel();
      if (!peer->waitForFinished(kWait)) peer->kill();
      peer->waitForFinished(kWait);
    }
    m_peers.clear();
    m_bus.reset();
    m_folder.reset();
  }

  CMessageBus& Bus() {
    if (!m_bus) m_bus = std::make_unique<CMessageBus>();
    return *m_bus;
  }
  fs::path BusFolder() const { return m_runtime / "bus"; }

  // Starts bus_test_peer with `args`, under `wrapper` (e.g. setpriv) when given.
  QProcess& StartPeer(const QStringList& args, const QStringList& wrapper = {}) {
    auto peer = std::make_unique<QProcess>();
    // Keeps error output apart, so WaitLine reads only what the peer writes to its standard
    // output.
    peer->setProcessChannelMode(QProcess::SeparateChannels);
    if (wrapper.isEmpty()) {
      peer->start(QStringLiteral(BUS_TEST_PEER), args);
    } else {
      // The wrapper's first entry is the program to run, and its other entries come before the
      // peer's path. With AsNobody() the command is setpriv, its options, the peer and then the
      // peer's arguments.
      peer->start(wrapper.front(), wrapper.mid(1) + QStringList{QStringLiteral(BUS_TEST_PEER)} + args);
    }
    EXPECT_TRUE(peer->waitForStarted(kWait));
    // The vector holds pointers, so starting more peers may move the pointers but not the
    // processes. The returned reference, and the address used as key in m_seen, stay valid until
    // TearDown.
    m_peers.push_back(std::move(peer));
    m_seen.emplace(m_peers.back().get(), std::vector<std::string>{});
    return *m_peers.back();
  }

  // Waits for the next line of `peer` that starts with `prefix` and returns
  // it; "" when the peer ends or stays silent. Every line read is kept.
  std::string WaitLine(QProcess& peer, const std::string& prefix) {
    // Both entries are made on first use, with the read position at 0. References into a std::map
    // stay valid when other peers are added.
    std::vector<std::string>& seen = m_seen[&peer];
    std::size_t& next = m_next[&peer];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    for (;;) {
      // The position moves past lines that don't match as well, so a later call can't find them
      // again. Callers must wait for lines in the order in which the peer prints them.
      while (next < seen.size()) {
        const std::string& line = seen[next++];
        if (line.rfind(prefix, 0) == 0) return line;
      }
      while (peer.canReadLine()) seen.push_back(peer.readLine().trimmed().toStdString());
      if (next < seen.size()) continue;
      if (std::chrono::steady_clock::now() >= deadline) return "";
      // Waits in slices of 200 ms, so the deadline is looked at again even when the peer stays
      // silent. A peer that has ended may have left its last lines in the buffer; they are read
      // once more before giving up.
      if (!peer.waitForReadyRead(200) && peer.state() == QProcess::NotRunning) {
        while (peer.canReadLine()) seen.push_back(peer.readLine().trimmed().toStdString());
        if (next >= seen.size()) return "";
      }
    }
  }

  // Starts a window peer and returns the handles it printed.
  std::vector<WindowHandle> StartWindows(const QStringList& args, QProcess** out = nullptr) {
    QProcess& peer = StartPeer(QStringList{"window"} + args);
    if (out != nullptr) *out = &peer;
    const std::string ready = WaitLine(peer, "ready");
    std::vector<WindowHandle> handles;
    // Skips "ready " and then cuts at the spaces. For "ready 123 456" the first handle is the text
    // from 6 to the space at 9, and the next starts at 10; no further space is found there, so the
    // rest is taken and the loop ends. An empty line from a failed wait gives no handles, which
    // the callers' size checks catch.
    std::size_t pos = 6;
    while (pos < ready.size()) {
      const std::size_t space = ready.find(' ', pos);
      handles.push_back(static_cast<WindowHandle>(std::stoul(ready.substr(pos, space - pos))));
      pos = space == std::string::npos ? ready.size() : space + 1;
    }
    return handles;
  }

  // The messages window `index` of `peer` received before the marker
  // (WM_SHOW_CONSOLE with wParam `marker`) that this posts to it now. Posts
  // from one sender arrive in order, so nothing earlier is missed.
  std::vector<std::uint32_t> ReceivedBefore(QProcess& peer, WindowHandle window, int index, int marker) {
    EXPECT_TRUE(Bus().PostMessage(window, WM_SHOW_CONSOLE, static_cast<std::uintptr_t>(marker), 0));
    // The trailing space belongs to the comparison: without it, marker 1 would also match a line
    // with wParam 10.
    const std::string markerLine = "got " + std::to_string(index) + " " + std::to_string(WM_SHOW_CONSOLE) + " " +
                                   std::to_string(marker) + " ";
    std::vector<std::uint32_t> messages;
    for (;;) {
      const std::string line = WaitLine(peer, "got " + std::to_string(index) + " ");
      if (line.empty()) {
        ADD_FAILURE() << "marker " << marker << " never arrived";
        return messages;
      }
      if (line.rfind(markerLine, 0) == 0) return messages;
      // Takes the message number after the window's index. In "got 0 1234 5 0" the search from
      // position 4 finds the space at 5, so the text starts at 6, and stoul stops at the space
      // behind 1234.
      messages.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(markerLine.find(' ', 4) + 1))));
    }
  }

  std::unique_ptr<platform::testing::CPrivateBusFolder> m_folder;
  fs::path m_runtime;
  std::unique_ptr<CMessageBus> m_bus;
  std::vector<std::unique_ptr<QProcess>> m_peers;
  // Lines read so far from each peer, kept across calls of WaitLine; m_next holds the index of the
  // first line not yet looked at.
  std::map<QProcess*, std::vector<std::string>> m_seen;
  std::map<QProcess*, std::size_t> m_next;
};

// ---- This program's windows ----

class MessageRecorder : public QWidget {
 public:
  // With `accept` false the recorder notes the message but doesn't claim it, which leaves the
  // default handling to take place.
  explicit MessageRecorder(bool accept = true) : m_accept(accept) {}
  std::vector<std::uint32_t> m_messages;
  std::vector<std::intptr_t> m_lParams;

 protected:
  // Returns true for a window message whether or not it was accepted, so the accepted flag alone
  // tells the sender's side if the window handled it. The type is compared through Type() before
  // the cast, since other events also pass through here.
  bool event(QEvent* event) override {
    if (event->type() == CWindowMessageEvent::Type()) {
      const auto* message = static_cast<CWindowMessageEvent*>(event);
      m_messages.push_back(message->Message());
      m_lParams.push_back(message->LParam());
      if (m_accept) event->accept();
      return true;
    }
    return QWidget::event(event);
  }

 private:
  bool m_accept;
};

TEST_F(BusTest, DirectoryFollowsTitlesAndDestruction) {
  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(QString::fromUtf8("KELMORAD 2012 - W\xC3\xB6rterbuch"));
  const WindowHandle handle = Bus().AttachWindow(window.get());
  ASSERT_NE(handle, 0u);
  // The handle itself names the process that owns the window, so a sender can find that process's
  // socket without a lookup.
  EXPECT_EQ(WindowProcess(handle), static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(Bus().AttachWindow(window.get()), handle);  // once only
  EXPECT_EQ(Bus().HandleOf(window.get()), handle);
  EXPECT_EQ(Bus().WindowOf(handle), window.get());
  // The socket is named after the process id. The tests below rebuild this path from a handle to
  // reach a program directly.
  EXPECT_TRUE(fs::exists(BusFolder() / (std::to_string(::getpid()) + ".sock")));
  EXPECT_EQ(fs::status(BusFolder()).permissions() & fs::perms::all, fs::perms::owner_all);

  std::vector<BusWindow> windows;
  ASSERT_TRUE(Bus().EnumWindows(windows));
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].title, "KELMORAD 2012 - W\xF6rterbuch");  // Windows-1252 inside

  // The window isn't attached again: its new title must show up in the directory by itself.
  window->setWindowTitle("Kelmorad 2012 Setup");
  EXPECT_EQ(Bus().FindWindow("Kelmorad 2012 Setup"), handle);
  EXPECT_EQ(Bus().FindWindow("Kelmorad 2012"), 0u);  // exact titles only

  // Destroyed without DetachWindow. The bus must notice this, or it would keep a pointer to a dead
  // widget and go on listing it.
  window.reset();
  ASSERT_TRUE(Bus().EnumWindows(windows));
  EXPECT_TRUE(windows.empty());
  EXPECT_FALSE(Bus().PostMessage(handle, WM_LANGUAGE_CHANGED, 0, 0));
}

TEST_F(BusTest, PostToOwnWindowArrivesAsWindowMessageEvent) {
  MessageRecorder window;
  window.setWindowTitle("KELMORAD 2012");
  const WindowHandle handle = Bus().AttachWindow(&window);
  EXPECT_TRUE(Bus().PostMessage(handle, WM_LANGUAGE_CHANGED, 0, -7));
  EXPECT_FALSE(Bus().PostMessage(handle, 0x1600, 0, 0));  // not on the list
  EXPECT_TRUE(window.m_messages.empty());                 // posted, not sent
  // The post only queued the event; it reaches the window when the queue is run.
  QCoreApplication::processEvents();
  ASSERT_EQ(window.m_messages, std::vector<std::uint32_t>{WM_LANGUAGE_CHANGED});
  EXPECT_EQ(window.m_lParams[0], -7);

  // The widget lives on, so the failing post below is due to the detaching and not to a destroyed
  // window.
  Bus().DetachWindow(&window);
  EXPECT_FALSE(Bus().PostMessage(handle, WM_LANGUAGE_CHANGED, 0, 0));
  EXPECT_EQ(Bus().HandleOf(&window), 0u);
}

TEST_F(BusTest, UnhandledQuitRequestClosesTheWindowAndQuits) {
  MessageRecorder window(/*accept=*/false);
  window.setWindowTitle("Kelmorad 2012");
  window.show();
  Bus().AttachWindow(&window);
  // Counts the one window that was asked. Nothing has closed yet, as the request waits in the
  // queue until exec() runs.
  EXPECT_EQ(Bus().PostQuitToWindows("Kelmorad 2012"), 1);
  // A guard only, ended with the test, so it never fires into a later one.
  QTimer guard;
  guard.setSingleShot(true);
  // Exit code 7 tells a hang from the regular end: if the request is not acted on, exec() returns
  // 7 after kWait and the comparison with 0 fails.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  guard.start(kWait);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.m_messages, std::vector<std::uint32_t>{WM_QUIT_REQUEST});
}

// ---- Programs of this user ----

TEST_F(BusTest, BroadcastReachesExactlyTheMatchingWindowsOfEveryProgram) {
  QProcess *client, *tool, *other;
  // Each call returns after the peer has reported its handles, so all three programs have their
  // windows before the directory is read.
  const auto clientWindows = StartWindows({"KELMORAD 2012 - W\xC3\xB6rterbuch", "Notizen"}, &client);
  const auto toolWindows = StartWindows({"KELMORAD Schnellsuche"}, &tool);
  const auto otherWindows = StartWindows({"Texteditor"}, &other);
  ASSERT_EQ(clientWindows.size(), 2u);
  ASSERT_EQ(toolWindows.size(), 1u);
  ASSERT_EQ(otherWindows.size(), 1u);
  MessageRecorder own;
  own.setWindowTitle("Kelmorad 2012 - Einstellungen");
  const WindowHandle ownHandle = Bus().AttachWindow(&own);

  // The directory holds every window of every program, with its title.
  std::vector<BusWindow> windows;
  ASSERT_TRUE(Bus().EnumWindows(windows));
  std::map<WindowHandle, std::string> titles;
  for (const BusWindow& window : windows) titles[window.handle] = window.title;
  // Two windows of the client, one each of the tool and the other program, and our own.
  EXPECT_EQ(titles.size(), 5u);
  EXPECT_EQ(titles[clientWindows[0]], "KELMORAD 2012 - W\xF6rterbuch");
  EXPECT_EQ(titles[toolWindows[0]], "KELMORAD Schnellsuche");
  EXPECT_EQ(titles[ownHandle], "Kelmorad 2012 - Einstellungen");

  // Case-sensitive "Kelmorad" would miss the products' upper-case titles.
  EXPECT_EQ(Bus().PostToWindows("Kelmorad", TitleMatch::CaseInsensitive, WM_LANGUAGE_CHANGED, 0, 0, ownHandle), 2);

  // Of the five titles, three contain the word in any case, and our own was left out, which gives
  // the count of 2. The markers show that exactly these two windows got the message: an empty list
  // means that the marker was the first thing to arrive there.
  EXPECT_EQ(ReceivedBefore(*client, clientWindows[0], 0, 1), std::vector<std::uint32_t>{WM_LANGUAGE_CHANGED});
  EXPECT_EQ(ReceivedBefore(*client, clientWindows[1], 1, 2), std::vector<std::uint32_t>{});
  EXPECT_EQ(ReceivedBefore(*tool, toolWindows[0], 0, 3), std::vector<std::uint32_t>{WM_LANGUAGE_CHANGED});
  EXPECT_EQ(ReceivedBefore(*other, otherWindows[0], 0, 4), std::vector<std::uint32_t>{});
  QCoreApplication::processEvents();
  EXPECT_TRUE(own.m_messages.empty());  // the sender's own window was left out

  // A title changed later is matched by its new text.
  client->write("title 1 KELMORAD Notizen\n");
  // The new title must be in place before the next post. Without waiting for the peer's
  // confirmation the post could still meet the old title.
  ASSERT_FALSE(WaitLine(*client, "titled").empty());
  // Only our own title has this exact spelling, and ownHandle leaves it out, so no window remains.
  EXPECT_EQ(Bus().PostToWindows("Kelmorad", TitleMatch::CaseSensitive, WM_LANGUAGE_CHANGED, 0, 0, ownHandle), 0);
  EXPECT_EQ(Bus().PostToWindows("KELMORAD Notizen", TitleMatch::CaseSensitive, WM_LANGUAGE_CHANGED, 5, 0), 1);
  EXPECT_EQ(ReceivedBefore(*client, clientWindows[1], 1, 6), std::vector<std::uint32_t>{WM_LANGUAGE_CHANGED});
}

TEST_F(BusTest, MessageNotOnTheListIsRefusedByTheReceiver) {
  QProcess* peer;
  const auto handles = StartWindows({"KELMORAD 2012"}, &peer);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_FALSE(Bus().PostMessage(handles[0], 0x0400, 0, 0));  // not even sent
  // An empty part matches the open window's title, so the count of 0 can only come from the
  // message number.
  EXPECT_EQ(Bus().PostToWindows("", TitleMatch::CaseSensitive, 0x1600, 0, 0), 0);

  // A peer that skips the sender's check is refused by the receiver.
  const std::string socket = (BusFolder() / (std::to_string(WindowProcess(handles[0])) + ".sock")).string();
  QProcess& raw = StartPeer({"rawsend", QString::fromStdString(socket), QString::number(handles[0]), "0x0400"});
  EXPECT_EQ(WaitLine(raw, "reply"), "reply " + std::to_string(static_cast<int>(bus::PostStatus::NotListed)));
  // The next handle belongs to the same process but to no window of it. The request therefore
  // reaches the right program, which has to answer that it doesn't know the window.
  QProcess& unknown =
      StartPeer({"rawsend", QString::fromStdString(socket), QString::number(handles[0] + 1), "0x1800"});
  EXPECT_EQ(WaitLine(unknown, "reply"), "reply " + std::to_string(static_cast<int>(bus::PostStatus::NoWindow)));
  // Neither of the two raw requests got as far as the window; the marker is the first message it
  // sees.
  EXPECT_EQ(ReceivedBefore(*peer, handles[0], 0, 1), std::vector<std::uint32_t>{});
}

TEST_F(BusTest, StaleSocketOfADeadProgramIsRemoved) {
  QProcess* peer;
  const auto handles = StartWindows({"KELMORAD 2012"}, &peer);
  ASSERT_EQ(handles.size(), 1u);
  const fs::path socket = BusFolder() / (std::to_string(WindowProcess(handles[0])) + ".sock");
  ASSERT_TRUE(fs::exists(socket));
  peer->kill();  // SIGKILL: no chance to clean up
  ASSERT_TRUE(peer->waitForFinished(kWait));
  // The file outlasts its process. Without this check the test could pass with nothing there to
  // remove.
  ASSERT_TRUE(fs::is_socket(fs::symlink_status(socket)));

  // A half-started program's socket (it died between bind and rename).
  const fs::path starting = BusFolder() / (std::to_string(WindowProcess(handles[0])) + ".sock.new");
  {
    // Binding creates the socket file, and closing the descriptor doesn't delete it. As nobody
    // ever listens on it, it is as dead as the one above.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the field is copied into a zeroed address, so the path always ends with a
    // zero.
    std::strncpy(address.sun_path, starting.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }

  std::vector<BusWindow> windows;
  // Reading the directory is what clears away both files. The dead program must not make the call
  // fail; it merely adds no windows.
  ASSERT_TRUE(Bus().EnumWindows(windows));
  EXPECT_TRUE(windows.empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(socket)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(starting)));
  EXPECT_FALSE(Bus().PostMessage(handles[0], WM_LANGUAGE_CHANGED, 0, 0));
}

TEST_F(BusTest, QuitRequestByTitleEndsTheTargetProgram) {
  QProcess *setup, *keeper, *other;
  const auto setupWindows = StartWindows({"Kelmorad 2012 Setup"}, &setup);
  const auto keeperWindows = StartWindows({"--handle-quit", "Kelmorad 2012 Konsole"}, &keeper);
  const auto otherWindows = StartWindows({"KELMORAD 2012"}, &other);  // case-sensitive: not asked
  ASSERT_EQ(setupWindows.size(), 1u);

  // Matching is case-sensitive here: the setup and the console window contain "Kelmorad 2012", the
  // upper-case title doesn't.
  EXPECT_EQ(Bus().PostQuitToWindows("Kelmorad 2012"), 2);

  // No handler: the window closes and the program ends by itself.
  EXPECT_EQ(WaitLine(*setup, "closed"), "closed 0");
  ASSERT_TRUE(setup->waitForFinished(kWait));
  EXPECT_EQ(setup->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(setup->exitCode(), 0);
  // A window that handles the request decides for itself.
  EXPECT_EQ(ReceivedBefore(*keeper, keeperWindows[0], 0, 1), std::vector<std::uint32_t>{WM_QUIT_REQUEST});
  EXPECT_EQ(keeper->state(), QProcess::Running);
  EXPECT_EQ(ReceivedBefore(*other, otherWindows[0], 0, 2), std::vector<std::uint32_t>{});
}

TEST_F(BusTest, SecondConsoleShowsTheFirstOnlyWhenTheRecordIsCurrent) {
  QProcess* console;
  const auto handles = StartWindows({"KELMORAD 2012 - Administration"}, &console);
  ASSERT_EQ(handles.size(), 1u);
  // Title and handle must both fit the same window. A right title with another handle, a right
  // handle with only part of the title, and a zero handle are each refused.
  EXPECT_FALSE(Bus().PostShowConsole("KELMORAD 2012 - Administration", handles[0] + 1));  // stale record
  EXPECT_FALSE(Bus().PostShowConsole("KELMORAD 2012", handles[0]));                      // title differs
  EXPECT_FALSE(Bus().PostShowConsole("KELMORAD 2012 - Administration", 0));
  EXPECT_TRUE(Bus().PostShowConsole("KELMORAD 2012 - Administration", handles[0]));
  // The line reads as window 0, the message, then wParam and lParam, both 0.
  EXPECT_EQ(WaitLine(*console, "got"), "got 0 " + std::to_string(WM_SHOW_CONSOLE) + " 0 0");
}

// ---- Programs of another user ----

class OtherUserBusTest : public BusTest {
 protected:
  // The skips come before the base class has made anything, so a skipped test leaves no folder
  // behind and starts no peer.
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user with setpriv";
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is not installed";
    BusTest::SetUp();
  }
  // User, group and extra groups are all changed. A peer that kept root's groups could still get
  // access through them and would not be a true stranger.
  static QStringList AsNobody() {
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
};

TEST_F(OtherUserBusTest, MessageFromAnotherUserIsRefused) {
  QProcess* peer;
  const auto handles = StartWindows({"KELMORAD 2012"}, &peer);
  ASSERT_EQ(handles.size(), 1u);
  // Open the way to the socket, so only the receiver's own check stands.
  const fs::path socket = BusFolder() / (std::to_string(WindowProcess(handles[0])) + ".sock");
  // Mode 0711 lets another user pass through a folder whose entries are known by name. The socket
  // itself needs write permission, since connecting to it counts as writing.
  ASSERT_EQ(::chmod(m_runtime.c_str(), 0711), 0);
  ASSERT_EQ(::chmod(BusFolder().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(socket.c_str(), 0666), 0);

  QProcess& raw = StartPeer({"rawsend", QString::fromStdString(socket.string()), QString::number(handles[0]),
                             QString::number(WM_QUIT_REQUEST)},
                            AsNobody());
  // Proves that the file permissions no longer stand in the way, so the missing answer below is
  // the receiver's own decision.
  EXPECT_EQ(WaitLine(raw, "connected"), "connected");
  EXPECT_EQ(WaitLine(raw, "reply"), "reply none");  // closed without an answer
  EXPECT_EQ(ReceivedBefore(*peer, handles[0], 0, 1), std::vector<std::uint32_t>{});
  EXPECT_EQ(peer->state(), QProcess::Running);
}

TEST_F(OtherUserBusTest, ListenerOfAnotherUserIsNeverTold) {
  // Another user's program listens in our folder under a socket made to look
  // like ours: the sender's check of its peer keeps everything from it.
  ASSERT_EQ(::chmod(m_runtime.c_str(), 0711), 0);
  // No bus exists yet in this test, so the folder is made by hand. It is opened to everybody
  // because the other user's listener must create its socket inside it.
  fs::create_directory(BusFolder());
  ASSERT_EQ(::chmod(BusFolder().c_str(), 0777), 0);
  QProcess& listener = StartPeer({"rawlisten", QString::fromStdString(BusFolder().string())}, AsNobody());
  const std::string listening = WaitLine(listener, "listening");
  ASSERT_FALSE(listening.empty());
  // Skips "listening " to get at the process id; for "listening 123" that is 123. The socket's
  // name is built from it.
  const std::uint32_t pid = static_cast<std::uint32_t>(std::stoul(listening.substr(10)));
  const fs::path socket = BusFolder() / (std::to_string(pid) + ".sock");
  // The file now belongs to root, as one of our own would. Its owner therefore proves nothing, and
  // the sender has to ask who is at the other end of the connection.
  ASSERT_EQ(::chown(socket.c_str(), 0, 0), 0);

  std::vector<BusWindow> windows;
  ASSERT_TRUE(Bus().EnumWindows(windows));  // also makes the folder private again
  EXPECT_TRUE(windows.empty());
  // The listener was connected to but got not a single byte. WaitLine uses up this line, so the
  // same text after the post below must come from a second connection.
  EXPECT_EQ(WaitLine(listener, "received"), "received 0");
  // Builds a handle the way the bus does, with the process id in the upper bits and the window's
  // serial number 1 in the lower ones, because the listener never supplied one.
  EXPECT_FALSE(Bus().PostMessage((pid << kWindowSerialBits) | 1, WM_LANGUAGE_CHANGED, 0, 0));
  EXPECT_EQ(WaitLine(listener, "received"), "received 0");
  EXPECT_TRUE(fs::exists(fs::symlink_status(socket)));  // alive, so not removed as stale
  EXPECT_EQ(fs::status(BusFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
}  // namespace platform
