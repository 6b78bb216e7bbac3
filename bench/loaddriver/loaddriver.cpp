// kelmorad-loaddriver: load on a running DictHost.
//
//   kelmorad-loaddriver --port PORT [--connections N] [--seconds S]
//                       [--results R] [--warmup S] [--dict DATABASE] [WORD...]
//
// Opens N connections to 127.0.0.1:PORT, logs each in, then lets every
// connection search the German headwords (the words given, or a built-in
// list) one after the other, each request sent when the previous reply has
// arrived, for S seconds after a warm-up. One thread drives all connections
// with poll. Prints the searches per second and the median, 99th percentile
// and largest latency of a search (request sent to reply read).
//
// With --dict the peer is a dictionary server of the DICT protocol (RFC 2229)
// instead: a connection waits for the "220" greeting, then sends
// "DEFINE DATABASE WORD" and reads the reply up to its closing status line
// ("250" after the definitions, or "552" when there is no match).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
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
  Clock::time_point started;
  std::size_t next = 0;  // index of the next word
  bool inText = false;   // DICT: inside a definition's text (up to ".")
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
               "usage: %s --port PORT [--connections N] [--seconds S] [--results R] [--warmup S] [--dict DATABASE] "
               "[WORD...]\n",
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

double Percentile(std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const std::size_t index = std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())));
  return sorted[index];
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0, connections = 50;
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
  if (port <= 0 || connections <= 0 || seconds <= 0) {
    Usage(argv[0]);
    return 2;
  }
  if (words.empty()) words.assign(std::begin(kDefaultWords), std::end(kDefaultWords));
  std::vector<std::string> requests;
  const bool dict = !dictDatabase.empty();
  for (const std::string& word : words) {
    requests.push_back(dict ? "DEFINE " + dictDatabase + " \"" + platform::Cp1252ToUtf8(word) + "\"\r\n"
                            : SearchRequest(word, results));
  }

  std::vector<Connection> all(static_cast<std::size_t>(connections));
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i].fd = Connect(port);
    if (all[i].fd < 0) {
      std::fprintf(stderr, "connection %zu failed\n", i);
      return 1;
    }
    if (!dict) all[i].out = "<xml><command type=\"login\" app=\"book\" session=\"load" + std::to_string(i) +
                 "\" ip=\"127.0.0.1\"></command></xml>" + std::string(1, '\0');
    all[i].next = i % requests.size();
  }

  const auto begin = Clock::now();
  const auto measureFrom = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(warmup));
  const auto end = measureFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<double> latencies;  // milliseconds, measured searches only
  std::size_t failures = 0, refused = 0;
  std::vector<pollfd> polls(all.size());
  char chunk[65536];
  while (Clock::now() < end) {
    for (std::size_t i = 0; i < all.size(); ++i) {
      polls[i] = {all[i].fd, static_cast<short>(POLLIN | (all[i].sent < all[i].out.size() ? POLLOUT : 0)), 0};
    }
    if (::poll(polls.data(), polls.size(), 100) < 0) break;
    for (std::size_t i = 0; i < all.size(); ++i) {
      Connection& c = all[i];
      if (c.fd < 0) continue;
      if (polls[i].revents & (POLLERR | POLLHUP)) {
        ++failures;
        ::close(c.fd);
        c.fd = -1;
        continue;
      }
      if ((polls[i].revents & POLLOUT) && c.sent < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n > 0) c.sent += static_cast<std::size_t>(n);
      }
      if (!(polls[i].revents & POLLIN)) continue;
      const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
      if (n <= 0) {
        ++failures;
        ::close(c.fd);
        c.fd = -1;
        continue;
      }
      c.in.append(chunk, static_cast<std::size_t>(n));
      // A DICT server writes its reply in pieces; acknowledging at once keeps
      // its small writes from waiting for our delayed acknowledgement.
      if (dict) ::setsockopt(c.fd, IPPROTO_TCP, TCP_QUICKACK, &kOn, sizeof kOn);
      for (;;) {
        bool failed = false;
        if (dict) {
          if (!DictReplyDone(c, failed)) break;
        } else {
          const std::size_t nul = c.in.find('\0');
          if (nul == std::string::npos) break;
          const std::string message = c.in.substr(0, nul);
          c.in.erase(0, nul + 1);
          const bool isReply = c.loggedIn ? message.rfind("<xml><search>", 0) == 0
                                          : message.find("type=\"login\"") != std::string::npos;
          if (!isReply) continue;  // a push
        }
        const auto now = Clock::now();
        if (failed) ++refused;
        if (c.loggedIn && c.started >= measureFrom && now <= end) {
          latencies.push_back(std::chrono::duration<double, std::milli>(now - c.started).count());
        }
        c.loggedIn = true;
        c.out = requests[c.next];
        c.next = (c.next + 1) % requests.size();
        c.sent = 0;
        c.started = Clock::now();
        const ssize_t w = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (w > 0) c.sent = static_cast<std::size_t>(w);
      }
    }
  }
  for (Connection& c : all)
    if (c.fd >= 0) ::close(c.fd);

  std::sort(latencies.begin(), latencies.end());
  std::printf("connections %d, %zu words, %s results a page, %.1f s measured\n", connections, words.size(),
              results.c_str(), seconds);
  std::printf("searches %zu, %.0f searches/s\n", latencies.size(), static_cast<double>(latencies.size()) / seconds);
  std::printf("latency ms: median %.3f, p99 %.3f, max %.3f\n", Percentile(latencies, 0.5),
              Percentile(latencies, 0.99), latencies.empty() ? 0.0 : latencies.back());
  if (failures) std::printf("connections lost: %zu\n", failures);
  if (refused) std::printf("error replies: %zu\n", refused);
  return failures || refused ? 1 : 0;
}
