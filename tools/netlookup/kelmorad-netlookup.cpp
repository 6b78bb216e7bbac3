// kelmorad-netlookup: a search sent to a running DictHost, printed readable.
//
//   kelmorad-netlookup --port PORT [--host ADDRESS] [--data FOLDER]
//                      [--lang DE|EN] [-m] [-n COUNT] WORD...
//
// Logs in, sends the search of WORD (several words: with -m the multi-word
// search) and prints the server's name and each result: headword, relation
// and translation lines. The entry texts travel coded; with --data (the
// folder of the file set and its key file) they are decoded as a client
// does, without it the reply is printed as it came. Every wait ends after
// ten seconds. Texts are printed as UTF-8.
#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/RVMediumMemory.h"
#include "engine/SortKeyBuilder.h"
#include "foundation/XmlDoc.h"
#include "platform/text/Cp1252.h"

namespace {

using Clock = std::chrono::steady_clock;
// The limit for one whole Receive call, however many messages or pieces arrive during it.
constexpr auto kWait = std::chrono::seconds(10);

void Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s --port PORT [--host ADDRESS] [--data FOLDER] [--lang DE|EN] [-m] [-n COUNT] WORD...\n",
               program);
}

std::string Utf8(const std::string& text) { return platform::Cp1252ToUtf8(text); }

// Owns one socket and closes it at the end. Messages end with a zero byte in both directions, and
// Open has to succeed before Send or Receive is used.
class Link {
 public:
  ~Link() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool Open(const std::string& host, const std::string& port) {
    addrinfo hints{};
    // The address family stays unset, so a host name may resolve to IPv4 and IPv6 addresses alike.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    // Tries the addresses in the order given and stops at the first that connects, as m_fd is then
    // no longer negative.
    for (addrinfo* a = found; a && m_fd < 0; a = a->ai_next) {
      m_fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (m_fd >= 0 && ::connect(m_fd, a->ai_addr, a->ai_addrlen) != 0) {
        ::close(m_fd);
        // Back to -1, so that the loop goes on to the next address and the destructor does not
        // close the same descriptor twice.
        m_fd = -1;
      }
    }
    ::freeaddrinfo(found);
    return m_fd >= 0;
  }
  bool Send(const std::string& text) {
    // The added zero byte tells the server where the message ends, so the text itself must not
    // contain one.
    const std::string wire = text + '\0';
    std::size_t done = 0;
    while (done < wire.size()) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
      // closed by the other side into an error return instead of a signal that would end the
      // program.
      const ssize_t n = ::send(m_fd, wire.data() + done, wire.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // The next message that contains `part` (others, such as pushes, are skipped).
  std::optional<std::string> Receive(const std::string& part) {
    // Fixed once before the loop, so skipped messages do not extend the wait.
    const auto end = Clock::now() + kWait;
    for (;;) {
      // What is already buffered goes first, because one read can bring several messages. With
      // "A", zero, "B", zero, "C" in the buffer, A and B are taken in turn and C waits for its
      // end.
      const std::size_t nul = m_buffer.find('\0');
      if (nul != std::string::npos) {
        std::string message = m_buffer.substr(0, nul);
        // Removed before it is compared, so a message that does not match is gone for later calls
        // too.
        m_buffer.erase(0, nul + 1);
        if (message.find(part) != std::string::npos) return message;
        continue;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd p{m_fd, POLLIN, 0};
      // A timeout or an interrupted wait goes back to the top, where the time left decides whether
      // to give up.
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[65536];
      const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
      // Zero means the server closed the connection and a negative value is an error. Either way a
      // half-received message is not returned.
      if (n <= 0) return std::nullopt;
      m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int m_fd = -1;
  std::string m_buffer;
};

// Starts from the first child on each call, so fields can be asked for in any order. A missing one
// gives "". It moves the document's position, which callers walking the children have to allow
// for.
std::string Child(CXmlDoc& doc, const char* name) {
  doc.ResetChildPos();
  return doc.FindChildElem(name) ? doc.GetChildData() : std::string();
}

void PrintDecoded(const std::string& readable) {
  CXmlDoc doc;
  if (!doc.SetDoc(readable) || !doc.FindElem("xml")) return;
  int count = 0;
  // Each IntoElem needs its OutOfElem before the next search, or the loop would look for results
  // inside the current one.
  while (doc.FindChildElem("result")) {
    doc.IntoElem();
    ++count;
    std::printf("%s", Utf8(Child(doc, "word")).c_str());
    const std::string relation = Child(doc, "relation");
    if (!relation.empty()) std::printf("  [%s]", Utf8(relation).c_str());
    std::printf("\n");
    // The lookups of word and relation moved the position among the children, so the walk over the
    // translations starts again from the first.
    doc.ResetChildPos();
    while (doc.FindChildElem("trans")) {
      doc.IntoElem();
      std::printf("    %s\n", Utf8(Child(doc, "line")).c_str());
      doc.OutOfElem();
    }
    doc.OutOfElem();
  }
  if (count == 0) std::printf("(no entries)\n");
}

}  // namespace

// Returns 2 for wrong arguments, 1 when the server or the file set fails, and 0 otherwise, also
// when nothing was found.
int main(int argc, char** argv) {
  std::string host = "127.0.0.1", port, data, language = "DE", count = "10", word;
  bool multiWord = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    // An option without its value makes next return false. The argument then matches nothing
    // further down and, as it starts with "-", ends in the usage text.
    if ((arg == "--port" && next(port)) || (arg == "--host" && next(host)) || (arg == "--data" && next(data)) ||
        (arg == "--lang" && next(language)) || (arg == "-n" && next(count))) {
      continue;
    }
    if (arg == "-m") {
      multiWord = true;
    } else if (!arg.empty() && arg[0] != '-') {
      // Words are joined with one blank, so guten Tag without quotes is the same search as "guten
      // Tag". They are converted here once, and everything sent later is Windows-1252.
      word += (word.empty() ? "" : " ") + platform::Utf8To1252(arg);
    } else {
      Usage(argv[0]);
      return 2;
    }
  }
  if (port.empty() || word.empty()) {
    Usage(argv[0]);
    return 2;
  }

  Link link;
  if (!link.Open(host, port)) {
    std::fprintf(stderr, "no server at %s:%s\n", host.c_str(), port.c_str());
    return 1;
  }
  link.Send("<xml><command type=\"login\" app=\"book\" session=\"netlookup\" ip=\"" + XmlEscape(host) +
            "\"></command></xml>");
  // The login has to be answered before the search is sent, and other messages arriving meanwhile
  // are dropped.
  const auto login = link.Receive("type=\"login\"");
  if (!login) {
    std::fprintf(stderr, "the server did not answer the login\n");
    return 1;
  }
  CXmlDoc loginDoc;
  loginDoc.SetDoc(*login);
  // The names are only for display: a reply without them prints nothing and the search still goes
  // on.
  if (loginDoc.FindElem("xml") && loginDoc.FindChildElem("system") && loginDoc.IntoElem()) {
    std::printf("server: %s\ndictionaries: %s\n", Utf8(Child(loginDoc, "appname")).c_str(),
                Utf8(Child(loginDoc, "dicname")).c_str());
  }

  // The plain search sends the word twice, as sort key and as typed, the multi-word search only as
  // typed. Typed values are escaped, since "&" or "<" would break the XML.
  std::string request;
  if (multiWord) {
    request = "<xml><command type=\"searchmw\"><language>" + XmlEscape(language) + "</language>\n<word>" +
              XmlEscape(word) + "</word>\n<direction>up</direction>\n<results>" + XmlEscape(count) +
              "</results>\n<useddics>3</useddics>\n</command></xml>";
  } else {
    request = "<xml><command type=\"search\"><language>" + XmlEscape(language) + "</language>\n<searchword>" +
              XmlEscape(GetSortKey(language, word)) + "</searchword>\n<origsearchword>" + XmlEscape(word) +
              "</origsearchword>\n<direction>up</direction>\n<results>" + XmlEscape(count) +
              "</results>\n<useddics>3</useddics>\n</command></xml>";
  }
  link.Send(request);
  const auto reply = link.Receive("<xml><search>");
  if (!reply) {
    std::fprintf(stderr, "no search reply\n");
    return 1;
  }
  std::printf("lookup of \"%s\" (%s):\n", Utf8(word).c_str(), language.c_str());
  if (data.empty()) {
    std::printf("%s\n", Utf8(*reply).c_str());
    return 0;
  }
  // The search has already been done by the server. This engine only loads the tables that turn
  // the coded texts of the reply into words.
  CRVMediumMemory engine;
  engine.SetProgramFolder(data);
  const std::string setup = "<xml><language id=\"" + XmlEscape(language) + "\" file=\"Kelmorad2012" +
                            XmlEscape(language) + "\" nostaticdicts=\"1\">netlookup</language></xml>";
  if (!engine.Init(setup)) {
    std::fprintf(stderr, "cannot read the file set in %s to decode the entries\n", data.c_str());
    return 1;
  }
  // Rewrites the reply into the word, relation and trans elements that PrintDecoded walks through.
  PrintDecoded(engine.SearchResultToXml(*reply));
  return 0;
}
