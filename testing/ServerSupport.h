#pragma once
// Helpers of the tests of DictHost and of the programs that talk to it, and
// of the benchmarks (library dicthost_testsupport): temporary folders with
// their own registry, an in-process event loop, fake connections and engines
// for the server object, a blocking test client with time-outs, and a
// DictHost process on a fixture dictionary set.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DictionaryBase.h"
#include "foundation/CommObserver.h"
#include "platform/testing/TempFolder.h"

namespace server_test {

using std::chrono::milliseconds;

// A fresh folder below the build tree (test-tmp/server-<name>-<pid>),
// removed again on destruction.
class TempFolder : public platform::testing::TempFolder {
 public:
  explicit TempFolder(const std::string& name) : platform::testing::TempFolder("server-" + name) {}
};

// Points this process's registry, drive root and runtime folder at `folder`.
void IsolateEnvironment(const std::filesystem::path& folder);

// The process's application object (sockets need one) and its loop.
void EnsureApp();
bool WaitUntil(const std::function<bool()>& done, milliseconds timeout = milliseconds(30000));

// A connection that keeps what is sent on it.
class FakeConnection : public CConnection {
 public:
  explicit FakeConnection(bool loopback = true) : m_loopback(loopback) {}
  bool Send(std::string_view text) override {
    m_sent.emplace_back(text);
    return true;
  }
  bool IsLoopback() const override { return m_loopback; }
  void SetMaxMessageSize(std::size_t bytes) override { m_maxMessage = bytes; }
  std::vector<std::string> m_sent;
  std::size_t m_maxMessage = 0;

 private:
  bool m_loopback;
};

// An engine that answers from canned texts and remembers what it was asked.
// Init fails for the file name "missing" (with two errors of its own).
// ChangeUserWords fails (the -4 reply) when the request holds the word "FAIL"
// (hex-coded, as items carry it).
class FakeEngine : public CDictionaryBase {
 public:
  explicit FakeEngine(std::string id) : m_id(std::move(id)) {}
  bool Init(const std::string& setupDocument) override;
  bool Search(const std::string& request, std::string& reply, int merge) override;
  bool SearchMW(const std::string& request, std::string& reply, int merge) override;
  bool GetUserWords(const std::string& request, std::string& reply) override;
  bool ChangeUserWords(const std::string& request, std::string& reply) override;
  std::string GetDicName() const override { return "Name " + m_id; }
  std::string GetDicInfo(const std::string&) const override { return std::string(); }

  std::string m_id;
  std::string m_setup;
  std::vector<std::string> m_requests;
  int m_lastMerge = -1;
};

// A blocking TCP client on 127.0.0.1 whose every wait is bounded.
class TestClient {
 public:
  TestClient() = default;
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  // Connects within `timeout`; false when nothing accepts.
  bool Connect(int port, milliseconds timeout = milliseconds(30000));
  // Sends the text and its NUL; false when the socket failed.
  bool Send(const std::string& text);
  // Sends bytes as they stand (no NUL added).
  bool SendRaw(std::string_view bytes);
  // Sends bytes in pieces of `piece` bytes, each its own segment on the wire
  // (no coalescing, a short pause between pieces).
  bool SendInPieces(std::string_view bytes, std::size_t piece);
  // The next whole message (without its NUL), or nothing after `timeout` or
  // when the peer closed.
  std::optional<std::string> Receive(milliseconds timeout = milliseconds(30000));
  // Receives until a message contains `part`; messages before it are kept
  // in `skipped` when given.
  std::optional<std::string> ReceiveContaining(const std::string& part, milliseconds timeout = milliseconds(30000),
                                               std::vector<std::string>* skipped = nullptr);
  // True when the peer closed the connection within `timeout` (messages
  // still arriving are read and dropped).
  bool WaitClosed(milliseconds timeout = milliseconds(30000));
  // Waits until the server on `port` has read all this client sent: none of
  // it is left in this socket's queue nor in the server's (/proc/net/tcp).
  bool WaitTaken(int port, milliseconds timeout = milliseconds(60000)) const;
  // Shrinks the receive buffer (before Connect) so that a client that stops
  // reading fills up fast.
  void SetSmallReceiveBuffer() { m_smallBuffer = true; }
  // The loopback address (127.x.y.z) the next Connect connects from.
  void SetSourceAddress(const std::string& address) { m_source = address; }
  // Closes at once; with `reset` the peer sees a reset instead of an end.
  void Close(bool reset = false);
  bool IsOpen() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
  bool m_smallBuffer = false;
  std::string m_source;
  std::string m_buffer;
};

// A loopback port below the ephemeral range that was free a moment ago and
// that no other test program gets while this one runs.
int FreePort();

// Compiles the fixture word list into `folder` (both directions).
bool CompileFixtureSet(const std::filesystem::path& folder);

// A DictHost process in a program folder of its own: the program (linked,
// not copied, when possible), Sortword.ini, the fixture set and a
// DictHost.xml. Its registry, drive root and runtime folder are those of the
// test (IsolateEnvironment). The destructor stops it (SIGKILL as last resort).
class DictHostProcess {
 public:
  // Prepares `folder` (which must exist); `port` goes into DictHost.xml.
  DictHostProcess(const std::filesystem::path& folder, int port, bool withDictionaries = true);
  ~DictHostProcess();

  // Writes DictHost.xml for `port` (also used to change the port before a restart).
  void WriteConfig(int port);
  // Extra attributes of <connection> (e.g. threads="1"), written by the next WriteConfig.
  void SetConnectionAttributes(const std::string& attributes) { m_connectionAttributes = attributes; }
  // The process id while running (-1 otherwise).
  pid_t Pid() const { return m_pid; }
  // Starts the program; false when it cannot be spawned.
  bool Start();
  // Waits until the port accepts connections (or the process ended).
  bool WaitListening(milliseconds timeout = milliseconds(60000));
  // Waits for the process to end; its exit code, or nothing on a time-out.
  std::optional<int> WaitExit(milliseconds timeout = milliseconds(30000));
  // SIGTERM, then a bounded wait, then SIGKILL; the exit code when it ended by itself.
  std::optional<int> Stop();
  bool Running();
  std::string ErrorOutput() const;
  int Port() const { return m_port; }
  // Open file descriptors of the running process (-1 when not running).
  int OpenDescriptors() const;
  // The count once it has held still for a moment (connections that went
  // are closed by the server a little later); at most 2 s of waiting.
  int SettledOpenDescriptors() const;
  const std::filesystem::path& Folder() const { return m_folder; }
  // The administration token the running program wrote ("" when none).
  std::string AdminToken() const;
  // The syslogin request with that token.
  std::string SysLogin() const;

 private:
  std::filesystem::path m_folder;
  int m_port;
  pid_t m_pid = -1;
  std::optional<int> m_exit;
  std::string m_connectionAttributes;
};

// The address in the slot of the quick-search installer `installer` that the
// server wrote (trailing blanks removed): the bytes where the installer this
// program carries (resource 172) has its slot. "" when the file cannot be
// read or the program carries no installer.
std::string WebOfficeSetupSlotText(const std::filesystem::path& installer);

// Request documents as the peers write them.
std::string LoginRequest(const std::string& session);
// syslogin carrying `token` (none when empty).
std::string SysLoginRequest(const std::string& token);
std::string SearchRequest(const std::string& language, const std::string& word);
std::string SearchMWRequest(const std::string& language, const std::string& words);
std::string GetUserWordsRequest(const std::string& language = "DE");
// One insert item with hex-coded texts.
std::string InsertItem(const std::string& word, const std::string& cat, const std::string& word2,
                       const std::string& cat2);
std::string ChangeUserWordsRequest(const std::string& items, const std::string& language = "DE");
std::string SystemRequest(const std::string& task, const std::string& attributes = {},
                          const std::string& session = {}, const std::string& body = {});

}  // namespace server_test
