// kelmorad-loaddriver: load on a running DictHost.
//
//   kelmorad-loaddriver --port PORT [--connections N] [--seconds S]
//                       [--results R] [--warmup S] [--threads T]
//                       [--server-pid PID] [--dict DATABASE] [WORD...]
//
// Opens N connections to 127.0.0.1:PORT, logs each in, then lets every
// connection search the German headwords (the words given, or a built-in
// list) one after the other, each request sent when the previous reply has
// arrived, for S seconds after a warm-up. T threads (default: N, at most half
// the cores) each drive their share of the connections with epoll, so the
// driver is not what limits a server that answers on several cores. Prints the
// searches per second and the median, 99th percentile and largest latency of
// a search (request sent to reply read), merged over all threads, and the
// driver's own CPU use. Given the server's process id, also the server's CPU
// time per search over the measured seconds (user + system time of all its
// threads, from /proc/PID/stat; a server that forks per connection counts with
// its child processes) and its peak and current resident memory.
//
// With --dict the peer is a dictionary server of the DICT protocol (RFC 2229)
// instead: a connection waits for the "220" greeting, then sends
// "DEFINE DATABASE WORD" and reads the reply up to its closing status line
// ("250" after the definitions, or "552" when there is no match).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/SortKeyBuilder.h"
#include "foundation/XmlDoc.h"
#include "platform/text/Cp1252.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kOn = 1;

const char* const kDefaultWords[] = {"Haus",  "Baum",   "Apfel", "Berg",  "Buch",   "Abend", "Dach",  "Bett",
                                     "Wasser", "Stadt", "Zeit",  "Arbeit", "Schule", "Kind",  "Auto",  "Weg",
                                     "Tisch", "Fenster", "Garten", "Licht", "Hand",  "Auge",  "Freund", "Land"};

struct Connection {
  int fd = -1;
  std::string in;
  std::string out;
  std::size_t sent = 0;
  bool loggedIn = false;
  bool wantsOut = false;  // registered for EPOLLOUT
  Clock::time_point started;
  std::size_t next = 0;  // index of the next word
  bool inText = false;   // DICT: inside a definition's text (up to ".")
};

// What the whole run shares; read-only while the threads run.
struct Run {
  bool dict = false;
  std::vector<std::string> requests;
  Clock::time_point measureFrom;
  Clock::time_point end;
};

// What one thread measured.
struct Tally {
  std::vector<double> latencies;  // milliseconds, measured searches only
  std::size_t failures = 0;
  std::size_t refused = 0;
  double cpuSeconds = 0;  // this thread's user + system time
};

// DICT: consumes the complete lines in `in`; true once the reply (or, before
// login, the greeting) is complete. A definition's text is skipped up to its
// lone "." line, so text that looks like a status code does not end it.
bool DictReplyDone(Connection& c, bool& failed) {
  std::size_t eol;
  while ((eol = c.in.find("\r\n")) != std::string::npos) {
    const std::string line = c.in.substr(0, eol);
    c.in.erase(0, eol + 2);
    if (c.inText) {
      if (line == ".") c.inText = false;
      continue;
    }
    if (line.size() < 3) continue;
    const std::string code = line.substr(0, 3);
    if (!c.loggedIn) {
      if (code == "220") return true;
      failed = true;
      return true;
    }
    if (code == "151") {
      c.inText = true;
    } else if (code == "250" || code == "552") {
      return true;
    } else if (code[0] == '4' || code[0] == '5') {
      failed = true;
      return true;
    }
  }
  return false;
}

void Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s --port PORT [--connections N] [--seconds S] [--results R] [--warmup S] [--threads T] "
               "[--server-pid PID] [--dict DATABASE] [WORD...]\n",
               program);
}

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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

std::string SearchRequest(const std::string& word, const std::string& results) {
  return "<xml><command type=\"search\"><language>DE</language>\n<searchword>" + XmlEscape(GetSortKey("DE", word)) +
         "</searchword>\n<origsearchword>" + XmlEscape(word) + "</origsearchword>\n<direction>up</direction>\n"
         "<results>" + results + "</results>\n<useddics>3</useddics>\n</command></xml>" + std::string(1, '\0');
}

double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const std::size_t index = std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())));
  return sorted[index];
}

void Drop(int epoll, Connection& c, Tally& tally) {
  ++tally.failures;
  ::epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
  ::close(c.fd);
  c.fd = -1;
}

// Keeps the EPOLLOUT registration in step with what is left to send.
void WatchOutput(int epoll, Connection& c, std::uint32_t index) {
  const bool wants = c.sent < c.out.size();
  if (wants == c.wantsOut) return;
  epoll_event event{};
  event.events = EPOLLIN | (wants ? EPOLLOUT : 0u);
  event.data.u32 = index;
  ::epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd, &event);
  c.wantsOut = wants;
}

// One thread: drives `mine` until the end of the run.
void Drive(const Run& run, std::vector<Connection>& mine, Tally& tally) {
  const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
  if (epoll < 0) {
    tally.failures += mine.size();
    return;
  }
  for (std::uint32_t i = 0; i < mine.size(); ++i) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u32 = i;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, mine[i].fd, &event);
    WatchOutput(epoll, mine[i], i);
  }
  std::vector<epoll_event> events(std::max<std::size_t>(mine.size(), 1));
  char chunk[65536];
  while (Clock::now() < run.end) {
    const int ready = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 100);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int e = 0; e < ready; ++e) {
      const std::uint32_t index = events[static_cast<std::size_t>(e)].data.u32;
      const std::uint32_t what = events[static_cast<std::size_t>(e)].events;
      Connection& c = mine[index];
      if (c.fd < 0) continue;
      if ((what & EPOLLOUT) && c.sent < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n > 0) c.sent += static_cast<std::size_t>(n);
        WatchOutput(epoll, c, index);
      }
      if (!(what & (EPOLLIN | EPOLLERR | EPOLLHUP))) continue;
      const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) {
        Drop(epoll, c, tally);
        continue;
      }
      c.in.append(chunk, static_cast<std::size_t>(n));
      // A DICT server writes its reply in pieces; acknowledging at once keeps
      // its small writes from waiting for our delayed acknowledgement.
      if (run.dict) ::setsockopt(c.fd, IPPROTO_TCP, TCP_QUICKACK, &kOn, sizeof kOn);
      for (;;) {
        bool failed = false;
        if (run.dict) {
          if (!DictReplyDone(c, failed)) break;
        } else {
          const std::size_t nul = c.in.find('\0');
          if (nul == std::string::npos) break;
          const bool isReply = c.loggedIn ? c.in.compare(0, 13, "<xml><search>") == 0
                                          : c.in.find("type=\"login\"") < nul;
          c.in.erase(0, nul + 1);
          if (!isReply) continue;  // a push
        }
        const auto now = Clock::now();
        if (failed) ++tally.refused;
        if (c.loggedIn && c.started >= run.measureFrom && now <= run.end) {
          tally.latencies.push_back(std::chrono::duration<double, std::milli>(now - c.started).count());
        }
        c.loggedIn = true;
        c.out = run.requests[c.next];
        c.next = (c.next + 1) % run.requests.size();
        c.sent = 0;
        c.started = Clock::now();
        const ssize_t w = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (w > 0) c.sent = static_cast<std::size_t>(w);
        WatchOutput(epoll, c, index);
      }
    }
  }
  for (Connection& c : mine)
    if (c.fd >= 0) ::close(c.fd);
  ::close(epoll);
  rusage usage{};
  if (::getrusage(RUSAGE_THREAD, &usage) == 0) {
    tally.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
}

// The fields after the command name of /proc/PID/stat (field 3, the state,
// first); empty when the process cannot be read.
std::vector<std::string> StatFields(long pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(file, text)) return {};
  // The command name in parentheses may hold blanks: fields count from its end.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 > text.size()) return {};
  std::istringstream stream(text.substr(close + 2));
  std::vector<std::string> fields;
  for (std::string field; stream >> field;) fields.push_back(field);
  return fields;
}

// The process and all its descendants (a server that forks one process per
// connection is measured whole).
std::vector<long> ProcessTree(long pid) {
  std::vector<std::pair<long, long>> parents;  // (pid, parent)
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const long child = std::atol(name.c_str());
    const std::vector<std::string> fields = StatFields(child);
    if (fields.size() > 1) parents.emplace_back(child, std::atol(fields[1].c_str()));
  }
  std::vector<long> tree{pid};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [child, parent] : parents)
      if (parent == tree[i]) tree.push_back(child);
  }
  return tree;
}

// User + system time of all threads of the processes and of their children
// that ended and were waited for, in seconds; negative when the first cannot
// be read. Summed over a fresh tree at both ends of a measurement, a child
// that ends in between still counts (in its parent's time of ended children).
double CpuSeconds(const std::vector<long>& tree) {
  double total = 0;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const std::vector<std::string> fields = StatFields(tree[i]);
    if (fields.size() < 15) {
      if (i == 0) return -1;
      continue;  // gone meanwhile
    }
    // utime, stime, cutime and cstime are fields 14 to 17.
    unsigned long long ticks = 0;
    for (std::size_t f = 11; f <= 14; ++f) ticks += std::strtoull(fields[f].c_str(), nullptr, 10);
    total += static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  return total;
}

// A "Key:" line of a /proc file in kB; -1 when missing.
long ProcKb(long pid, const char* file, const std::string& key) {
  std::ifstream stream("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(stream, line)) {
    if (line.compare(0, key.size() + 1, key + ":") == 0) return std::atol(line.c_str() + key.size() + 1);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0, connections = 50, threads = 0;
  long serverPid = 0;
  double seconds = 10, warmup = 1;
  std::string results = "20";
  std::string dictDatabase;  // not empty: DICT protocol
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      port = std::atoi(argv[++i]);
    } else if (arg == "--connections" && hasValue) {
      connections = std::atoi(argv[++i]);
    } else if (arg == "--seconds" && hasValue) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--warmup" && hasValue) {
      warmup = std::atof(argv[++i]);
    } else if (arg == "--threads" && hasValue) {
      threads = std::atoi(argv[++i]);
    } else if (arg == "--server-pid" && hasValue) {
      serverPid = std::atol(argv[++i]);
    } else if (arg == "--dict" && hasValue) {
      dictDatabase = argv[++i];
    } else if (arg == "--results" && hasValue) {
      results = argv[++i];
    } else if (!arg.empty() && arg[0] != '-') {
      words.push_back(platform::Utf8To1252(arg));
    } else {
      Usage(argv[0]);
      return 2;
    }
  }
  if (port <= 0 || connections <= 0 || seconds <= 0 || threads < 0 || serverPid < 0) {
    Usage(argv[0]);
    return 2;
  }
  if (threads == 0) {
    const int cores = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    threads = std::min(connections, cores / 2);
  }
  threads = std::min(threads, connections);
  if (words.empty()) words.assign(std::begin(kDefaultWords), std::end(kDefaultWords));
  Run run;
  run.dict = !dictDatabase.empty();
  for (const std::string& word : words) {
    run.requests.push_back(run.dict ? "DEFINE " + dictDatabase + " \"" + platform::Cp1252ToUtf8(word) + "\"\r\n"
                                    : SearchRequest(word, results));
  }

  // Connection i goes to thread i % T.
  std::vector<std::vector<Connection>> shares(static_cast<std::size_t>(threads));
  for (int i = 0; i < connections; ++i) {
    Connection c;
    c.fd = Connect(port);
    if (c.fd < 0) {
      std::fprintf(stderr, "connection %d failed\n", i);
      for (auto& share : shares)
        for (Connection& other : share) ::close(other.fd);
      return 1;
    }
    if (!run.dict) c.out = "<xml><command type=\"login\" app=\"book\" session=\"load" + std::to_string(i) +
                           "\" ip=\"127.0.0.1\"></command></xml>" + std::string(1, '\0');
    c.next = static_cast<std::size_t>(i) % run.requests.size();
    shares[static_cast<std::size_t>(i % threads)].push_back(std::move(c));
  }

  const auto begin = Clock::now();
  run.measureFrom = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(warmup));
  run.end = run.measureFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<Tally> tallies(shares.size());
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < shares.size(); ++t) {
    workers.emplace_back([&run, &shares, &tallies, t] { Drive(run, shares[t], tallies[t]); });
  }
  double serverCpuBefore = -1, serverCpuAfter = -1;
  std::vector<long> tree;
  long peakKb = -1, rssKb = -1, treeRssKb = 0, treePssKb = 0;
  if (serverPid) {
    std::this_thread::sleep_until(run.measureFrom);
    serverCpuBefore = CpuSeconds(ProcessTree(serverPid));
    std::this_thread::sleep_until(run.end);
    tree = ProcessTree(serverPid);
    serverCpuAfter = CpuSeconds(tree);
    // Read while the connections are still open.
    peakKb = ProcKb(serverPid, "status", "VmHWM");
    rssKb = ProcKb(serverPid, "status", "VmRSS");
    for (const long member : tree) {
      treeRssKb += std::max(0L, ProcKb(member, "status", "VmRSS"));
      treePssKb += std::max(0L, ProcKb(member, "smaps_rollup", "Pss"));
    }
  }
  for (std::thread& worker : workers) worker.join();

  std::vector<double> latencies;
  std::size_t failures = 0, refused = 0;
  double driverCpu = 0;
  for (Tally& tally : tallies) {
    latencies.insert(latencies.end(), tally.latencies.begin(), tally.latencies.end());
    failures += tally.failures;
    refused += tally.refused;
    driverCpu += tally.cpuSeconds;
  }
  std::sort(latencies.begin(), latencies.end());
  const double searches = static_cast<double>(latencies.size());
  std::printf("connections %d, %zu words, %s results a page, %.1f s measured\n", connections, words.size(),
              results.c_str(), seconds);
  std::printf("searches %zu, %.0f searches/s\n", latencies.size(), searches / seconds);
  std::printf("latency ms: median %.3f, p99 %.3f, max %.3f\n", Percentile(latencies, 0.5),
              Percentile(latencies, 0.99), latencies.empty() ? 0.0 : latencies.back());
  // Busy share of the driver's threads over the whole run (warm-up included):
  // near 100% means the driver, not the server, sets the pace.
  std::printf("driver: %d threads, busy %.0f%% of their time\n", threads,
              100.0 * driverCpu / (threads * (warmup + seconds)));
  if (serverPid) {
    if (serverCpuBefore >= 0 && serverCpuAfter >= 0 && searches > 0) {
      std::printf("server CPU: %.1f us/search, %.2f cores busy\n", (serverCpuAfter - serverCpuBefore) * 1e6 / searches,
                  (serverCpuAfter - serverCpuBefore) / seconds);
    } else {
      std::printf("server CPU: unknown (process %ld not readable)\n", serverPid);
    }
    std::printf("server memory kB: peak RSS (VmHWM) %ld, RSS %ld\n", peakKb, rssKb);
    // Pages the processes share count once in PSS, in every process in RSS.
    if (tree.size() > 1) {
      std::printf("server processes: %zu, RSS sum kB %ld, PSS sum kB %ld\n", tree.size(), treeRssKb, treePssKb);
    }
  }
  if (failures) std::printf("connections lost: %zu\n", failures);
  if (refused) std::printf("error replies: %zu\n", refused);
  return failures || refused ? 1 : 0;
}
