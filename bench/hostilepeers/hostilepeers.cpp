// kelmorad-hostilepeers: a running DictHost under peers that do not play
// fair, while ordinary clients search.
//
//   kelmorad-hostilepeers --port PORT --server-pid PID [--case flood|import|both]
//                         [--peers N] [--bytes B] [--hold S] [--items N]
//                         [--searchers N] [--searches N] [--pause MS]
//
// flood:  N connections (default 2000) that never log in each send B bytes
//         (default just under 1 MiB, far more than a peer may send before login) of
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
//
// Cases of logged-in clients and of floods (none of them in "both"):
// changes:     --changers N (default 60) logged-in clients each send one
//              changeuserwords of --change-bytes B (default 16,500,000: one
//              word and text the engine passes over) at once, while a client
//              searches and another sends a change of one word every 500 ms.
//              Prints the server's resident memory at rest and its peak, how
//              many clients got their reply and how many of their words
//              getuserwords lists afterwards, how long the one-word changes
//              waited against one large change alone, and the searches'
//              latency.
// unfinished:  --unfinished N (default 100) logged-in clients each send a
//              16 MiB search without its end and hold it --hold S seconds;
//              then each ends it. Prints the server's memory at rest and its
//              peak while they hold, and how many were answered.
// connections: --flood-threads T (default 4) open connections from
//              127.0.0.1 as fast as they can for --seconds S (default 15) and
//              keep them until the server closes them; meanwhile a client
//              from 127.0.0.2 tries --tries N times (default 20) to connect,
//              wait 250 ms, log in and search. Prints the flood's rate and
//              how many tries succeeded.
// elements:    --streamers N (default 64) peers that never log in send
//              messages of --element-bytes B (default 60 KiB) of empty
//              elements, one after the other (connecting again when the
//              server closes them), as --type search|syslogin (default
//              search; a syslogin without the token is not answered, and the
//              peer stays), while a logged-in client searches for --seconds S
//              (and as long at rest before). Prints the
//              server's processor seconds per second, what it read, and the
//              searches' latency at rest and meanwhile.
// --nice N:    the flooding threads of connections and elements run at that
//              niceness, so that what they take of the processors themselves
//              is told apart from what the server spends on them.
// held:        --holders N (default 5) logged-in clients each send a search of
//              16 MiB - 1 KiB without its end (together they fill the
//              64 MiB bound of the clients' messages and pass it), then one
//              more byte every --trickle S seconds (default 5); meanwhile a
//              client sends a change of 1,000 words and then one of 2,000
//              (waiting --seconds S for each reply, default 120) and another
//              searches. Prints when each change was answered, when each
//              holder was closed, and the searches' latency; it waits for the
//              holders to be closed at most --hold S seconds (default 5 here
//              too: pass e.g. 400 to see them all closed).
// stream:      --changers N clients (here default 12) send changes of one
//              word back to back while another sends one change of --items
//              N words (here default 3,000). Prints how long that change took
//              alone and how long meanwhile, and how many one-word changes
//              were answered in that time.
// bigdocs:     how long a 16 MiB message of 4 million empty elements (a
//              search, a change) holds its client's next search, and how long
//              a one-word change waits while four clients send such searches.
// Everything runs on 127.0.0.1 and stops by itself.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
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
#include <sstream>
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
  int changers = 60;
  std::size_t changeBytes = 16500000;
  int unfinished = 100;
  int floodThreads = 4;
  double seconds = 15;
  int tries = 20;
  int streamers = 64;
  std::size_t elementBytes = 60 << 10;
  std::string type = "search";
  int nice = 0;
  int holders = 5;
  bool changersGiven = false;
  bool itemsGiven = false;
  double trickle = 5;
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

// A connection to 127.0.0.1:port; from `source` (127.x.y.z) when given.
int ConnectTo(int port, bool blocking, const char* source = nullptr) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
  if (fd < 0) return -1;
  if (source != nullptr) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      ::close(fd);
      return -1;
    }
  }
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
  bool Open(int port, const std::string& session, const char* source = nullptr) {
    return Connect(port, source) && LogIn(session);
  }
  bool Connect(int port, const char* source = nullptr) {
    if (m_fd >= 0) ::close(m_fd);
    m_in.clear();
    m_fd = ConnectTo(port, true, source);
    return m_fd >= 0;
  }
  bool LogIn(const std::string& session, Clock::duration timeout = std::chrono::seconds(30)) {
    if (m_fd < 0) return false;
    if (!Send("<xml><command type=\"login\" app=\"book\" session=\"" + session +
              "\" ip=\"127.0.0.1\"></command></xml>")) {
      return false;
    }
    std::string reply;
    return ReadUntil("type=\"login\"", reply, timeout);
  }
  // The socket, handed over: the client no longer has it.
  int Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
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

// ------------------------------------------------- logged-in clients, floods

// Bytes the process has read through read-like calls so far.
double BytesRead(long pid) {
  std::ifstream stream("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  double value = 0;
  while (stream >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

// The calling thread runs at niceness `nice` (0: as it is).
void BeNice(int nice) {
  if (nice != 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), nice);
}

// Processor time (user and system) the process has used so far, in seconds.
double CpuSeconds(long pid) {
  std::ifstream stream("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stream, line);
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {  // field 3 is the state
    if (i == 14 || i == 15) ticks += std::atof(field.c_str());
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double MsSince(Clock::time_point began) {
  return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

// A logged-in connection, non-blocking from now on; -1 when it failed.
int LoggedInSocket(int port, const std::string& session) {
  Client client;
  if (!client.Open(port, session)) return -1;
  const int fd = client.Release();
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// A peer that sends its parts one after the other and then waits for one reply.
struct BulkPeer {
  int fd = -1;
  std::vector<std::string_view> parts;
  std::size_t part = 0;
  std::size_t offset = 0;
  std::size_t sent = 0;
  std::string in;
  std::string reply;
  bool answered = false;
  bool closed = false;
  bool Sending() const { return part < parts.size(); }
};

// Sends and reads for every peer until each is answered or closed, or until `until`.
void Pump(std::vector<BulkPeer>& peers, Clock::time_point until) {
  const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
  std::size_t waiting = 0;
  for (std::size_t i = 0; i < peers.size(); ++i) {
    BulkPeer& p = peers[i];
    if (p.closed || p.answered) continue;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | (p.Sending() ? EPOLLOUT : 0u);
    ev.data.u64 = i;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, p.fd, &ev);
    ++waiting;
  }
  std::vector<epoll_event> events(256);
  auto done = [&](BulkPeer& p) {
    ::epoll_ctl(epoll, EPOLL_CTL_DEL, p.fd, nullptr);
    --waiting;
  };
  while (waiting > 0 && Clock::now() < until) {
    const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 50);
    for (int e = 0; e < n; ++e) {
      const std::size_t index = events[static_cast<std::size_t>(e)].data.u64;
      BulkPeer& p = peers[index];
      const std::uint32_t what = events[static_cast<std::size_t>(e)].events;
      if (p.closed || p.answered) continue;
      if (what & EPOLLIN) {
        char chunk[65536];
        const ssize_t r = ::recv(p.fd, chunk, sizeof chunk, 0);
        if (r > 0) p.in.append(chunk, static_cast<std::size_t>(r));
        const std::size_t nul = p.in.find('\0');
        if (nul != std::string::npos) {
          p.reply = p.in.substr(0, nul);
          p.answered = true;
          done(p);
          continue;
        }
        if (r == 0) {
          p.closed = true;
          done(p);
          continue;
        }
      }
      if (what & (EPOLLERR | EPOLLHUP)) {
        p.closed = true;
        done(p);
        continue;
      }
      while ((what & EPOLLOUT) && p.Sending()) {
        const std::string_view part = p.parts[p.part];
        const ssize_t w = ::send(p.fd, part.data() + p.offset, part.size() - p.offset, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w < 0) {
          if (errno != EAGAIN && errno != EINTR) {
            p.closed = true;
            done(p);
          }
          break;
        }
        p.offset += static_cast<std::size_t>(w);
        p.sent += static_cast<std::size_t>(w);
        if (p.offset == part.size()) {
          ++p.part;
          p.offset = 0;
        }
        if (!p.Sending()) {
          epoll_event ev{};
          ev.events = EPOLLIN | EPOLLRDHUP;
          ev.data.u64 = index;
          ::epoll_ctl(epoll, EPOLL_CTL_MOD, p.fd, &ev);
        }
      }
    }
  }
  ::close(epoll);
}

std::string HexItem(const std::string& word) {
  return "<userword type=\"insert\"><word>" + HexEncode(word) + "</word><cat>" + HexEncode("n") + "</cat><word2>" +
         HexEncode("word") + "</word2><cat2></cat2></userword>";
}

std::string OneWordChange(const std::string& word) {
  return "<xml><command type=\"changeuserwords\"><language>DE</language>" + HexItem(word) + "</command></xml>";
}

// How many of the words getuserwords lists (asked on `client`); -1 without an answer.
int WordsListed(Client& client, const std::vector<std::string>& words) {
  std::string list;
  if (!client.Send("<xml><command type=\"getuserwords\"><language>DE</language>\n</command></xml>") ||
      !client.ReadUntil("<userwords>", list, std::chrono::seconds(120))) {
    return -1;
  }
  int found = 0;
  for (const std::string& word : words) found += list.find(HexEncode(word)) != std::string::npos ? 1 : 0;
  return found;
}

bool Changes(const Options& o) {
  std::printf("changes: %d logged-in clients each send one change of %zu bytes at once\n", o.changers, o.changeBytes);
  Client searcher;
  if (!searcher.Open(o.port, "changes-searcher")) return false;
  std::atomic<bool> stop{false};
  std::vector<Sample> warm, alone, during;
  if (!SearchLoop(searcher, stop, 100, warm) || !SearchLoop(searcher, stop, o.searches, alone)) return false;
  const long rest = StatusKb(o.serverPid, "VmRSS");
  std::printf("  server RSS at rest: %ld kB\n", rest);

  // A change: one word, then text the engine passes over.
  const std::string head = "<xml><command type=\"changeuserwords\"><language>DE</language>";
  const std::string open = "<pad>";
  const std::string end = "</pad></command></xml>" + std::string(1, '\0');
  const std::size_t fixed = head.size() + HexItem("Flut00").size() + open.size() + end.size();
  const std::string padding(o.changeBytes > fixed ? o.changeBytes - fixed : 0, 'x');
  // One such change alone.
  double aloneMs = 0;
  {
    Client single;
    std::string reply;
    if (!single.Open(o.port, "changes-single")) return false;
    const auto began = Clock::now();
    if (!single.Send(head + HexItem("Einzeln") + open + padding + end.substr(0, end.size() - 1)) ||
        !single.ReadUntil("userchanges", reply, std::chrono::seconds(600))) {
      std::fprintf(stderr, "changes: the single change got no reply\n");
      return false;
    }
    aloneMs = MsSince(began);
  }
  std::printf("  one change alone answered after %.0f ms; server RSS then %ld kB\n", aloneMs,
              StatusKb(o.serverPid, "VmRSS"));

  std::vector<std::string> prefixes;
  std::vector<std::string> words;
  for (int i = 0; i < o.changers; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "Flut%02d", i);
    words.push_back(word);
    prefixes.push_back(head + HexItem(word) + open);
  }
  std::vector<BulkPeer> peers(static_cast<std::size_t>(o.changers));
  for (int i = 0; i < o.changers; ++i) {
    BulkPeer& p = peers[static_cast<std::size_t>(i)];
    p.fd = LoggedInSocket(o.port, "changer" + std::to_string(i));
    if (p.fd < 0) return false;
    p.parts = {prefixes[static_cast<std::size_t>(i)], padding, end};
  }
  RssSampler sampler(o.serverPid);
  bool searchesOk = true;
  std::thread searching([&] { searchesOk = SearchLoop(searcher, stop, 0, during); });
  // A change of one word every 500 ms while the others are under way.
  std::vector<double> small;
  std::vector<std::string> smallWords;
  bool smallOk = true;
  std::thread changing([&] {
    Client client;
    if (!client.Open(o.port, "changes-small")) {
      smallOk = false;
      return;
    }
    for (int k = 0; !stop; ++k) {
      std::this_thread::sleep_for(milliseconds(500));
      if (stop) break;
      const std::string word = "Klein" + std::to_string(k);
      std::string reply;
      const auto began = Clock::now();
      if (!client.Send(OneWordChange(word)) || !client.ReadUntil("userchanges", reply, std::chrono::seconds(900))) {
        smallOk = false;
        return;
      }
      small.push_back(MsSince(began));
      smallWords.push_back(word);
    }
  });
  const auto began = Clock::now();
  Pump(peers, began + std::chrono::seconds(900));
  const double allMs = MsSince(began);
  stop = true;
  searching.join();
  changing.join();
  const long peak = sampler.Stop();

  int answered = 0;
  int refused = 0;
  int closed = 0;
  for (const BulkPeer& p : peers) {
    answered += p.answered ? 1 : 0;
    refused += p.answered && p.reply.find("errorno") != std::string::npos ? 1 : 0;
    closed += p.closed ? 1 : 0;
    ::close(p.fd);
  }
  std::printf("  %d of %d answered (%d of them refused), %d closed, the last after %.0f ms\n", answered, o.changers,
              refused, closed, allMs);
  std::printf("  server RSS: peak %ld kB = rest + %ld MB\n", peak, (peak - rest) / 1024);
  std::vector<double> a, d;
  for (const Sample& x : alone) a.push_back(x.ms);
  for (const Sample& x : during) d.push_back(x.ms);
  PrintSpread("searches at rest", SpreadOf(a));
  PrintSpread("searches meanwhile", SpreadOf(d));
  const Spread waits = SpreadOf(small);
  std::printf("  one-word changes meanwhile: %zu, median %.0f ms, max %.0f ms (one large change alone: %.0f ms)\n",
              waits.count, waits.median, waits.max, aloneMs);
  const int listed = WordsListed(searcher, words);
  const int smallListed = WordsListed(searcher, smallWords);
  std::printf("  getuserwords lists %d of the %d large changes' words and %d of the %zu one-word changes'\n", listed,
              o.changers, smallListed, smallWords.size());
  return searchesOk && smallOk && answered == o.changers && listed == o.changers &&
         smallListed == static_cast<int>(smallWords.size());
}

bool Unfinished(const Options& o) {
  constexpr std::size_t kMessage = (std::size_t{16} << 20) - 1024;
  std::printf("unfinished: %d logged-in clients each send a search of %zu bytes without its end, held %.0f s\n",
              o.unfinished, kMessage, o.holdSeconds);
  const long rest = StatusKb(o.serverPid, "VmRSS");
  std::printf("  server RSS at rest: %ld kB\n", rest);
  std::string head = SearchRequest("Haus");
  head.erase(head.find("</command>"));
  head += "<pad>";
  const std::string padding(kMessage - head.size() - 32, 'x');
  const std::string end = "</pad></command></xml>" + std::string(1, '\0');
  std::vector<BulkPeer> peers(static_cast<std::size_t>(o.unfinished));
  for (int i = 0; i < o.unfinished; ++i) {
    BulkPeer& p = peers[static_cast<std::size_t>(i)];
    p.fd = LoggedInSocket(o.port, "unfinished" + std::to_string(i));
    if (p.fd < 0) return false;
    p.parts = {head, padding};
  }
  RssSampler sampler(o.serverPid);
  const auto began = Clock::now();
  Pump(peers, began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.holdSeconds)));
  const long peak = sampler.Stop();
  const long atEnd = StatusKb(o.serverPid, "VmRSS");
  std::size_t sent = 0;
  for (const BulkPeer& p : peers) sent += p.sent;
  std::printf("  while they held: server RSS peak %ld kB = rest + %ld MB (%ld kB at the end); the sockets took %.0f "
              "MiB\n",
              peak, (peak - rest) / 1024, atEnd, static_cast<double>(sent) / (1 << 20));
  for (BulkPeer& p : peers) p.parts.push_back(end);
  const auto ending = Clock::now();
  Pump(peers, ending + std::chrono::seconds(600));
  int answered = 0;
  int closed = 0;
  for (const BulkPeer& p : peers) {
    answered += p.answered && p.reply.rfind("<xml><search>", 0) == 0 ? 1 : 0;
    closed += p.closed ? 1 : 0;
    ::close(p.fd);
  }
  std::printf("  ended: %d of %d answered, %d closed, after %.0f ms\n", answered, o.unfinished, closed,
              MsSince(ending));
  return answered == o.unfinished;
}

bool Held(const Options& o) {
  constexpr std::size_t kMessage = (std::size_t{16} << 20) - 1024;
  std::printf("held: %d logged-in clients each send a search of %zu bytes without its end, then a byte every %.0f s\n",
              o.holders, kMessage, o.trickle);
  std::string head = SearchRequest("Haus");
  head.erase(head.find("</command>"));
  head += "<pad>";
  const std::string message = head + std::string(kMessage - head.size(), 'x');
  const auto began = Clock::now();
  std::atomic<bool> stop{false};
  // When the server closed each holder (ms since `began`; -1: not yet).
  std::vector<std::atomic<double>> closedAt(static_cast<std::size_t>(o.holders));
  for (auto& at : closedAt) at = -1;
  std::vector<std::thread> holders;
  std::atomic<int> sent{0};
  for (int i = 0; i < o.holders; ++i) {
    const int fd = LoggedInSocket(o.port, "held" + std::to_string(i));
    if (fd < 0) return false;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    holders.emplace_back([&, fd, i] {
      // Blocking sends: the server takes the message as it makes room for it.
      bool open = true;
      for (std::size_t done = 0; open && done < message.size();) {
        const ssize_t n = ::send(fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (n <= 0 && errno != EINTR) open = false;
        if (n > 0) done += static_cast<std::size_t>(n);
      }
      ++sent;
      auto next = Clock::now();
      while (open && !stop) {
        pollfd p{fd, POLLIN | POLLRDHUP, 0};
        if (::poll(&p, 1, 50) > 0) {
          char byte;
          if (::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) open = false;
        }
        if (open && Clock::now() >= next) {
          open = ::send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1 || errno == EAGAIN;
          next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.trickle));
        }
      }
      if (!open) closedAt[static_cast<std::size_t>(i)] = MsSince(began);
      ::close(fd);
    });
  }
  // Until each holder's message is in the sockets (the last ones as the
  // server reads them).
  const auto filled = Clock::now() + std::chrono::seconds(60);
  while (sent < o.holders && Clock::now() < filled) std::this_thread::sleep_for(milliseconds(20));
  std::printf("  the holders' messages sent after %.0f ms\n", MsSince(began));

  Client searcher;
  std::vector<Sample> during;
  bool searchesOk = searcher.Open(o.port, "held-searcher");
  std::thread searching([&] { searchesOk = searchesOk && SearchLoop(searcher, stop, 0, during); });
  Client changer;
  bool ok = changer.Open(o.port, "held-changer");
  for (const int count : {1000, 2000}) {
    std::string items;
    for (int k = 0; k < count; ++k) items += HexItem("Warten" + std::to_string(count) + "x" + std::to_string(k));
    const std::string change = "<xml><command type=\"changeuserwords\"><language>DE</language>" + items +
                               "</command></xml>";
    const auto asked = Clock::now();
    std::string reply;
    const bool answered = ok && changer.Send(change) &&
                          changer.ReadUntil("userchanges", reply, std::chrono::duration_cast<Clock::duration>(
                                                                      std::chrono::duration<double>(o.seconds)));
    int closed = 0;
    for (const auto& at : closedAt) closed += at >= 0 ? 1 : 0;
    if (answered) {
      std::printf("  a change of %d words (%zu bytes) answered after %.0f ms (%d of %d holders closed by then)\n",
                  count, change.size() + 1, MsSince(asked), closed, o.holders);
    } else {
      std::printf("  a change of %d words (%zu bytes): no reply within %.0f s (%d of %d holders closed by then)\n",
                  count, change.size() + 1, o.seconds, closed, o.holders);
      ok = false;
    }
  }
  const auto hold = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.holdSeconds));
  auto allClosed = [&] {
    return std::all_of(closedAt.begin(), closedAt.end(), [](const std::atomic<double>& at) { return at >= 0; });
  };
  while (!allClosed() && Clock::now() < hold) std::this_thread::sleep_for(milliseconds(100));
  stop = true;
  for (std::thread& t : holders) t.join();
  searching.join();
  for (int i = 0; i < o.holders; ++i) {
    const double at = closedAt[static_cast<std::size_t>(i)];
    if (at >= 0) {
      std::printf("  holder %d closed by the server after %.1f s\n", i, at / 1000);
    } else {
      std::printf("  holder %d still open after %.1f s\n", i, MsSince(began) / 1000);
    }
  }
  std::vector<double> d;
  for (const Sample& x : during) d.push_back(x.ms);
  PrintSpread("searches meanwhile", SpreadOf(d));
  return ok && searchesOk;
}

bool Stream(const Options& o) {
  const int changers = o.changersGiven ? o.changers : 12;
  const int items = o.itemsGiven ? o.items : 3000;
  std::printf("stream: %d clients send one-word changes back to back while one sends a change of %d words\n",
              changers, items);
  auto largeChange = [&](const std::string& prefix) {
    std::string list;
    for (int k = 0; k < items; ++k) list += HexItem(prefix + std::to_string(k));
    return "<xml><command type=\"changeuserwords\"><language>DE</language>" + list + "</command></xml>";
  };
  Client large;
  if (!large.Open(o.port, "stream-large")) return false;
  auto timed = [&](const std::string& change, double& ms) {
    const auto began = Clock::now();
    std::string reply;
    if (!large.Send(change) || !large.ReadUntil("userchanges", reply, std::chrono::seconds(600))) return false;
    ms = MsSince(began);
    return true;
  };
  double aloneMs = 0;
  if (!timed(largeChange("Allein"), aloneMs)) return false;
  std::atomic<bool> stop{false};
  std::atomic<long> small{0};
  std::atomic<bool> smallOk{true};
  std::vector<std::thread> threads;
  for (int i = 0; i < changers; ++i) {
    threads.emplace_back([&, i] {
      Client client;
      if (!client.Open(o.port, "stream-small" + std::to_string(i))) {
        smallOk = false;
        return;
      }
      for (int k = 0; !stop; ++k) {
        std::string reply;
        if (!client.Send(OneWordChange("Strom" + std::to_string(i) + "x" + std::to_string(k))) ||
            !client.ReadUntil("userchanges", reply, std::chrono::seconds(600))) {
          smallOk = false;
          return;
        }
        ++small;
      }
    });
  }
  // The small ones under way first.
  std::this_thread::sleep_for(milliseconds(500));
  const long before = small;
  double duringMs = 0;
  const bool ok = timed(largeChange("Mitten"), duringMs);
  const long passed = small - before;
  stop = true;
  for (std::thread& t : threads) t.join();
  std::printf("  the change of %d words alone: %.0f ms; meanwhile: %.0f ms (%ld one-word changes answered meanwhile)\n",
              items, aloneMs, duringMs, passed);
  return ok && smallOk;
}

bool Connections(const Options& o) {
  std::printf("connections: %d threads open connections from 127.0.0.1 for %.0f s; a client from 127.0.0.2 tries "
              "%d times to log in 250 ms after it connected, and to search\n",
              o.floodThreads, o.seconds, o.tries);
  std::atomic<bool> stop{false};
  std::atomic<long> connects{0};
  std::atomic<long> closedByServer{0};
  std::atomic<long> failures{0};
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const long cap = (static_cast<long>(limit.rlim_cur) - 200) / std::max(1, o.floodThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < o.floodThreads; ++t) {
    threads.emplace_back([&] {
      BeNice(o.nice);
      const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
      long open = 0;
      std::vector<epoll_event> events(1024);
      while (!stop) {
        for (int burst = 0; burst < 64 && open < cap; ++burst) {
          const int fd = ConnectTo(o.port, false);
          if (fd < 0) {
            ++failures;
            break;
          }
          epoll_event ev{};
          ev.events = EPOLLOUT | EPOLLRDHUP;
          ev.data.fd = fd;
          ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
          ++open;
        }
        const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), open < cap ? 0 : 10);
        for (int e = 0; e < n; ++e) {
          const int fd = events[static_cast<std::size_t>(e)].data.fd;
          const std::uint32_t what = events[static_cast<std::size_t>(e)].events;
          if (what & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
            ++closedByServer;
            ::close(fd);  // it leaves the epoll with its descriptor
            --open;
          } else if (what & EPOLLOUT) {
            ++connects;
            epoll_event ev{};
            ev.events = EPOLLRDHUP;
            ev.data.fd = fd;
            ::epoll_ctl(epoll, EPOLL_CTL_MOD, fd, &ev);
          }
        }
      }
      // The connections still open end with the program.
      ::close(epoll);
    });
  }
  std::this_thread::sleep_for(milliseconds(500));
  const auto began = Clock::now();
  const long connectsBefore = connects;
  int succeeded = 0;
  std::vector<double> loginMs;
  for (int i = 0; i < o.tries; ++i) {
    Client client;
    const char* failed = nullptr;
    if (!client.Connect(o.port, "127.0.0.2")) {
      failed = "connect";
    } else {
      std::this_thread::sleep_for(milliseconds(250));
      std::string reply;
      const auto login = Clock::now();
      if (!client.LogIn("try" + std::to_string(i), std::chrono::seconds(5))) {
        failed = "login";
      } else {
        loginMs.push_back(MsSince(login));
        if (!client.Send(SearchRequest("Haus")) || !client.ReadUntil("<xml><search>", reply, std::chrono::seconds(5))) {
          failed = "search";
        }
      }
    }
    if (failed == nullptr) {
      ++succeeded;
    } else {
      std::printf("  try %d failed at its %s\n", i, failed);
    }
    std::this_thread::sleep_for(milliseconds(100));
  }
  while (std::chrono::duration<double>(Clock::now() - began).count() < o.seconds) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  const long flood = connects - connectsBefore;
  stop = true;
  for (std::thread& t : threads) t.join();
  std::printf("  the flood: %.0f connections a second (%ld closed by the server, %ld could not connect)\n",
              static_cast<double>(flood) / seconds, closedByServer.load(), failures.load());
  const Spread logins = SpreadOf(loginMs);
  std::printf("  %d of %d tries logged in and searched (login answered: median %.1f ms, max %.1f ms)\n", succeeded,
              o.tries, logins.median, logins.max);
  return succeeded == o.tries;
}

bool Elements(const Options& o) {
  const std::string head = o.type == "syslogin"
                               ? "<xml><command type=\"syslogin\" token=\"" + std::string(64, 'f') + "\">"
                               : "<xml><command type=\"search\"><language>DE</language>";
  const std::string end = "</command></xml>";
  std::string message = head;
  while (message.size() + 4 + end.size() + 1 <= o.elementBytes) message += "<a/>";
  message += end;
  message.push_back('\0');
  std::printf("elements: %d peers that never log in send %s messages of %zu bytes of empty elements, one after the "
              "other\n",
              o.streamers, o.type.c_str(), message.size());
  Client searcher;
  if (!searcher.Open(o.port, "elements-searcher")) return false;
  std::atomic<bool> stop{false};
  std::vector<Sample> warm, alone, during;
  if (!SearchLoop(searcher, stop, 100, warm)) return false;
  // Searches for o.seconds.
  auto searchFor = [&](std::vector<Sample>& samples) {
    std::atomic<bool> enough{false};
    std::thread timer([&] {
      const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
      while (!enough && Clock::now() < end) std::this_thread::sleep_for(milliseconds(10));
      enough = true;
    });
    const bool done = SearchLoop(searcher, enough, 0, samples);
    enough = true;
    timer.join();
    return done;
  };
  double cpu = CpuSeconds(o.serverPid);
  auto began = Clock::now();
  if (!searchFor(alone)) return false;
  const double restCpu = (CpuSeconds(o.serverPid) - cpu) / std::chrono::duration<double>(Clock::now() - began).count();

  std::atomic<long> connects{0};
  std::vector<std::thread> streamers;
  for (int i = 0; i < o.streamers; ++i) {
    streamers.emplace_back([&] {
      BeNice(o.nice);
      int fd = -1;
      while (!stop) {
        if (fd < 0) {
          fd = ConnectTo(o.port, true);
          if (fd < 0) {
            std::this_thread::sleep_for(milliseconds(1));
            continue;
          }
          const timeval wait{1, 0};
          ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
          ++connects;
        }
        std::size_t sent = 0;
        while (sent < message.size() && !stop) {
          const ssize_t w = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
          if (w <= 0) {
            if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            break;
          }
          sent += static_cast<std::size_t>(w);
        }
        if (sent != message.size()) {
          ::close(fd);
          fd = -1;
        }
      }
      if (fd >= 0) ::close(fd);
    });
  }
  std::this_thread::sleep_for(milliseconds(500));
  const long connectsBefore = connects;
  const double readBefore = BytesRead(o.serverPid);
  cpu = CpuSeconds(o.serverPid);
  began = Clock::now();
  const bool ok = searchFor(during);
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  const double floodCpu = (CpuSeconds(o.serverPid) - cpu) / seconds;
  const double read = BytesRead(o.serverPid) - readBefore;
  const long connected = connects - connectsBefore;
  stop = true;
  for (std::thread& t : streamers) t.join();
  std::printf("  meanwhile (%.1f s): the server read %.0f MiB/s, the peers connected %.0f times a second; server "
              "%.2f CPU-s/s (%.2f at rest)\n",
              seconds, read / seconds / (1 << 20), static_cast<double>(connected) / seconds, floodCpu, restCpu);
  std::vector<double> a, d;
  for (const Sample& x : alone) a.push_back(x.ms);
  for (const Sample& x : during) d.push_back(x.ms);
  const Spread restSpread = SpreadOf(a);
  const Spread floodSpread = SpreadOf(d);
  PrintSpread("searches at rest", restSpread);
  PrintSpread("searches meanwhile", floodSpread);
  std::printf("  p99 meanwhile / at rest: %.2f\n", floodSpread.p99 / restSpread.p99);
  return ok;
}

bool BigDocs(const Options& o) {
  const std::size_t size = std::size_t{16} << 20;
  auto big = [size](const std::string& type) {
    const std::string head = "<xml><command type=\"" + type + "\"><language>DE</language>";
    const std::string end = "</command></xml>";
    std::string text = head;
    text.reserve(size);
    while (text.size() + 4 + end.size() + 1 <= size) text += "<a/>";
    return text + end;
  };
  std::printf("bigdocs: messages of %zu bytes of empty elements\n", big("search").size());
  bool ok = true;
  for (const char* type : {"search", "changeuserwords"}) {
    Client client;
    if (!client.Open(o.port, std::string("bigdocs-") + type)) return false;
    const std::string text = big(type);
    std::string reply;
    const auto began = Clock::now();
    // The next search's reply (it names HAUS) comes once the large message was read.
    if (!client.Send(text) || !client.Send(SearchRequest("Haus")) ||
        !client.ReadUntil("HAUS", reply, std::chrono::seconds(600))) {
      ok = false;
    }
    std::printf("  a %s of them holds its client's next search %.0f ms\n", type, MsSince(began));
  }
  // Four clients send such searches; another one changes one word meanwhile.
  const std::string text = big("search");
  std::vector<std::unique_ptr<Client>> senders;
  for (int i = 0; i < 4; ++i) {
    senders.push_back(std::make_unique<Client>());
    if (!senders.back()->Open(o.port, "bigdocs-sender" + std::to_string(i))) return false;
  }
  Client changer;
  if (!changer.Open(o.port, "bigdocs-changer")) return false;
  std::vector<std::thread> threads;
  for (auto& sender : senders) {
    threads.emplace_back([&text, &sender] {
      std::string reply;
      if (sender->Send(text) && sender->Send(SearchRequest("Haus"))) {
        sender->ReadUntil("HAUS", reply, std::chrono::seconds(600));
      }
    });
  }
  std::this_thread::sleep_for(milliseconds(100));
  std::string reply;
  const auto began = Clock::now();
  if (!changer.Send(OneWordChange("Eilig")) || !changer.ReadUntil("userchanges", reply, std::chrono::seconds(600))) {
    ok = false;
  }
  std::printf("  a one-word change while four clients send such searches waits %.0f ms\n", MsSince(began));
  for (std::thread& t : threads) t.join();
  return ok;
}

void Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s --port PORT --server-pid PID\n"
               "  [--case flood|import|both|changes|unfinished|held|stream|connections|elements|bigdocs] [--peers N] [--bytes B]\n"
               "  [--hold S] [--items N] [--searchers N] [--searches N] [--pause MS] [--changers N] [--change-bytes B]\n"
               "  [--unfinished N] [--flood-threads T] [--seconds S] [--tries N] [--streamers N] [--element-bytes B]\n"
               "  [--type search|syslogin] [--nice N] [--holders N] [--trickle S]\n",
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
      o.itemsGiven = true;
    } else if (arg == "--searchers" && hasValue) {
      o.searchers = std::atoi(argv[++i]);
    } else if (arg == "--searches" && hasValue) {
      o.searches = std::atoi(argv[++i]);
    } else if (arg == "--pause" && hasValue) {
      g_pauseMs = std::atoi(argv[++i]);
    } else if (arg == "--changers" && hasValue) {
      o.changers = std::atoi(argv[++i]);
      o.changersGiven = true;
    } else if (arg == "--change-bytes" && hasValue) {
      o.changeBytes = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--unfinished" && hasValue) {
      o.unfinished = std::atoi(argv[++i]);
    } else if (arg == "--flood-threads" && hasValue) {
      o.floodThreads = std::atoi(argv[++i]);
    } else if (arg == "--seconds" && hasValue) {
      o.seconds = std::atof(argv[++i]);
    } else if (arg == "--tries" && hasValue) {
      o.tries = std::atoi(argv[++i]);
    } else if (arg == "--streamers" && hasValue) {
      o.streamers = std::atoi(argv[++i]);
    } else if (arg == "--element-bytes" && hasValue) {
      o.elementBytes = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--type" && hasValue) {
      o.type = argv[++i];
    } else if (arg == "--holders" && hasValue) {
      o.holders = std::atoi(argv[++i]);
    } else if (arg == "--trickle" && hasValue) {
      o.trickle = std::atof(argv[++i]);
    } else if (arg == "--nice" && hasValue) {
      o.nice = std::atoi(argv[++i]);
    } else {
      Usage(argv[0]);
      return 2;
    }
  }
  const std::string cases[] = {"flood",       "import",   "both",   "changes", "unfinished",
                               "connections", "elements", "bigdocs", "held",  "stream"};
  if (o.port <= 0 || o.serverPid <= 0 || o.peers <= 0 || o.bytes < 256 || o.items <= 0 || o.searchers < 0 || g_pauseMs < 0 ||
      o.searches <= 0 || std::find(std::begin(cases), std::end(cases), o.which) == std::end(cases) ||
      o.changers <= 0 || o.unfinished <= 0 || o.floodThreads <= 0 || o.tries <= 0 || o.streamers <= 0 ||
      o.elementBytes < 256 || (o.type != "search" && o.type != "syslogin") || o.holders <= 0 || o.trickle <= 0) {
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
  if (o.which == "flood" || o.which == "both") ok = Flood(o) && ok;
  if (o.which == "import" || o.which == "both") ok = Import(o) && ok;
  if (o.which == "changes") ok = Changes(o);
  if (o.which == "unfinished") ok = Unfinished(o);
  if (o.which == "held") ok = Held(o);
  if (o.which == "stream") ok = Stream(o);
  if (o.which == "connections") ok = Connections(o);
  if (o.which == "elements") ok = Elements(o);
  if (o.which == "bigdocs") ok = BigDocs(o);
  return ok ? 0 : 1;
}
