/*
 * Keeps a directory of this process's windows and exchanges small requests with the same user's
 * other processes over local sockets. AttachWindow fills m_windows and starts a listener thread,
 * which answers list requests from stored titles and passes posts to Accept. Accept only queues;
 * Deliver then runs on the thread of m_context and sends the event to the widget. Outgoing calls
 * collect windows with EnumWindows and reach each peer through Ask, one connection per request.
 * m_mutex is not recursive, so it is released before anything that may call back into the bus.
 */
#include "platform/ui/MessageBus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>

#include "platform/instance/SingleInstance.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/WindowMessage.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Checked by the sender before it contacts anyone and again by Accept in the receiving process, so
// a new message has to be known at both ends.
constexpr std::uint32_t kBusMessages[] = {WM_LANGUAGE_CHANGED, WM_SHOW_CONSOLE, WM_QUIT_REQUEST};

std::uint32_t OwnPid() { return static_cast<std::uint32_t>(::getpid()); }

// The peer of a connected socket, when it runs as our own user.
bool PeerIsOwnUser(int fd, pid_t* pid = nullptr) {
  // The pid is filled in before the user is compared, so a caller may use it only when the result
  // is true.
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) return false;
  if (pid != nullptr) *pid = cred.pid;
  // Strictly the same user: the bus is per user, and root has its own.
  return cred.uid == ::geteuid();
}

// Waits until `fd` can be read; false on time-out or error.
bool WaitReadable(int fd, Clock::time_point deadline) {
  // A negative time would make poll wait without end, hence the test first. A poll that runs out
  // still returns true: Receive then finds nothing to read, calls again, and the spent deadline
  // gives false.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(left)) >= 0 || errno == EINTR;
}

// Reads from `fd` until the peer closes (`whole`: true) or `size` bytes are
// there, until `deadline`; never more than `size` bytes.
bool Receive(int fd, std::size_t size, bool whole, Clock::time_point deadline, std::string& out) {
  // With `whole` false, `size` is the exact length wanted and an early close is a failure; with
  // `whole` true, it is only the upper limit and the close marks the end. One byte too many fails
  // in both modes. MSG_DONTWAIT leaves all waiting to WaitReadable, which knows the deadline.
  out.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      if (out.size() + static_cast<std::size_t>(got) > size) return false;
      out.append(buffer, static_cast<std::size_t>(got));
      if (!whole && out.size() == size) return true;
      continue;
    }
    if (got == 0) return whole;
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitReadable(fd, deadline)) return false;
  }
}

// "<digits><suffix>" -> the number; 0 for any other name.
std::uint32_t PidOfName(const std::string& name, std::string_view suffix) {
  // At most ten digits are let through, so the sum below stays under 10^10 and cannot overflow 64
  // bits. "123.sock" with ".sock" gives 123; "123.sock.new" with the same suffix gives 0.
  if (name.size() <= suffix.size() || name.size() > suffix.size() + 10 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return 0;
  }
  std::uint64_t pid = 0;
  for (std::size_t i = 0; i + suffix.size() < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + static_cast<std::uint64_t>(name[i] - '0');
  }
  // A handle holds the pid above kWindowSerialBits serial bits in 32 bits, so a pid that does not
  // fit there could never own a window.
  return pid > 0 && pid < (1ull << (32 - kWindowSerialBits)) ? static_cast<std::uint32_t>(pid) : 0;
}

std::string TitleOf(const QWidget* window) {
  // Converted before it is cut: Windows-1252 has one byte per character, so the cut cannot split
  // one as it could in UTF-8.
  std::string title = Utf8To1252(window->windowTitle().toStdString());
  if (title.size() > kMaxTitleBytes) title.resize(kMaxTitleBytes);
  return title;
}

}  // namespace

bool IsBusMessage(std::uint32_t message) {
  return std::find(std::begin(kBusMessages), std::end(kBusMessages), message) != std::end(kBusMessages);
}

bool TitleContains(std::string_view title, std::string_view part, TitleMatch match) {
  if (match == TitleMatch::CaseSensitive) return title.find(part) != std::string_view::npos;
  return MakeUpper1252(title).find(MakeUpper1252(part)) != std::string::npos;
}

CMessageBus& CMessageBus::Instance() {
  static CMessageBus bus;
  return bus;
}

CMessageBus::CMessageBus() = default;

// Destroying a std::thread that is still joinable terminates the process, so the listener has to
// be joined here.
CMessageBus::~CMessageBus() { Shutdown(); }

// ---- Folder and listening ----

std::filesystem::path CMessageBus::Folder() {
  const std::filesystem::path runtime = RuntimeFolder();
  if (runtime.empty()) {
    SetError("no runtime folder");
    return {};
  }
  const std::filesystem::path folder = runtime / "bus";
  // Something of that name may exist already, from an earlier run or another program of the user;
  // the checks below decide whether it will do.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    SetError("cannot make " + folder.string() + ": " + std::strerror(errno));
    return {};
  }
  // lstat does not follow links, so a symbolic link named "bus" is turned down even when it points
  // to a proper folder.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    SetError(folder.string() + " is not a folder of this user");
    return {};
  }
  // Looks at the bits of group and others: 0755 & 077 is 055, so the folder is tightened to 0700;
  // a folder that has 0700 already skips the chmod.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    SetError(folder.string() + " is open to other users");
    return {};
  }
  return folder;
}

// Called for each newly attached window, and does nothing while a socket is open. The members are
// set only after every step has worked, so after a failure the next new window tries again.
bool CMessageBus::StartListening() {
  if (m_listen.Valid()) return true;
  const std::filesystem::path folder = Folder();
  if (folder.empty()) return false;
  const std::string pid = std::to_string(OwnPid());
  const std::filesystem::path socket = folder / (pid + ".sock");
  // Bound under a temporary name and renamed once it listens, so a peer never
  // finds a socket that refuses connections while it starts (and removes it
  // as stale). Any file with our pid in its name is a dead program's.
  const std::filesystem::path fresh = folder / (pid + ".sock.new");
  ::unlink(fresh.c_str());
  CLocalAddress address;
  std::string addressError;
  if (!address.Set(fresh, addressError)) {
    SetError(addressError);
    return false;
  }
  // Non-blocking because ListenLoop accepts until accept4 fails; on a blocking socket it would
  // hang there, where m_wake cannot reach it.
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.Valid() || ::bind(fd.Get(), address.Get(), address.Size()) != 0) {
    SetError("cannot bind " + fresh.string() + ": " + std::strerror(errno));
    return false;
  }
  struct stat st {};
  // The order counts: the mode is narrowed before anyone can connect, and the name that peers look
  // for appears only after listen. The inode is read last, for Shutdown to recognise the socket
  // by.
  if (::chmod(fresh.c_str(), 0600) != 0 || ::listen(fd.Get(), SOMAXCONN) != 0 ||
      ::rename(fresh.c_str(), socket.c_str()) != 0 || ::lstat(socket.c_str(), &st) != 0) {
    SetError("cannot listen on " + socket.string() + ": " + std::strerror(errno));
    ::unlink(fresh.c_str());
    return false;
  }
  UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake.Valid()) {
    SetError(std::string("eventfd: ") + std::strerror(errno));
    ::unlink(socket.c_str());
    return false;
  }
  // Everything the listener reads without a lock is in place before its thread starts. m_stop
  // needs the reset because an earlier Shutdown leaves it true.
  m_listen = std::move(fd);
  m_wake = std::move(wake);
  m_socket = socket;
  m_socketInode = st.st_ino;
  m_stop = false;
  m_listener = std::thread(&CMessageBus::ListenLoop, this);
  // No deliveries once the application is gone (the process-wide bus outlives it).
  if (QCoreApplication* app = QCoreApplication::instance(); app != nullptr && m_context && !m_watchingApp) {
    QObject::connect(app, &QObject::destroyed, m_context.get(), [this] {
      Shutdown();
      m_watchingApp = false;
    });
    // Keeps a restart after Shutdown from connecting a second time. The handler clears it, so a
    // later application object is watched as well.
    m_watchingApp = true;
  }
  return true;
}

// Can be called repeatedly, but not from the listener thread, which cannot join itself. The flag
// stops a listener that is busy with clients; the write to m_wake ends one that sleeps in poll.
void CMessageBus::Shutdown() {
  if (m_listener.joinable()) {
    m_stop = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake.Get(), &one, sizeof one);
    m_listener.join();
  }
  if (m_listen.Valid()) {
    // Only our own socket: a program that got our pid later may have its own there.
    struct stat st {};
    if (::lstat(m_socket.c_str(), &st) == 0 && st.st_ino == m_socketInode) ::unlink(m_socket.c_str());
  }
  // Closed only after the join, because ListenLoop uses both descriptors until it returns. An
  // invalid m_listen is also what lets StartListening run again.
  m_listen.Reset();
  m_wake.Reset();
}

void CMessageBus::ListenLoop() {
  while (!m_stop) {
    pollfd fds[2] = {{m_listen.Get(), POLLIN, 0}, {m_wake.Get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the listening socket, so a shutdown goes ahead of clients still waiting.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    // Takes every waiting client before it polls again. m_stop is read after each one, so a
    // shutdown does not have to wait for the rest of the queue.
    for (;;) {
      const int client = ::accept4(m_listen.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0) break;
      ServeConnection(client);
      if (m_stop) return;
    }
  }
}

// Handles one request per connection, on the listener thread, so clients are served one after
// another. The peer's user is checked before a byte is read, and one deadline covers both the
// request and the reply, which keeps a slow client from holding up the others for long.
void CMessageBus::ServeConnection(int client) {
  UniqueFd fd(client);
  if (!PeerIsOwnUser(fd.Get())) {
    ++m_refused;
    return;
  }
  const Clock::time_point deadline = Clock::now() + kPeerTimeout;
  std::string bytes;
  bus::Request request;
  if (!Receive(fd.Get(), bus::kRequestSize, false, deadline, bytes) || !bus::DecodeRequest(bytes, request)) {
    ++m_refused;
    return;
  }
  if (request.kind == bus::RequestKind::List) {
    // Answered from the titles stored in m_windows, because widgets may be asked for theirs only
    // on the GUI thread.
    SendAll(fd.Get(), bus::EncodeListReply(OwnWindows()), deadline);
    return;
  }
  const bus::PostStatus status = Accept(request);
  // Posts that Accept turns down count as refused too, for instance one to a window that has just
  // closed. Posts from this process go straight to Accept and are not counted.
  if (status != bus::PostStatus::Queued) ++m_refused;
  SendAll(fd.Get(), bus::EncodePostReply(status), deadline);
}

// ---- Delivery to this program's windows ----

bus::PostStatus CMessageBus::Accept(const bus::Request& request) {
  // Runs on the listener thread or on the thread of a local PostMessage caller, so it looks up the
  // window but does not touch the widget.
  if (request.kind != bus::RequestKind::Post) return bus::PostStatus::BadRequest;
  if (!IsBusMessage(request.message)) return bus::PostStatus::NotListed;
  if (WindowProcess(request.handle) != OwnPid()) return bus::PostStatus::NoWindow;
  std::lock_guard lock(m_mutex);
  const auto it = m_windows.find(request.handle);
  if (it == m_windows.end() || !m_context) return bus::PostStatus::NoWindow;
  const WindowHandle handle = request.handle;
  const std::uint32_t message = request.message;
  const std::uint64_t wParam = request.wParam;
  const std::uint64_t lParam = request.lParam;
  // The values are captured by copy, since the request is gone when the call runs. It has to be
  // queued: a direct call would run Deliver while m_mutex is held here. Queued therefore means
  // taken into the event queue, not yet handled.
  QMetaObject::invokeMethod(
      m_context.get(), [this, handle, message, wParam, lParam] { Deliver(handle, message, wParam, lParam); },
      Qt::QueuedConnection);
  return bus::PostStatus::Queued;
}

void CMessageBus::Deliver(WindowHandle handle, std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) {
  // The window is looked up anew, as it may have been detached or destroyed since Accept queued
  // the call. The lock ends with the inner block because the receiver may call the bus again, for
  // example by changing its title.
  QPointer<QWidget> window;
  {
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(handle);
    if (it == m_windows.end()) return;
    window = it->second.window;
  }
  if (window.isNull()) return;
  CWindowMessageEvent event(message, static_cast<std::uintptr_t>(wParam), static_cast<std::intptr_t>(lParam));
  event.ignore();  // a receiver that handles the message accepts it
  QCoreApplication::sendEvent(window.data(), &event);
  // The receiver may have deleted the window while it handled the event, so the pointer is tested
  // once more. The application quits whether or not the window agrees to close.
  if (message == WM_QUIT_REQUEST && !event.isAccepted()) {
    if (!window.isNull()) window->close();
    QCoreApplication::quit();
  }
}

// ---- This program's windows ----

WindowHandle CMessageBus::AttachWindow(QWidget* window) {
  if (window == nullptr) return 0;
  WindowHandle handle = 0;
  {
    std::lock_guard lock(m_mutex);
    // A window keeps its first handle; attaching it twice neither makes a second entry nor
    // connects its signals again.
    for (const auto& [existing, entry] : m_windows) {
      if (entry.window == window) return existing;
    }
    // Serials run from 1 to the maximum and start over; with a maximum of 4 they would go 1, 2, 3,
    // 4, 1, as 4 % 4 + 1 is 1. Going round delays the reuse of a freed handle, and those still in
    // use are stepped over. The loop tries each serial once, so it ends even when all are taken.
    for (std::uint32_t tries = 0; tries < kMaxWindowsPerProgram && handle == 0; ++tries) {
      const std::uint32_t serial = m_nextSerial;
      m_nextSerial = serial % kMaxWindowsPerProgram + 1;
      const WindowHandle candidate = (OwnPid() << kWindowSerialBits) | serial;
      if (m_windows.count(candidate) == 0) handle = candidate;
    }
    if (handle == 0) return 0;
    // Created on the thread of the first attach, which must be the GUI thread, because queued
    // deliveries run on the thread this object belongs to.
    if (!m_context) m_context = std::make_unique<QObject>();
    Entry& entry = m_windows[handle];
    entry.window = window;
    entry.title = TitleOf(window);
  }
  QObject::connect(window, &QWidget::windowTitleChanged, m_context.get(),
                   [this, handle, window] { SetTitle(handle, window); });
  // Erases by handle, because the QPointer in the entry is already null when destroyed is emitted
  // and could not be compared.
  QObject::connect(window, &QObject::destroyed, m_context.get(), [this, handle] {
    std::lock_guard lock(m_mutex);
    m_windows.erase(handle);
  });
  // Called without the lock, since a failure goes through SetError, which takes m_mutex itself.
  // The result is not needed: the handle works inside this process without a socket.
  StartListening();
  return handle;
}

void CMessageBus::DetachWindow(QWidget* window) {
  if (window == nullptr) return;
  std::lock_guard lock(m_mutex);
  for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
    if (it->second.window == window) {
      m_windows.erase(it);
      // Without this, the old connections would go on with the old handle. Once the serials have
      // gone round, that handle may belong to another window, whose entry would then be renamed or
      // erased.
      if (m_context) QObject::disconnect(window, nullptr, m_context.get(), nullptr);
      return;
    }
  }
}

void CMessageBus::SetTitle(WindowHandle handle, const QWidget* window) {
  std::string title = TitleOf(window);
  std::lock_guard lock(m_mutex);
  // Uses find rather than the index operator, so a title change that comes after the entry is gone
  // does not create it again.
  const auto it = m_windows.find(handle);
  if (it != m_windows.end()) it->second.title = std::move(title);
}

WindowHandle CMessageBus::HandleOf(const QWidget* window) const {
  if (window == nullptr) return 0;
  std::lock_guard lock(m_mutex);
  for (const auto& [handle, entry] : m_windows) {
    if (entry.window == window) return handle;
  }
  return 0;
}

QWidget* CMessageBus::WindowOf(WindowHandle handle) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_windows.find(handle);
  return it == m_windows.end() ? nullptr : it->second.window.data();
}

// The map is ordered by handle, so windows come out in ascending handle order.
std::vector<BusWindow> CMessageBus::OwnWindows() const {
  std::vector<BusWindow> windows;
  std::lock_guard lock(m_mutex);
  for (const auto& [handle, entry] : m_windows) {
    if (!entry.window.isNull()) windows.push_back({handle, entry.title});
  }
  return windows;
}

// ---- Every program of this user ----

bool CMessageBus::Ask(const std::filesystem::path& socket, std::uint32_t pid, const bus::Request& request,
                      std::size_t maxReply, std::string& reply) {
  // Any failure gives false, and the callers then treat the program as absent.
  reply.clear();
  struct stat st {};
  // Not a socket of ours: neither used nor removed.
  if (::lstat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) return false;
  CLocalAddress address;
  std::string addressError;
  if (!address.Set(socket, addressError)) return false;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.Valid()) return false;
  int rc;
  do {
    rc = ::connect(fd.Get(), address.Get(), address.Size());
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    if (errno == ECONNREFUSED) {
      // Nobody listens: the program died. Remove the socket unless it was
      // replaced meanwhile.
      struct stat now {};
      if (::lstat(socket.c_str(), &now) == 0 && now.st_ino == st.st_ino) ::unlink(socket.c_str());
    }
    return false;  // EAGAIN: its queue is full; it is left alone this time
  }
  pid_t peer = 0;
  // The process at the other end must be the one the socket is named after; otherwise a handle's
  // pid would not tell who receives the message.
  if (!PeerIsOwnUser(fd.Get(), &peer) || static_cast<std::uint32_t>(peer) != pid) return false;
  // Sending and receiving share this one deadline. The connect before it does not wait, as the
  // socket is non-blocking. The reply has no length known beforehand, so Receive reads until the
  // peer closes, up to maxReply bytes.
  const Clock::time_point deadline = Clock::now() + kPeerTimeout;
  return SendAll(fd.Get(), bus::EncodeRequest(request), deadline) && Receive(fd.Get(), maxReply, true, deadline, reply);
}

bool CMessageBus::EnumWindows(std::vector<BusWindow>& windows) {
  // Our own windows come first and need no socket, so they are listed even when the folder fails.
  windows = OwnWindows();
  const std::filesystem::path folder = Folder();
  if (folder.empty()) return false;
  std::vector<std::uint32_t> pids;
  std::error_code ec;
  // Bounds the scan at 4 * 256 = 1024 folder entries, whatever their names, while at most 256 pids
  // are kept to be asked.
  std::size_t seen = 0;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end && seen < 4 * kMaxPrograms;
       it.increment(ec), ++seen) {
    const std::string name = it->path().filename().string();
    if (const std::uint32_t pid = PidOfName(name, ".sock"); pid != 0) {
      if (pid != OwnPid() && pids.size() < kMaxPrograms) pids.push_back(pid);
    } else if (const std::uint32_t starter = PidOfName(name, ".sock.new"); starter != 0) {
      // Left by a program that died while it started listening.
      if (::kill(static_cast<pid_t>(starter), 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
    }
  }
  // A folder is read in no fixed order; sorting makes the list, and so the first match of
  // FindWindow, repeatable.
  std::sort(pids.begin(), pids.end());
  bus::Request request;
  request.kind = bus::RequestKind::List;
  for (const std::uint32_t pid : pids) {
    std::string reply;
    std::vector<BusWindow> found;
    if (!Ask(folder / (std::to_string(pid) + ".sock"), pid, request, bus::kMaxListReplySize, reply) ||
        !bus::DecodeListReply(reply, found)) {
      continue;
    }
    for (BusWindow& window : found) {
      // A program lists only its own windows.
      if (WindowProcess(window.handle) == pid) windows.push_back(std::move(window));
    }
  }
  return true;
}

bool CMessageBus::PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
  if (!IsBusMessage(message)) return false;
  const std::uint32_t pid = WindowProcess(window);
  if (pid == 0) return false;
  bus::Request request;
  request.kind = bus::RequestKind::Post;
  request.handle = window;
  request.message = message;
  request.wParam = wParam;
  // A negative value survives the trip: -1 travels as 64 one bits, and the cast in Deliver makes
  // it -1 again.
  request.lParam = static_cast<std::uint64_t>(lParam);
  // Our own windows are reached without a socket, so this works even when the bus folder is
  // unusable.
  if (pid == OwnPid()) return Accept(request) == bus::PostStatus::Queued;
  const std::filesystem::path folder = Folder();
  if (folder.empty()) return false;
  std::string reply;
  bus::PostStatus status;
  return Ask(folder / (std::to_string(pid) + ".sock"), pid, request, bus::kPostReplySize, reply) &&
         bus::DecodePostReply(reply, status) && status == bus::PostStatus::Queued;
}

int CMessageBus::PostToWindows(std::string_view titlePart, TitleMatch match, std::uint32_t message,
                               std::uintptr_t wParam, std::intptr_t lParam, WindowHandle except) {
  // Tested here as well, so an unlisted message does not cost a round of questions to every
  // program.
  if (!IsBusMessage(message)) return 0;
  std::vector<BusWindow> windows;
  EnumWindows(windows);
  int posted = 0;
  for (const BusWindow& window : windows) {
    // The default `except` of 0 leaves nothing out, since 0 is no window's handle. A window that
    // goes away after the listing just fails its post and is not counted.
    if (window.handle == except || !TitleContains(window.title, titlePart, match)) continue;
    if (PostMessage(window.handle, message, wParam, lParam)) ++posted;
  }
  return posted;
}

WindowHandle CMessageBus::FindWindow(std::string_view title) {
  std::vector<BusWindow> windows;
  EnumWindows(windows);
  for (const BusWindow& window : windows) {
    // Compares whole titles as TitleOf stored them, cut to kMaxTitleBytes, so a longer `title`
    // finds no window.
    if (window.title == title) return window.handle;
  }
  return 0;
}

bool CMessageBus::PostShowConsole(std::string_view title, WindowHandle stored) {
  // Zero is also FindWindow's answer for no window, so it cannot serve as a record; returning here
  // saves the search.
  if (stored == 0) return false;
  const WindowHandle found = FindWindow(title);
  return found != 0 && found == stored && PostMessage(found, WM_SHOW_CONSOLE, 0, 0);
}

int CMessageBus::PostQuitToWindows(std::string_view titlePart, WindowHandle except) {
  return PostToWindows(titlePart, TitleMatch::CaseSensitive, WM_QUIT_REQUEST, 0, 0, except);
}

// ---- Errors ----

void CMessageBus::SetError(std::string error) {
  // Takes m_mutex, so no caller may hold it. A later success does not clear the text.
  std::lock_guard lock(m_mutex);
  m_error = std::move(error);
}

std::string CMessageBus::LastError() const {
  std::lock_guard lock(m_mutex);
  return m_error;
}

}  // namespace platform
