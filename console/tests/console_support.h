#pragma once
// Helpers of the console tests: a scripted stand-in for DictHost (a
// QTcpServer on 127.0.0.1 in the test's own event loop), a view that records
// what the model shows and answers message boxes as told, and a console
// folder with its own registry and DictHost.xml.
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTcpServer>
#include <QTcpSocket>

#include "console/AdminDeskApp.h"
#include "console/AdminDeskModel.h"
#include "console/AdminDeskView.h"
#include "testing/ServerSupport.h"

namespace console_test {

using std::chrono::milliseconds;

// Timings short enough for tests (the logic is the same at any length),
// with waits for answers long enough for a busy machine.
CAdminDeskTimings FastTimings();
// The same with short waits for answers, for a server that never answers:
// the end of the wait is the only outcome there.
CAdminDeskTimings SilentServerTimings();

// The syslogin reply of a server with these names and switches.
std::string SysLoginReply(
    const std::string& fullAppName = "KELMORAD 2012 Netzwerk V. 5.02|KELMORAD 2012 Network V. 5.02",
    const std::string& appName = "KELMORAD 2012 Netzwerk", bool userDic = true, bool macros = true);
// The confirmation of request `session`: success, or failure with `error` and `errorNo`.
std::string Confirmation(const std::string& session, bool success = true, const std::string& error = {},
                         int errorNo = 0);
// The request number of a numbered request ("" when it has none).
std::string SessionOf(const std::string& request);

// A scripted DictHost on 127.0.0.1. By default it answers syslogin with
// SysLoginReply() and confirms every numbered request; `reply` replaces that
// script (the returned texts are sent back on the same connection).
class FakeDictHost {
 public:
  FakeDictHost();
  ~FakeDictHost();
  FakeDictHost(const FakeDictHost&) = delete;
  FakeDictHost& operator=(const FakeDictHost&) = delete;

  int Port() const { return m_port; }
  // Listens again on the same port after StopListening.
  bool Listen();
  // Takes no new connections any more (a connect is refused).
  void StopListening();
  // Sends `text` to every connection.
  void Push(const std::string& text);
  // Closes every connection (the peers see the end of the stream).
  void CloseAll();
  int ConnectionCount() const;
  // Every message received, in order, and how many of them contain `part`.
  const std::vector<std::string>& Received() const { return m_received; }
  int CountReceived(const std::string& part) const;

  std::function<std::vector<std::string>(const std::string& request)> reply;

 private:
  void OnReadyRead(QTcpSocket* socket);

  QTcpServer m_server;
  int m_port = 0;
  std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
  std::vector<std::string> m_buffers;
  std::vector<std::string> m_received;
};

// The default script of FakeDictHost.
std::vector<std::string> DefaultReply(const std::string& request);

// A view that records what the model shows and answers message boxes from a
// queue (IDOK when it is empty).
class RecordingView : public IAdminDeskView {
 public:
  void ShowError(const CAdminErrorInfo& info) override { errors.push_back(info); }
  int ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                  MessageButtons buttons) override;
  void ShowConnecting(bool visible) override { connecting.push_back(visible); }
  void SetConnectingTime(const std::string& elapsed) override { times.push_back(elapsed); }
  void OnStateChanged() override { ++stateChanges; }
  void OnStarted(bool hideToTray) override { started.push_back(hideToTray); }
  void EndConsole() override { ++ended; }
  std::uint32_t WindowHandle() const override { return 0x1234u << 10 | 1; }

  struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageButtons buttons;
  };
  std::vector<CAdminErrorInfo> errors;
  std::vector<Message> messages;
  std::deque<int> answers;
  std::vector<bool> connecting;
  std::vector<std::string> times;
  std::vector<bool> started;
  int stateChanges = 0;
  int ended = 0;
};

// The administration token ConsoleEnvironment puts in its folder.
inline const std::string kTestAdminToken(64, 'c');

// A test's console: a folder with its own registry (and drive root and
// runtime folder) holding DictHost.xml and an administration token file
// (kTestAdminToken), the application object pointed at it
// in English or German, and the model on a RecordingView.
class ConsoleEnvironment {
 public:
  explicit ConsoleEnvironment(const std::string& name, const std::string& language = "DE");
  // Writes DictHost.xml naming `port` (CR LF lines, as the server setup writes it).
  void WriteDictHostXml(int port);
  std::filesystem::path Folder() const { return m_folder.Path(); }
  std::string ReadFile(const std::string& name) const;

  server_test::TempFolder m_folder;
  CAdminDeskApp app;
  RecordingView view;
};

// Runs the event loop until `done()` or `timeout` (false then).
bool WaitFor(const std::function<bool()>& done, milliseconds timeout = milliseconds(60000));

}  // namespace console_test
