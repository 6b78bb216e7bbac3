/*
 * Runs the dictionary server as a child process and talks to it as a socket client, with a
 * scripted engine for tests that need no real one. A DictHostProcess fills its folder and writes
 * its configuration when constructed; Start launches the program, WaitListening probes the port,
 * and Stop or the destructor ends it. TestClient exchanges messages that end in a NUL byte and
 * keeps surplus bytes for the next Receive. FreePort picks the ports, and the request builders at
 * the end produce the XML texts to send. The environment variables set here are process-wide and
 * are inherited by the programs started later.
 */
#include "testing/ServerSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <linux/sockios.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include <QCoreApplication>

#include "engine/SortKeyBuilder.h"
#include "platform/fs/AtomicFile.h"
#include "foundation/HexCodec.h"
#include "platform/resources/Resources.h"
#include "platform/zip/ZipReader.h"
#include "foundation/serveradmin/AdminToken.h"
#include "foundation/serveradmin/WebOfficeSetup.h"
#include "tools/dictc/Compiler.h"

extern char** environ;

namespace server_test {

using Clock = std::chrono::steady_clock;

// The variables replace existing values and point below `folder`, so tests with different folders
// do not share a registry, drive root or runtime folder. The drives folder is only named here, not
// created.
void IsolateEnvironment(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "registry");
  std::filesystem::create_directories(folder / "run");
  ::setenv("KELMORAD_REGISTRY_DIR", (folder / "registry").c_str(), 1);
  ::setenv("KELMORAD_DRIVE_ROOT", (folder / "drives").c_str(), 1);
  ::setenv("KELMORAD_RUNTIME_DIR", (folder / "run").c_str(), 1);
}

void EnsureApp() {
  // A widget test program made its QApplication already.
  if (QCoreApplication::instance() != nullptr) return;
  // QCoreApplication keeps references to argc and argv for its whole life, so they are static like
  // the application itself.
  static int argc = 1;
  static char name[] = "server_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  (void)app;
}

// Runs the Qt event loop between checks, so that timers and socket signals of this thread can
// bring the condition about. The final check catches a condition that became true just as the time
// ran out.
bool WaitUntil(const std::function<bool()>& done, milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!done() && Clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// ------------------------------------------------------------------ FakeEngine

bool FakeEngine::Init(const std::string& setupDocument) {
  m_setup = setupDocument;
  // This marker in the setup document makes the engine fail on demand with two errors in a fixed
  // order, so a test can check how a list of errors is passed on.
  if (setupDocument.find("file=\"missing\"") != std::string::npos) {
    AddErrorText("first engine error", 0x201);
    AddErrorText("second engine error", 0x206);
    return false;
  }
  return true;
}

bool FakeEngine::Search(const std::string& request, std::string& reply, int merge) {
  m_requests.push_back(request);
  m_lastMerge = merge;
  // The reply names the engine's own id, which shows a test which engine was asked. SearchMW adds
  // an empty mw element, so the two kinds of search can be told apart.
  reply = "<xml><search><language>" + m_id + "</language></search></xml>";
  return true;
}

bool FakeEngine::SearchMW(const std::string& request, std::string& reply, int merge) {
  m_requests.push_back(request);
  m_lastMerge = merge;
  reply = "<xml><search><language>" + m_id + "</language><mw/></search></xml>";
  return true;
}

bool FakeEngine::GetUserWords(const std::string& request, std::string& reply) {
  m_requests.push_back(request);
  reply = "<xml><userwords></userwords></xml>";
  return true;
}

bool FakeEngine::ChangeUserWords(const std::string& request, std::string& reply) {
  m_requests.push_back(request);
  // The texts in a change request are hex-coded, so the marker is coded the same way; a plain
  // "FAIL" would not be found.
  if (request.find(HexEncode("FAIL")) != std::string::npos) {
    reply =
        "<xml><system type=\"userchanges\" error=\"Konnte \xC4nderungen nicht durchf\xFChren|Could not save "
        "changes\" errorno=\"-4\"></system></xml>";
    return false;
  }
  reply = "<xml><system type=\"userchanges\"></system></xml>";
  return true;
}

// ------------------------------------------------------------------ TestClient

TestClient::~TestClient() { Close(); }

// Retries while the connection is refused, which lets a test connect to a server that is still
// starting. At least one attempt is made even with a timeout of zero.
bool TestClient::Connect(int port, milliseconds timeout) {
  Close();
  const auto end = Clock::now() + timeout;
  do {
    // Each attempt gets a new socket, because the state of a socket after a failed connect is not
    // specified.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return false;
    // The receive buffer is set before connecting, because TCP settles its window scaling during
    // the handshake. A small buffer makes a server that sends to a slow reader stall sooner.
    if (m_smallBuffer) {
      const int size = 4096;
      ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    // Binding to a chosen source address makes the server see that address as the peer; port 0
    // leaves the port to the kernel. A bad address or failed bind ends the call, as retrying would
    // not help.
    if (!m_source.empty()) {
      sockaddr_in source{};
      source.sin_family = AF_INET;
      if (::inet_pton(AF_INET, m_source.c_str(), &source.sin_addr) != 1 ||
          ::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return false;
      }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
    ::close(m_fd);
    m_fd = -1;
    std::this_thread::sleep_for(milliseconds(50));
  } while (Clock::now() < end);
  return false;
}

namespace {

// The bytes waiting in the receive queue of the loopback connection from
// `remotePort` to `localPort` (IPv4, or IPv4 mapped into IPv6), as
// /proc/net/tcp and /proc/net/tcp6 list it; nothing when it is not listed.
std::optional<unsigned long> ReceiveQueueOf(int localPort, int remotePort) {
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues;
      if (!(fields >> slot >> local >> remote >> state >> queues)) continue;
      // Ports are written in hexadecimal after the last colon: "0100007F:4E20" is port 20000.
      const auto port = [](const std::string& address) {
        const std::size_t colon = address.rfind(':');
        return colon == std::string::npos ? -1 : std::stoi(address.substr(colon + 1), nullptr, 16);
      };
      // The table lists both ends of a loopback connection. Only the server's end has the server's
      // port as its local one, and its queue is the one wanted.
      if (port(local) != localPort || port(remote) != remotePort) continue;
      // The field holds the send queue, a colon and the receive queue, in hexadecimal:
      // "00000000:0000001A" means 26 bytes not yet read.
      const std::size_t colon = queues.find(':');
      if (colon == std::string::npos) continue;
      return std::stoul(queues.substr(colon + 1), nullptr, 16);
    }
  }
  return std::nullopt;
}

}  // namespace

bool TestClient::WaitTaken(int port, milliseconds timeout) const {
  // Tells when the server program has read everything sent, without needing an answer from it. The
  // client's own port picks its connection out of the others to the same server.
  if (m_fd < 0) return false;
  sockaddr_in own{};
  socklen_t length = sizeof own;
  if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&own), &length) != 0) return false;
  const int ownPort = ntohs(own.sin_port);
  const auto end = Clock::now() + timeout;
  for (;;) {
    int unsent = -1;
    // The send queue is checked first: once it is empty, all bytes have reached the server's side
    // and can only be waiting in its receive queue. In the other order, bytes could arrive after
    // that queue was seen empty. A connection that is not listed does not count as taken.
    if (::ioctl(m_fd, SIOCOUTQ, &unsent) == 0 && unsent == 0 && ReceiveQueueOf(port, ownPort) == 0ul) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

// Sends all bytes or fails within about 30 seconds, even if the server stops reading.
bool TestClient::SendRaw(std::string_view bytes) {
  if (m_fd < 0) return false;
  std::size_t done = 0;
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (done < bytes.size()) {
    pollfd p{m_fd, POLLOUT, 0};
    if (::poll(&p, 1, 100) < 0 || Clock::now() > end) return false;
    if (!(p.revents & POLLOUT)) continue;
    // send may take only part of the bytes, so the loop goes on from `done`. MSG_NOSIGNAL turns a
    // closed connection into an error return where SIGPIPE would end the test program.
    const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool TestClient::SendInPieces(std::string_view bytes, std::size_t piece) {
  // A piece size of 0 is refused because the loop below would never advance.
  if (m_fd < 0 || piece == 0) return false;
  // Without TCP_NODELAY the kernel could hold back small pieces and join them. Together with the
  // pause after each piece this makes the server likely to read the message in fragments, though
  // TCP does not promise it.
  const int on = 1;
  ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    if (!SendRaw(bytes.substr(at, piece))) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

bool TestClient::Send(const std::string& text) {
  std::string wire = text;
  // The NUL byte ends a message on the wire, and Receive splits at it.
  wire.push_back('\0');
  return SendRaw(wire);
}

std::optional<std::string> TestClient::Receive(milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    // The buffer is searched before the socket or the clock is looked at, since one read may bring
    // several messages. With "a", NUL, "b" in the buffer, "a" is returned and "b" waits for the
    // rest of its message.
    const std::size_t nul = m_buffer.find('\0');
    if (nul != std::string::npos) {
      std::string message = m_buffer.substr(0, nul);
      m_buffer.erase(0, nul + 1);
      return message;
    }
    if (m_fd < 0) return std::nullopt;
    // The remaining time is worked out anew on each turn, so interrupted or empty polls do not
    // extend the timeout.
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[65536];
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      ::close(m_fd);
      m_fd = -1;
      continue;  // whole messages read before the end still count
    }
    m_buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

// Messages that do not match are consumed. They are handed over in `skipped` when it is given and
// are lost otherwise. The timeout covers the whole search, since each Receive gets only what is
// left of it.
std::optional<std::string> TestClient::ReceiveContaining(const std::string& part, milliseconds timeout,
                                                         std::vector<std::string>* skipped) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    std::optional<std::string> message = Receive(left);
    if (!message) return std::nullopt;
    if (message->find(part) != std::string::npos) return message;
    if (skipped) skipped->push_back(*message);
  }
}

bool TestClient::WaitClosed(milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (m_fd >= 0) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[65536];
    // Data still arriving is read and dropped, because the end of the connection shows up only
    // after the bytes before it. A reset counts as closed too. With no socket open the method
    // returns true at once.
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  return true;
}

void TestClient::Close(bool reset) {
  if (m_fd < 0) return;
  if (reset) {
    // Lingering with a time of 0 makes close send a reset instead of the normal end of connection,
    // so the server sees an aborted client.
    linger value{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &value, sizeof value);
  }
  ::close(m_fd);
  m_fd = -1;
  m_buffer.clear();
}

int FreePort() {
  // Below the kernel's ephemeral range (32768 and up), so that no outgoing
  // connection of this machine takes the port before the server binds it.
  // A port handed out stays reserved for this program (an flock on its file
  // in a folder all test programs share) until the program ends, so that two
  // tests running at once never get the same one.
  static std::vector<int> reserved;
  static std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
  const std::string folder = "/tmp/kelmorad-test-ports";
  // mkdir applies the umask, so the mode is set again to let test programs of other users create
  // their files too. The sticky bit keeps users from deleting each other's files.
  if (::mkdir(folder.c_str(), 01777) == 0) ::chmod(folder.c_str(), 01777);
  constexpr int kFirst = 20000;
  constexpr int kLast = 32767;
  for (int attempt = 0; attempt < 5000; ++attempt) {
    // The range holds 32767 - 20000 + 1 = 12768 ports, so the remainder 0 gives 20000 and 12767
    // gives 32767.
    const int port = kFirst + static_cast<int>(random() % (kLast - kFirst + 1));
    const std::string file = folder + "/" + std::to_string(port);
    // An flock belongs to the open file, not to the process. Without O_CLOEXEC a started program
    // would inherit the descriptor and could keep the port reserved after this program has ended.
    const int lock = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (lock < 0) continue;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
      ::close(lock);
      continue;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // The lock only keeps other test programs away; binding shows whether some other program uses
    // the port. The socket is closed again so that the server can bind it.
    const bool free = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    if (free) {
      // The descriptor is kept open on purpose, since closing it would release the lock.
      reserved.push_back(lock);
      return port;
    }
    ::close(lock);
  }
  // After 5000 attempts without success the result is 0, which is no usable port.
  return 0;
}

bool CompileFixtureSet(const std::filesystem::path& folder) {
  dictc::CompileOptions options;
  // The fixture text is read from the source tree at run time, so that tree must be present where
  // the tests run.
  options.source = std::filesystem::path(KELMORAD_SOURCE_DIR) / "engine/tests/data/fixture-de-en.txt";
  options.languages = {"DE", "EN"};
  options.outFolder = folder;
  options.keySeed = 2012;
  return dictc::Compile(options).ok;
}

// Reads back the text written into the installer's slot. An empty result means an error as well as
// a blank slot.
std::string WebOfficeSetupSlotText(const std::filesystem::path& installer) {
  const auto carried = platform::FindResource("BinariesZipped", kWebOfficeSetupResource);
  if (!carried) return {};
  platform::ZipReader reader;
  std::string original;
  if (!reader.OpenMemory(*carried).empty() || !reader.ReadEntry(std::size_t{0}, original).empty()) return {};
  // The slot's mark is overwritten in the written installer, so its position is taken from the
  // original unpacked from the resources.
  const std::size_t at = original.find(kWebOfficeSetupSlot);
  std::string written;
  if (!platform::ReadWholeFile(installer, written)) return {};
  // Equal sizes are required because the offset only holds if the slot was filled in place, with
  // nothing moved.
  if (at == std::string::npos || written.size() != original.size()) return {};
  std::string text = written.substr(at, std::string_view(kWebOfficeSetupSlot).size());
  // The slot is padded with blanks: "abc   " becomes "abc". If it is all blanks, the search gives
  // npos, npos + 1 wraps to 0, and the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// ------------------------------------------------------------- DictHostProcess

DictHostProcess::DictHostProcess(const std::filesystem::path& folder, int port, bool withDictionaries)
    : m_folder(folder), m_port(port) {
  std::error_code ec;
  // The program is placed in the test's folder beside its configuration, Sortword.ini and
  // dictionaries, so servers with different folders do not share these files.
  const std::filesystem::path program = m_folder / "DictHost";
  std::filesystem::create_hard_link(KELMORAD_DICTHOST, program, ec);
  if (ec) std::filesystem::copy_file(KELMORAD_DICTHOST, program, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(KELMORAD_SORTWORD_INI_FILE, m_folder / "Sortword.ini",
                             std::filesystem::copy_options::overwrite_existing);
  if (withDictionaries) CompileFixtureSet(m_folder);
  WriteConfig(port);
}

DictHostProcess::~DictHostProcess() { Stop(); }

void DictHostProcess::WriteConfig(int port) {
  // The port is remembered along with the file, so that WaitListening probes the one configured
  // last.
  m_port = port;
  std::ofstream out(m_folder / "DictHost.xml", std::ios::binary | std::ios::trunc);
  out << "<xml>\r\n"
      << "  <connection" << (m_connectionAttributes.empty() ? "" : " ") << m_connectionAttributes << ">\r\n"
      << "    <type port=\"" << port << "\" server=\"127.0.0.1\" maxretry=\"5\">socket</type>\r\n"
      << "  </connection>\r\n"
      << "  <server>\r\n"
      << "    <fullappname>KELMORAD Test Server V. 2012</fullappname>\r\n"
      << "    <appname>Test Server</appname>\r\n"
      << "  </server>\r\n"
      << "  <language id=\"DE\" file=\"Kelmorad2012DE\">DE-EN</language>\r\n"
      << "  <language id=\"EN\" file=\"Kelmorad2012EN\">EN-DE</language>\r\n"
      << "  <userdic file=\"UserDic\\Server.udc\">DEEN</userdic>\r\n"
      << "</xml>\r\n";
}

bool DictHostProcess::Start() {
  m_exit.reset();
  const std::string program = (m_folder / "DictHost").string();
  const std::string errors = (m_folder / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Standard error is appended, so after a restart ErrorOutput returns the messages of the earlier
  // runs too.
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  char arg0[] = "DictHost";
  char arg1[] = "-run";
  char arg2[] = "minimized";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  const int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // After a failed start the value of m_pid is not defined, and the other methods take a negative
  // one to mean that no process exists.
  if (rc != 0) m_pid = -1;
  return rc == 0;
}

// This is where the child is reaped: the first call after its end stores the exit code and clears
// m_pid, so a reused process number is never signalled. An end by signal is stored as 128 plus its
// number, SIGTERM (15) as 143.
bool DictHostProcess::Running() {
  if (m_pid < 0) return false;
  int status = 0;
  const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
  if (r == m_pid) {
    m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m_pid = -1;
    return false;
  }
  return true;
}

bool DictHostProcess::WaitListening(milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  // Checking Running on each turn ends the wait early if the server dies during its start. A
  // successful probe is closed at once, so the server sees one short connection before the test's
  // own.
  while (Clock::now() < end && Running()) {
    TestClient probe;
    if (probe.Connect(m_port, milliseconds(100))) return true;
  }
  return false;
}

std::optional<int> DictHostProcess::WaitExit(milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Running()) {
    if (Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return m_exit;
}

// Asks the server to end with SIGTERM and kills it only after 30 seconds. Nothing is returned for
// a killed server, so a test can tell that it did not shut down by itself; a later call returns
// the stored code. Calling it again is harmless, because a process that has ended is not
// signalled.
std::optional<int> DictHostProcess::Stop() {
  if (!Running()) return m_exit;
  ::kill(m_pid, SIGTERM);
  if (auto code = WaitExit(milliseconds(30000))) return code;
  ::kill(m_pid, SIGKILL);
  WaitExit(milliseconds(30000));
  return std::nullopt;
}

int DictHostProcess::OpenDescriptors() const {
  if (m_pid < 0) return -1;
  std::error_code ec;
  int count = 0;
  // The variants with an error code are used because the process may end during the count, which
  // then gives -1 instead of an exception.
  for (std::filesystem::directory_iterator it("/proc/" + std::to_string(m_pid) + "/fd", ec), end; !ec && it != end;
       it.increment(ec)) {
    ++count;
  }
  return ec ? -1 : count;
}

// Descriptors of connections just closed may disappear a little later, so the count is taken as
// settled after five equal readings 20 ms apart. Readings of 12 and then 11 start the row again,
// and five more of 11 end it. After 100 rounds, about two seconds, the last count is returned as
// it is.
int DictHostProcess::SettledOpenDescriptors() const {
  int count = OpenDescriptors();
  for (int i = 0, same = 0; i < 100 && same < 5; ++i) {
    std::this_thread::sleep_for(milliseconds(20));
    const int now = OpenDescriptors();
    same = now == count ? same + 1 : 0;
    count = now;
  }
  return count;
}

// The token is read from the server's folder on each call, so a restarted server's current one is
// used. It is empty when none can be read, and SysLogin then builds a request without a token
// attribute.
std::string DictHostProcess::AdminToken() const { return ReadAdminToken(m_folder).value_or(std::string()); }

std::string DictHostProcess::SysLogin() const { return SysLoginRequest(AdminToken()); }

std::string DictHostProcess::ErrorOutput() const {
  std::ifstream in(m_folder / "stderr.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ------------------------------------------------------------------- requests

std::string LoginRequest(const std::string& session) {
  return "<xml><command type=\"login\" app=\"book\" session=\"" + session + "\" ip=\"127.0.0.1\"></command></xml>";
}

std::string SysLoginRequest(const std::string& token) {
  if (token.empty()) return "<xml><command type=\"syslogin\"></command></xml>";
  return "<xml><command type=\"syslogin\" token=\"" + token + "\"></command></xml>";
}

std::string SearchRequest(const std::string& language, const std::string& word) {
  // The word is sent twice, as the sort key built for its language and as typed. The typed form is
  // not escaped, so a word with XML markup characters would change the request.
  return "<xml><command type=\"search\"><language>" + language + "</language>\n<searchword>" +
         GetSortKey(language, word) + "</searchword>\n<origsearchword>" + word +
         "</origsearchword>\n<direction>up</direction>\n<likepattern></likepattern>\n<origlikepattern>"
         "</origlikepattern>\n<startid></startid>\n<userstartid></userstartid>\n<results>10</results>\n"
         "<useddics>3</useddics>\n</command></xml>";
}

std::string SearchMWRequest(const std::string& language, const std::string& words) {
  return "<xml><command type=\"searchmw\"><language>" + language + "</language>\n<word>" + words +
         "</word>\n<direction>up</direction>\n<startid></startid>\n<userstartid></userstartid>\n<results>10"
         "</results>\n<useddics>3</useddics>\n</command></xml>";
}

std::string GetUserWordsRequest(const std::string& language) {
  return "<xml><command type=\"getuserwords\"><language>" + language + "</language>\n</command></xml>";
}

std::string InsertItem(const std::string& word, const std::string& cat, const std::string& word2,
                       const std::string& cat2) {
  // The texts are hex-coded, so they may hold any characters without disturbing the XML. Several
  // items can be joined and passed to ChangeUserWordsRequest together.
  return "<userword type=\"insert\"><word>" + HexEncode(word) + "</word><cat>" + HexEncode(cat) +
         "</cat><word2>" + HexEncode(word2) + "</word2><cat2>" + HexEncode(cat2) + "</cat2></userword>";
}

std::string ChangeUserWordsRequest(const std::string& items, const std::string& language) {
  return "<xml><command type=\"changeuserwords\"><language>" + language + "</language>" + items +
         "</command></xml>";
}

std::string SystemRequest(const std::string& task, const std::string& attributes, const std::string& session,
                          const std::string& body) {
  // The session element is written only when a session is given, and it comes before the command.
  // `attributes` is ready-made attribute text, set off by a blank only when it is not empty.
  std::string request = "<xml>";
  if (!session.empty()) request += "<session>" + session + "</session>";
  request += "<command type=\"system\" task=\"" + task + "\"" + (attributes.empty() ? "" : " " + attributes) +
             ">" + body + "</command></xml>";
  return request;
}

}  // namespace server_test
