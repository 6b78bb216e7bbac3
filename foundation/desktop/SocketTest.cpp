/*
 * Tests whether a TCP connection to the stored address and port succeeds, normally with this
 * process listening on that port itself. Run checks the port and address, opens the listener
 * unless told to skip it, resolves the name and tries the results in order until one connects. The
 * setters come first, since the initial port 0 is refused. Descriptors and the address list have
 * owning objects, so every early return releases them.
 */
#include "foundation/desktop/SocketTest.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

namespace {

// Nothing calls accept: the system completes a connection from the listening socket's queue, which
// is enough for the connect to succeed.
constexpr int kListenBacklog = 5;

// Owns one descriptor, with -1 for none. Copying is disabled because two owners would close the
// same number twice.
class Socket {
 public:
  explicit Socket(int fd = -1) : m_fd(fd) {}
  ~Socket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }
  int Release() { return std::exchange(m_fd, -1); }
  void Reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }

 private:
  int m_fd;
};

struct AddrInfoFree {
  void operator()(addrinfo* info) const { ::freeaddrinfo(info); }
};

// A listening socket on `port` on every local address, IPv6 and IPv4 alike
// where the system has IPv6; address reuse so that leftovers of an earlier
// connection do not count as "in use".
bool ListenOnAllAddresses(int port, Socket& out) {
  const int on = 1;
  const int off = 0;
  {
    Socket s(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (s.Valid()) {
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_addr = in6addr_any;
      address.sin6_port = htons(static_cast<std::uint16_t>(port));
      ::setsockopt(s.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      ::setsockopt(s.Get(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
      // A failed bind does not fall through to IPv4, which is tried only when no IPv6 socket can
      // be created.
      if (::bind(s.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
      if (::listen(s.Get(), kListenBacklog) != 0) return false;
      out.Reset(s.Release());
      return true;
    }
  }
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.Valid()) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  ::setsockopt(s.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(s.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
  if (::listen(s.Get(), kListenBacklog) != 0) return false;
  out.Reset(s.Release());
  return true;
}

// One non-blocking connect, waited for until `deadline`.
bool ConnectOnce(const addrinfo& target, std::chrono::steady_clock::time_point deadline) {
  Socket s(::socket(target.ai_family, target.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, target.ai_protocol));
  if (!s.Valid()) return false;
  if (::connect(s.Get(), target.ai_addr, target.ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS) return false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // A negative time-out would make poll wait without limit, so a passed deadline has to end
    // here.
    if (left <= 0) return false;
    pollfd p{s.Get(), POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // A failed connect also wakes poll, so only SO_ERROR tells success from refusal.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(s.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    return error == 0;
  }
}

}  // namespace

bool IsAcceptableHostName(std::string_view address) {
  if (address.empty()) return false;
  for (const char c : address) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the blank test; as
    // unsigned they pass.
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '&') return false;
  }
  return true;
}

std::string CSocketTest::SetAddress(std::string_view address) { return std::exchange(m_address, std::string(address)); }

int CSocketTest::SetPort(int port) { return std::exchange(m_port, port); }

int CSocketTest::SetSkipListen(int skip) { return std::exchange(m_skipListen, skip); }

int CSocketTest::Run() {
  // Checked before the cast to 16 bits, which would turn 65537 into port 1.
  if (m_port < 1 || m_port > 65535) return 0;
  if (!IsAcceptableHostName(m_address)) return 0;
  // One deadline for all targets: if the first uses 9 of 10 seconds, the next has 1 left.
  const auto deadline = std::chrono::steady_clock::now() + m_connectTimeout;

  // Declared at function level so that the port keeps listening while the connects below run.
  Socket listener;
  if (m_skipListen == 0 && !ListenOnAllAddresses(m_port, listener)) return 0;

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(m_port);
  if (::getaddrinfo(m_address.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) return 0;
  const std::unique_ptr<addrinfo, AddrInfoFree> results(found);
  for (const addrinfo* target = results.get(); target != nullptr; target = target->ai_next) {
    if (ConnectOnce(*target, deadline)) return 1;
  }
  return 0;
}
