#pragma once
// The per-user message bus: window messages between the system's programs
// (the language change 0x1800, the console's show request 0x1700, quit
// requests to programs by window title).
//
// Every program that attaches a top-level window listens on one local socket,
// "<pid>.sock" in the bus folder, RuntimeFolder()/"bus" (see
// platform/instance/SingleInstance.h; KELMORAD_RUNTIME_DIR moves it for
// tests). The folder is made with mode 0700 and used only when it is a real
// folder of this user. Both ends check the other's user with SO_PEERCRED:
// a program talks only to programs of its own user, and a socket of another
// user, or one whose listener is not the process its name says, is skipped.
// A socket whose program died is removed by whoever finds it.
//
// A listener thread answers the sockets, so a peer's answer never waits for
// its GUI thread; a delivered message reaches the target widget on the GUI
// thread as a platform::CWindowMessageEvent (WindowMessage.h), sent with the
// event ignored. A receiver that handles the message accepts the event. A quit
// request (WM_QUIT_REQUEST) that no receiver accepts closes the window and
// quits the application, as the quit message ends a program's message loop.
//
// Only the messages IsBusMessage() lists cross programs, with integer
// arguments only. Every wait for a peer is bounded (kPeerTimeout per peer), so
// a hung program delays a broadcast but never stops it.
//
// The dialog base attaches each of its windows with one call:
//   platform::CMessageBus::Instance().AttachWindow(this);
// the window's title is followed as it changes, and the window leaves the
// directory when it is destroyed.
#include <QPointer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/automation/LocalSocket.h"
#include "platform/ui/MessageBusFormat.h"

class QObject;
class QWidget;

namespace platform {

// The messages that may cross programs (0x1800 language changed, 0x1700 show
// the console, 0x0012 quit request). The one list.
bool IsBusMessage(std::uint32_t message);

enum class TitleMatch {
  CaseSensitive,    // byte for byte, as window titles are compared by default
  CaseInsensitive,  // both sides upper-cased with the Windows-1252 table
};

// Whether `title` contains `part` (an empty part is in every title).
bool TitleContains(std::string_view title, std::string_view part, TitleMatch match);

class CMessageBus {
 public:
  // How long one peer may take to accept, read and answer a request.
  static constexpr std::chrono::milliseconds kPeerTimeout{500};
  // At most this many sockets of the folder are looked at per operation.
  static constexpr std::size_t kMaxPrograms = 256;

  // The bus of this process (made on first use).
  static CMessageBus& Instance();

  CMessageBus();
  // Stops listening and removes this program's socket.
  ~CMessageBus();
  CMessageBus(const CMessageBus&) = delete;
  CMessageBus& operator=(const CMessageBus&) = delete;

  // ---- This program's windows (GUI thread; needs the QApplication) ----

  // Puts `window` (a top-level widget) into the directory under its current
  // title and starts listening when this is the first window. Its title is
  // followed as it changes; it leaves the directory when it is destroyed.
  // Returns its handle (the same handle when it is attached already), or 0
  // when every serial of this program is taken. A window is reachable from
  // this program even when no socket could be made; LastError() tells why
  // other programs cannot reach it.
  WindowHandle AttachWindow(QWidget* window);
  // Takes `window` out of the directory (nothing when it is not in it).
  void DetachWindow(QWidget* window);
  // The handle of an attached window, 0 for any other.
  WindowHandle HandleOf(const QWidget* window) const;
  // The attached window of this program with `handle`, or nullptr.
  QWidget* WindowOf(WindowHandle handle) const;

  // ---- Every program of this user (any thread) ----

  // The directory: every attached window of every program of this user, this
  // one included, with its current title. Stale sockets found on the way are
  // removed. False (with whatever was found) when the bus folder is not
  // usable; a program that does not answer is left out.
  bool EnumWindows(std::vector<BusWindow>& windows);

  // Posts `message` to `window`. True when the window's program took it into
  // the window's queue; false for a message not on the list, a window or
  // program that is gone, another user's program, or a peer that did not
  // answer in time.
  bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

  // Posts `message` to every window of the directory whose title contains
  // `titlePart` (as `match` says), except `except`. Returns how many took it.
  int PostToWindows(std::string_view titlePart, TitleMatch match, std::uint32_t message, std::uintptr_t wParam,
                    std::intptr_t lParam, WindowHandle except = 0);

  // The first window whose title is exactly `title`, or 0.
  WindowHandle FindWindow(std::string_view title);

  // A second console's start: when a window titled exactly `title` exists and
  // its handle is `stored` (the handle the running console recorded), posts
  // the show request WM_SHOW_CONSOLE to it and returns true; otherwise (no
  // such window, a stale record) false.
  bool PostShowConsole(std::string_view title, WindowHandle stored);

  // Asks every window whose title contains `titlePart` (case-sensitive) except
  // `except` to quit (WM_QUIT_REQUEST, as setups and uninstallers do before
  // they replace programs). Returns how many windows took the request.
  int PostQuitToWindows(std::string_view titlePart, WindowHandle except = 0);

  // ---- Housekeeping ----

  // The bus folder (made and checked; empty when it is not usable).
  std::filesystem::path Folder();
  // Why the last folder or socket operation failed ("" when none did).
  std::string LastError() const;
  // Connections this program refused (another user, a malformed request).
  int RefusedConnections() const { return m_refused.load(); }
  // Stops listening and removes the socket; windows stay attached and are
  // still reachable from this program. Attaching listens again.
  void Shutdown();

 private:
  struct Entry {
    QPointer<QWidget> window;
    std::string title;
  };

  bool StartListening();
  void ListenLoop();
  void ServeConnection(int fd);
  // Checks and queues a post for one of this program's windows.
  bus::PostStatus Accept(const bus::Request& request);
  void Deliver(WindowHandle handle, std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam);
  void SetTitle(WindowHandle handle, const QWidget* window);
  std::vector<BusWindow> OwnWindows() const;
  // One request to the program listening on `socket`; the reply's bytes.
  bool Ask(const std::filesystem::path& socket, std::uint32_t pid, const bus::Request& request,
           std::size_t maxReply, std::string& reply);
  void SetError(std::string error);

  mutable std::mutex m_mutex;  // guards m_windows, m_nextSerial, m_error
  std::map<WindowHandle, Entry> m_windows;
  std::uint32_t m_nextSerial = 1;
  std::string m_error;
  std::unique_ptr<QObject> m_context;  // lives on the GUI thread; delivery and title tracking

  UniqueFd m_listen;
  UniqueFd m_wake;  // eventfd that ends the listener thread
  std::filesystem::path m_socket;
  ino_t m_socketInode = 0;  // of m_socket, so only our own socket is removed
  std::thread m_listener;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_refused{0};
  bool m_watchingApp = false;
};

}  // namespace platform
