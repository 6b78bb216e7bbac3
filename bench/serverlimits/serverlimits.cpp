// kelmorad-serverlimits: how a running DictHost copes with peers that send
// too much.
//
//   kelmorad-serverlimits --port PORT --server-pid PID [--client-cap BYTES]
//                         [--seconds S] [--repetitions R]
//
// Measures the server's resident memory at rest, then:
//  (a) four logged-in peers send without end for S seconds, once each a
//      message that never ends (no NUL), once each a stream of messages of
//      BYTES (the largest a client may send); a peer the server cuts off
//      connects and logs in again. The server's resident memory is sampled
//      every 20 ms: prints its peak against the rest figure.
//  (b) one peer sends a search of BYTES, another a 64 KiB search right
//      after: prints how long the small search waits for its reply (median
//      and largest of R repetitions), and the same search alone.
// Everything runs on 127.0.0.1 and stops by itself.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const int kOn = 1;
constexpr std::size_t kSmallSearch = std::size_t{64} << 10;

struct Options {
  int port = 0;
  long serverPid = 0;
  std::size_t clientCap = std::size_t{1} << 20;
  double seconds = 4;
  int repetitions = 20;
};

// A "Key:" line of /proc/PID/status in kB; -1 when missing.
long StatusKb(long pid, const std::string& key) {
  std::ifstream stream("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(stream, line)) {
    if (line.compare(0, key.size() + 1, key + ":") == 0) return std::atol(line.c_str() + key.size() + 1);
  }
  return -1;
}

// A connection, blocking until logged in and non-blocking afterwards.
class Peer {
 public:
  Peer() = default;
  ~Peer() { Close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Connects and logs in; false when either fails.
  bool Open(int port, const std::string& session) {
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &kOn, sizeof kOn);
    const std::string login = "<xml><command type=\"login\" app=\"book\" session=\"" + session +
                              "\" ip=\"127.0.0.1\"></command></xml>" + std::string(1, '\0');
    if (!SendAll(login)) return false;
    std::string reply;
    do {
      if (!ReadMessage(reply, Clock::now() + std::chrono::seconds(10))) return false;
    } while (reply.find("type=\"login\"") == std::string::npos);
    return true;
  }
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_in.clear();
  }
  int fd() const { return m_fd; }

  // Sends all of `bytes`, waiting as needed; false when the server closed.
  bool SendAll(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Sends what the socket takes now, without waiting; -1 when the server
  // closed.
  ssize_t SendSome(const char* data, std::size_t size) {
    const ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return n < 0 ? -1 : n;
  }
  // Reads whatever arrived and throws it away; false when the server closed.
  bool Drain() {
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) continue;
      return n < 0 && (errno == EAGAIN || errno == EINTR);
    }
  }
  // Reads the next NUL-ended message; false on close or when `deadline` passed.
  bool ReadMessage(std::string& message, Clock::time_point deadline) {
    char chunk[65536];
    for (;;) {
      const std::size_t nul = m_in.find('\0');
      if (nul != std::string::npos) {
        message = m_in.substr(0, nul);
        m_in.erase(0, nul + 1);
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      m_in.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // Reads messages up to the next search reply.
  bool ReadSearchReply(Clock::time_point deadline) {
    std::string message;
    do {
      if (!ReadMessage(message, deadline)) return false;
    } while (message.compare(0, 13, "<xml><search>") != 0);
    return true;
  }

 private:
  int m_fd = -1;
  std::string m_in;
};

// A search for `word` padded with an element the server does not read to
// `size` bytes (NUL not counted), NUL-ended.
std::string PaddedSearch(const std::string& word, std::size_t size) {
  const std::string head = "<xml><command type=\"search\"><language>DE</language>\n<searchword>" + word +
                           "</searchword>\n<origsearchword>" + word +
                           "</origsearchword>\n<direction>up</direction>\n<results>20</results>\n"
                           "<useddics>3</useddics>\n<pad>";
  const std::string tail = "</pad>\n</command></xml>";
  const std::size_t fill = size > head.size() + tail.size() ? size - head.size() - tail.size() : 0;
  return head + std::string(fill, 'x') + tail + std::string(1, '\0');
}

// (a): four peers send `message` over and over (`endless`: its head once,
// then its body without end) for the given seconds; returns the peak RSS
// sampled.
long Flood(const Options& options, const std::string& name, const std::string& head, const std::string& body,
           bool endless) {
  constexpr int kPeers = 4;
  Peer peers[kPeers];
  std::size_t offsets[kPeers] = {};
  std::size_t headSent[kPeers] = {};
  int cutOff = 0;
  for (int i = 0; i < kPeers; ++i) {
    if (!peers[i].Open(options.port, name + std::to_string(i))) {
      std::fprintf(stderr, "%s: peer %d could not log in\n", name.c_str(), i);
      return -1;
    }
  }
  long peak = 0;
  std::size_t bytes = 0;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
  auto nextSample = Clock::now();
  while (Clock::now() < end) {
    if (Clock::now() >= nextSample) {
      peak = std::max(peak, StatusKb(options.serverPid, "VmRSS"));
      nextSample += std::chrono::milliseconds(20);
    }
    pollfd polls[kPeers];
    for (int i = 0; i < kPeers; ++i) polls[i] = {peers[i].fd(), POLLIN | POLLOUT, 0};
    ::poll(polls, kPeers, 20);
    for (int i = 0; i < kPeers; ++i) {
      bool closed = (polls[i].revents & (POLLERR | POLLHUP)) != 0;
      if (!closed && (polls[i].revents & POLLIN)) closed = !peers[i].Drain();
      if (!closed && (polls[i].revents & POLLOUT)) {
        ssize_t n;
        if (headSent[i] < head.size()) {
          n = peers[i].SendSome(head.data() + headSent[i], head.size() - headSent[i]);
          if (n > 0) headSent[i] += static_cast<std::size_t>(n);
        } else {
          n = peers[i].SendSome(body.data() + offsets[i], body.size() - offsets[i]);
          if (n > 0) offsets[i] = (offsets[i] + static_cast<std::size_t>(n)) % body.size();
          // A stream starts every message with its head again.
          if (!endless && n > 0 && offsets[i] == 0) headSent[i] = 0;
        }
        if (n > 0) bytes += static_cast<std::size_t>(n);
        closed = n < 0;
      }
      if (closed) {
        ++cutOff;
        offsets[i] = headSent[i] = 0;
        if (!peers[i].Open(options.port, name + std::to_string(i))) {
          std::fprintf(stderr, "%s: peer %d could not log in again\n", name.c_str(), i);
          return -1;
        }
      }
    }
  }
  std::printf("  %s: %.0f MiB sent in %.1f s, peers cut off by the server %d times\n", name.c_str(),
              static_cast<double>(bytes) / (1 << 20), options.seconds, cutOff);
  return peak;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// (b): milliseconds the small search waits for its reply, with and without
// the big message just before it.
bool BigBeforeSmall(const Options& options) {
  Peer big, small;
  if (!big.Open(options.port, "limits-big") || !small.Open(options.port, "limits-small")) {
    std::fprintf(stderr, "(b): the peers could not log in\n");
    return false;
  }
  const std::string bigSearch = PaddedSearch("HAUS", options.clientCap);
  const std::string smallSearch = PaddedSearch("BAUM", kSmallSearch);
  std::vector<double> alone, behind;
  // Says which step failed: a connection the server closed, or no reply in time.
  const auto fail = [](const char* step) {
    std::fprintf(stderr, "(b) failed: %s (connection closed, or no reply within 60 s)\n", step);
    return false;
  };
  // The server may still be digesting what the floods of (a) left; measure
  // from when it answers again.
  const auto settle = Clock::now();
  if (!small.SendAll(smallSearch) || !small.ReadSearchReply(settle + std::chrono::seconds(120))) {
    return fail("the first search, 120 s given");
  }
  std::printf("(b) first search answered after %.1f ms\n",
              std::chrono::duration<double, std::milli>(Clock::now() - settle).count());
  for (int r = 0; r < options.repetitions; ++r) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    auto start = Clock::now();
    if (!small.SendAll(smallSearch) || !small.ReadSearchReply(deadline)) return fail("the search alone");
    alone.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

    if (!big.SendAll(bigSearch)) return fail("sending the big message");
    start = Clock::now();
    if (!small.SendAll(smallSearch) || !small.ReadSearchReply(deadline)) return fail("the search behind it");
    behind.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!big.ReadSearchReply(deadline)) return fail("the reply to the big message");
  }
  std::printf("(b) a %zu-byte search right after a %zu-byte one, %d times: reply after median %.3f ms, max %.3f ms\n",
              kSmallSearch, options.clientCap, options.repetitions, Median(behind),
              *std::max_element(behind.begin(), behind.end()));
  std::printf("    the same search alone: median %.3f ms, max %.3f ms\n", Median(alone),
              *std::max_element(alone.begin(), alone.end()));
  return true;
}

void Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s --port PORT --server-pid PID [--client-cap BYTES] [--seconds S] [--repetitions R]\n",
               program);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      options.port = std::atoi(argv[++i]);
    } else if (arg == "--server-pid" && hasValue) {
      options.serverPid = std::atol(argv[++i]);
    } else if (arg == "--client-cap" && hasValue) {
      options.clientCap = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--seconds" && hasValue) {
      options.seconds = std::atof(argv[++i]);
    } else if (arg == "--repetitions" && hasValue) {
      options.repetitions = std::atoi(argv[++i]);
    } else {
      Usage(argv[0]);
      return 2;
    }
  }
  if (options.port <= 0 || options.serverPid <= 0 || options.clientCap < 1024 || options.seconds <= 0 ||
      options.repetitions <= 0) {
    Usage(argv[0]);
    return 2;
  }
  const long idle = StatusKb(options.serverPid, "VmRSS");
  if (idle <= 0) {
    std::fprintf(stderr, "process %ld not readable\n", options.serverPid);
    return 1;
  }
  std::printf("server RSS at rest: %ld kB\n", idle);

  // The message without end: a search whose padding never closes.
  const std::string open = "<xml><command type=\"search\"><language>DE</language>\n<pad>";
  const std::string filler(std::size_t{64} << 10, 'x');
  // The stream: complete messages of the client cap each.
  const std::string capped = PaddedSearch("HAUS", options.clientCap);
  struct Case {
    const char* name;
    std::string head, body;
    bool endless;
  } cases[] = {{"never-ending", open, filler, true}, {"max-size-stream", std::string(), capped, false}};
  std::printf("(a) four logged-in peers sending without end, RSS sampled every 20 ms:\n");
  bool ok = true;
  for (const Case& c : cases) {
    const long peak = Flood(options, c.name, c.head, c.body, c.endless);
    if (peak < 0) {
      ok = false;
      continue;
    }
    // Give the server a moment to let go of what the peers left behind.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("  %s: peak RSS %ld kB = %.2fx rest (goal < 2x); %ld kB after the peers left\n", c.name, peak,
                static_cast<double>(peak) / static_cast<double>(idle), StatusKb(options.serverPid, "VmRSS"));
  }
  if (!BigBeforeSmall(options)) ok = false;
  return ok ? 0 : 1;
}
