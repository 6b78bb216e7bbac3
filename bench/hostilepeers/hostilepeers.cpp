// kelmorad-hostilepeers: a running DictHost under peers that do not play
// fair, while ordinary clients search.
//
//   kelmorad-hostilepeers --port PORT --server-pid PID [--case flood|import|both]
//                         [--peers N] [--bytes B] [--hold S] [--items N]
//                         [--searchers N] [--searches N] [--pause MS]
//
// flood:  N connections (default 2000) that never log in each send B bytes
//         (default just under the 1 MiB a message may have before login) of
//         one message that never ends, and keep their connections open for
//         S seconds (default 5) afterwards. Prints the server's resident
//         memory at rest and its peak (sampled every 20 ms), how many of the
//         peers' bytes the server took and how many peers it closed, and the
//         latency of a logged-in client's searches meanwhile against the same
//         searches at rest.
// import: one logged-in client sends one changeuserwords command with N
//         inserts (default 100,000) while the searchers (default 4) search
//         without pause. Prints how long the import took, the searchers'
//         latency meanwhile (median, p99, largest) against their latency
//         without it, and checks the reply and that getuserwords then lists
//         every word. With --searchers 0 the import runs alone.
// --pause: each searcher waits that long between its searches (as people
// do); without it they search without pause, the worst case.
// Everything runs on 127.0.0.1 and stops by itself.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/SortKeyBuilder.h"
#include "foundation/HexCodec.h"
#include "foundation/XmlDoc.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
const int kOn = 1;

struct Options {
  int port = 0;
  long serverPid = 0;
  std::string which = "both";
  int peers = 2000;
  std::size_t bytes = (std::size_t{1} << 20) - 256;
  double holdSeconds = 5;
  int items = 100000;
  int searchers = 4;
  int searches = 300;
};

long StatusKb(long pid, const char* key) {
  std::ifstream stream("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(stream, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}

int ConnectTo(int port, bool blocking) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &kOn, sizeof kOn);
  return fd;
}

// A blocking client whose every wait is bounded.
class Client {
 public:
  ~Client() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool Open(int port, const std::string& session) {
    m_fd = ConnectTo(port, true);
    if (m_fd < 0) return false;
    if (!Send("<xml><command type=\"login\" app=\"book\" session=\"" + session +
              "\" ip=\"127.0.0.1\"></command></xml>")) {
      return false;
    }
    std::string reply;
    return ReadUntil("type=\"login\"", reply, std::chrono::seconds(30));
  }
  bool Send(const std::string& message) {
    std::string bytes = message;
    bytes.push_back('\0');
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // The next message holding `part` (others are dropped); false on close or time-out.
  bool ReadUntil(const std::string& part, std::string& message, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      for (std::size_t nul; (nul = m_in.find('\0')) != std::string::npos;) {
        message = m_in.substr(0, nul);
        m_in.erase(0, nul + 1);
        if (message.find(part) != std::string::npos) return true;
      }
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000))) <= 0) continue;
      char chunk[65536];
      const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      m_in.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int m_fd = -1;
  std::string m_in;
};

std::string SearchRequest(const std::string& word) {
  return "<xml><command type=\"search\"><language>DE</language>\n<searchword>" + XmlEscape(GetSortKey("DE", word)) +
         "</searchword>\n<origsearchword>" + XmlEscape(word) +
         "</origsearchword>\n<direction>up</direction>\n<results>20</results>\n<useddics>3</useddics>\n"
         "</command></xml>";
}

const char* const kWords[] = {"Haus", "Baum", "Apfel", "Berg", "Buch", "Abend", "Dach", "Bett",
                              "Wasser", "Stadt", "Zeit", "Arbeit", "Schule", "Kind", "Auto", "Weg"};

// One search after the other on `client` until `stop` (or `limit` searches);
// each latency in milliseconds with the time it began.
struct Sample {
  Clock::time_point began;
  double ms;
};

// Milliseconds a searcher waits between its searches (0: none).
int g_pauseMs = 0;

bool SearchLoop(Client& client, const std::atomic<bool>& stop, int limit, std::vector<Sample>& samples) {
  for (int i = 0; !stop.load() && (limit <= 0 || i < limit); ++i) {
    if (g_pauseMs > 0 && i > 0) std::this_thread::sleep_for(milliseconds(g_pauseMs));
    const auto began = Clock::now();
    std::string reply;
    if (!client.Send(SearchRequest(kWords[static_cast<std::size_t>(i) % std::size(kWords)])) ||
        !client.ReadUntil("<xml><search>", reply, std::chrono::seconds(60))) {
      return false;
    }
    samples.push_back({began, std::chrono::duration<double, std::milli>(Clock::now() - began).count()});
  }
  return true;
}

struct Spread {
  double median = 0, p99 = 0, max = 0;
  std::size_t count = 0;
};

Spread SpreadOf(std::vector<double> values) {
  Spread s;
  s.count = values.size();
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.median = values[values.size() / 2];
  s.p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
  s.max = values.back();
  return s;
}

void PrintSpread(const char* what, const Spread& s) {
  std::printf("  %s: %zu searches, median %.2f ms, p99 %.2f ms, max %.2f ms\n", what, s.count, s.median, s.p99,
              s.max);
}

// Samples the server's RSS every 20 ms until stopped; keeps the peak.
class RssSampler {
 public:
  explicit RssSampler(long pid) : m_pid(pid), m_thread([this] { Run(); }) {}
  ~RssSampler() { Stop(); }
  long Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    return m_peak;
  }

 private:
  void Run() {
    while (!m_stop) {
      m_peak = std::max(m_peak.load(), StatusKb(m_pid, "VmRSS"));
      std::this_thread::sleep_for(milliseconds(20));
    }
  }
  long m_pid;
  std::atomic<long> m_peak{0};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// ------------------------------------------------------------------ flood

bool Flood(const Options& o) {
  std::printf("flood: %d peers that never log in, each sending %zu bytes of one message, held %.0f s\n", o.peers,
              o.bytes, o.holdSeconds);
  Client searcher;
  if (!searcher.Open(o.port, "flood-searcher")) {
    std::fprintf(stderr, "flood: the searcher could not log in\n");
    return false;
  }
  std::atomic<bool> stop{false};
  std::vector<Sample> warm, alone, during;
  if (!SearchLoop(searcher, stop, 100, warm) || !SearchLoop(searcher, stop, o.searches, alone)) return false;
  const long rest = StatusKb(o.serverPid, "VmRSS");
  std::printf("  server RSS at rest: %ld kB\n", rest);

  bool searchesOk = true;
  std::thread searching([&] { searchesOk = SearchLoop(searcher, stop, 0, during); });
  RssSampler sampler(o.serverPid);

  const std::string head = "<xml><command type=\"search\"><language>DE</language><pad>";
  std::string body = head + std::string(o.bytes - head.size(), 'x');
  const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
  struct Peer {
    int fd = -1;
    std::size_t sent = 0;
    bool closed = false;
  };
  std::vector<Peer> peers(static_cast<std::size_t>(o.peers));
  const auto floodBegan = Clock::now();
  int open = 0;
  for (std::size_t i = 0; i < peers.size(); ++i) {
    peers[i].fd = ConnectTo(o.port, false);
    if (peers[i].fd < 0) {
      std::fprintf(stderr, "flood: connection %zu failed: %s\n", i, std::strerror(errno));
      peers.resize(i);
      break;
    }
    epoll_event ev{};
    ev.events = EPOLLOUT | EPOLLRDHUP;
    ev.data.u64 = i;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, peers[i].fd, &ev);
    ++open;
  }
  // Each peer writes what its socket takes until its message is out; a peer
  // the server closes stays closed.
  std::size_t total = 0;
  int closedByServer = 0;
  int finished = 0;
  const auto sendUntil = Clock::now() + std::chrono::seconds(60);
  std::vector<epoll_event> events(1024);
  while (finished + closedByServer < open && Clock::now() < sendUntil) {
    const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 100);
    for (int e = 0; e < n; ++e) {
      Peer& p = peers[events[static_cast<std::size_t>(e)].data.u64];
      if (p.closed || p.sent == body.size()) continue;
      if (events[static_cast<std::size_t>(e)].events & (EPOLLERR | EPOLLHUP | EPOLLRDHUP)) {
        p.closed = true;
        ++closedByServer;
        ::epoll_ctl(epoll, EPOLL_CTL_DEL, p.fd, nullptr);
        continue;
      }
      const ssize_t w = ::send(p.fd, body.data() + p.sent, body.size() - p.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (w > 0) {
        p.sent += static_cast<std::size_t>(w);
        total += static_cast<std::size_t>(w);
        if (p.sent == body.size()) {
          ++finished;
          epoll_event ev{};
          ev.events = EPOLLRDHUP;
          ev.data.u64 = events[static_cast<std::size_t>(e)].data.u64;
          ::epoll_ctl(epoll, EPOLL_CTL_MOD, p.fd, &ev);
        }
      } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
        p.closed = true;
        ++closedByServer;
        ::epoll_ctl(epoll, EPOLL_CTL_DEL, p.fd, nullptr);
      }
    }
  }
  const double sendSeconds = std::chrono::duration<double>(Clock::now() - floodBegan).count();
  // Hold: the peers stay as they are (those whose bytes the server does not
  // take keep them waiting in the sockets).
  const auto holdUntil = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(o.holdSeconds));
  while (Clock::now() < holdUntil) {
    const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 100);
    for (int e = 0; e < n; ++e) {
      Peer& p = peers[events[static_cast<std::size_t>(e)].data.u64];
      if (!p.closed && (events[static_cast<std::size_t>(e)].events & (EPOLLERR | EPOLLHUP | EPOLLRDHUP))) {
        p.closed = true;
        ++closedByServer;
        ::epoll_ctl(epoll, EPOLL_CTL_DEL, p.fd, nullptr);
      }
    }
  }
  const long peak = sampler.Stop();
  const long atEnd = StatusKb(o.serverPid, "VmRSS");
  stop = true;
  searching.join();
  for (Peer& p : peers) ::close(p.fd);
  ::close(epoll);

  std::size_t written = 0;
  for (const Peer& p : peers) written += p.sent;
  std::printf("  peers: %d connected, %d wrote their whole message, %d closed by the server; %.0f MiB handed to "
              "the sockets in %.1f s\n",
              open, finished, closedByServer, static_cast<double>(written) / (1 << 20), sendSeconds);
  std::printf("  server RSS: peak %ld kB = %.2fx rest, %ld kB at the end of the hold\n", peak,
              static_cast<double>(peak) / static_cast<double>(rest), atEnd);
  std::vector<double> a, d;
  for (const Sample& s : alone) a.push_back(s.ms);
  for (const Sample& s : during) d.push_back(s.ms);
  PrintSpread("searches at rest", SpreadOf(a));
  PrintSpread("searches during the flood", SpreadOf(d));
  if (!during.empty()) {
    const auto slowest = std::max_element(during.begin(), during.end(),
                                          [](const Sample& x, const Sample& y) { return x.ms < y.ms; });
    std::printf("  the slowest began %.0f ms after the first peer connected\n",
                std::chrono::duration<double, std::milli>(slowest->began - floodBegan).count());
  }
  if (!searchesOk) std::fprintf(stderr, "flood: a search failed\n");
  // Let the server close what the peers left.
  std::this_thread::sleep_for(milliseconds(500));
  std::printf("  server RSS after the peers left: %ld kB\n", StatusKb(o.serverPid, "VmRSS"));
  return searchesOk;
}

// ----------------------------------------------------------------- import

bool Import(const Options& o) {
  std::printf("import: %d inserts in one changeuserwords, %d searchers searching meanwhile\n", o.items, o.searchers);
  std::string items;
  items.reserve(static_cast<std::size_t>(o.items) * 130);
  for (int i = 0; i < o.items; ++i) {
    const std::string n = std::to_string(i);
    items += "<userword type=\"insert\"><word>" + HexEncode("Wort" + n) + "</word><cat>" + HexEncode("n") +
             "</cat><word2>" + HexEncode("word " + n) + "</word2><cat2></cat2></userword>";
  }
  const std::string command =
      "<xml><command type=\"changeuserwords\"><language>DE</language>" + items + "</command></xml>";
  std::printf("  the command: %.1f MiB\n", static_cast<double>(command.size()) / (1 << 20));

  std::vector<std::unique_ptr<Client>> searchers;
  for (int s = 0; s < o.searchers; ++s) {
    searchers.push_back(std::make_unique<Client>());
    if (!searchers.back()->Open(o.port, "import-searcher" + std::to_string(s))) {
      std::fprintf(stderr, "import: searcher %d could not log in\n", s);
      return false;
    }
  }
  Client importer;
  if (!importer.Open(o.port, "importer")) {
    std::fprintf(stderr, "import: the importer could not log in\n");
    return false;
  }
  // The searches alone first, then with the import.
  std::atomic<bool> stop{false};
  std::vector<std::vector<Sample>> alone(searchers.size()), during(searchers.size());
  std::atomic<bool> ok{true};
  {
    std::vector<std::thread> threads;
    for (std::size_t s = 0; s < searchers.size(); ++s) {
      threads.emplace_back([&, s] {
        std::vector<Sample> warm;
        if (!SearchLoop(*searchers[s], stop, 50, warm) || !SearchLoop(*searchers[s], stop, o.searches, alone[s])) {
          ok = false;
        }
      });
    }
    for (std::thread& t : threads) t.join();
  }
  std::vector<std::thread> threads;
  for (std::size_t s = 0; s < searchers.size(); ++s) {
    threads.emplace_back([&, s] {
      if (!SearchLoop(*searchers[s], stop, 0, during[s])) ok = false;
    });
  }
  std::this_thread::sleep_for(milliseconds(200));
  const auto began = Clock::now();
  std::string reply;
  const bool answered = importer.Send(command) &&
                        importer.ReadUntil("type=\"userchanges\"", reply, std::chrono::seconds(120));
  const auto ended = Clock::now();
  std::this_thread::sleep_for(milliseconds(200));
  stop = true;
  for (std::thread& t : threads) t.join();

  std::printf("  import answered after %.0f ms: %s\n", std::chrono::duration<double, std::milli>(ended - began).count(),
              answered ? reply.c_str() : "(no reply)");
  std::vector<double> a, d;
  for (const auto& list : alone)
    for (const Sample& s : list) a.push_back(s.ms);
  // A search counts when it was under way while the import ran.
  for (const auto& list : during)
    for (const Sample& s : list) {
      const auto finished = s.began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(s.ms));
      if (finished >= began && s.began <= ended) d.push_back(s.ms);
    }
  PrintSpread("searches without the import", SpreadOf(a));
  PrintSpread("searches while the import ran", SpreadOf(d));
  const Sample* slowest = nullptr;
  for (const auto& list : during)
    for (const Sample& s : list)
      if (s.began >= began && s.began <= ended && (!slowest || s.ms > slowest->ms)) slowest = &s;
  if (slowest) {
    std::printf("  the slowest began %.0f ms after the import was sent (it took %.0f ms)\n",
                std::chrono::duration<double, std::milli>(slowest->began - began).count(),
                std::chrono::duration<double, std::milli>(ended - began).count());
  }

  // The end state: every word listed.
  std::string words;
  const bool listed = importer.Send("<xml><command type=\"getuserwords\"><language>DE</language>\n</command></xml>") &&
                      importer.ReadUntil("<userwords>", words, std::chrono::seconds(120));
  std::size_t count = 0;
  for (std::size_t at = words.find("<userword>"); at != std::string::npos; at = words.find("<userword>", at + 1)) {
    ++count;
  }
  std::printf("  getuserwords lists %zu words afterwards\n", count);
  return ok && answered && reply == "<xml><system type=\"userchanges\"></system></xml>" && listed;
}

void Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s --port PORT --server-pid PID [--case flood|import|both] [--peers N] [--bytes B] "
               "[--hold S] [--items N] [--searchers N] [--searches N] [--pause MS]\n",
               program);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      o.port = std::atoi(argv[++i]);
    } else if (arg == "--server-pid" && hasValue) {
      o.serverPid = std::atol(argv[++i]);
    } else if (arg == "--case" && hasValue) {
      o.which = argv[++i];
    } else if (arg == "--peers" && hasValue) {
      o.peers = std::atoi(argv[++i]);
    } else if (arg == "--bytes" && hasValue) {
      o.bytes = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--hold" && hasValue) {
      o.holdSeconds = std::atof(argv[++i]);
    } else if (arg == "--items" && hasValue) {
      o.items = std::atoi(argv[++i]);
    } else if (arg == "--searchers" && hasValue) {
      o.searchers = std::atoi(argv[++i]);
    } else if (arg == "--searches" && hasValue) {
      o.searches = std::atoi(argv[++i]);
    } else if (arg == "--pause" && hasValue) {
      g_pauseMs = std::atoi(argv[++i]);
    } else {
      Usage(argv[0]);
      return 2;
    }
  }
  if (o.port <= 0 || o.serverPid <= 0 || o.peers <= 0 || o.bytes < 256 || o.items <= 0 || o.searchers < 0 || g_pauseMs < 0 ||
      o.searches <= 0 || (o.which != "flood" && o.which != "import" && o.which != "both")) {
    Usage(argv[0]);
    return 2;
  }
  // One descriptor per peer.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  bool ok = true;
  if (o.which != "import") ok = Flood(o) && ok;
  if (o.which != "flood") ok = Import(o) && ok;
  return ok ? 0 : 1;
}
