#pragma once
// The server program's main "dialog": it has no window, only the job of
// owning the one CDictServer, starting it from DictHost.xml in the program
// folder, restarting it when the restartserver task asks, and reporting
// start-up failures (event log, and to connected administrators).
#include <chrono>
#include <memory>
#include <string>

#include <QEvent>
#include <QObject>
#include <QTimer>

#include "server/DictServer.h"

class CServerApp;

class CServerDlg : public QObject {
 public:
  // The event the restartserver task posts to the dialog.
  static constexpr int kRestartServerMessage = 0x1401;
  // How long a restart waits for the shutdown notices to go out.
  static constexpr std::chrono::milliseconds kShutdownFlushTime{2000};

  explicit CServerDlg(CServerApp& app);
  ~CServerDlg() override;

  // Starts the server; in the intranet edition also writes the quick-search
  // installer when it is missing. False when the server could not start (the
  // event loop is then told to end with CServerApp::kExitStartFailed).
  bool OnInitDialog();
  // Reads DictHost.xml and configures the server; on failure reports every
  // error of the server and ends the event loop. True when it started.
  virtual bool StartServer();
  // Reports an error: event log, and error notice to the administrators.
  virtual void OnServerError(const std::string& text, const std::string& title);
  // The restart: shutdown notice to everyone, a bounded wait for it to go
  // out, then a new server from a freshly read DictHost.xml.
  void OnRestartServer();
  std::string ReadConfigFile(const std::string& path) const;

  CDictServer* GetServer() const { return m_server.get(); }

 protected:
  bool event(QEvent* event) override;

 private:
  void FinishRestart();

  CServerApp& m_app;
  std::unique_ptr<CDictServer> m_server;
  QTimer m_flushTimer;
  std::chrono::steady_clock::time_point m_flushUntil;
  bool m_restarting = false;
};
