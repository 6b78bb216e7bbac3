#pragma once
// The server program's main "dialog": it has no window, only the job of
// owning the one CDictServer, starting it from DictHost.xml in the program
// folder, restarting it when the restartserver task asks, reporting
// start-up failures (event log, and to connected administrators), and
// refreshing the menu shortcuts to the maker's web site and the server help.
//
// Shortcuts are desktop entry files (foundation/install/InstallHelper.h). Their
// records are values of HKLM base + "Shortcuts\": "Server" (the server's own
// shortcut, whose folder is the shortcut folder), "ServerHelp", and the web
// site's host name, as the server setup writes them.
#include <chrono>
#include <cstdint>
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

  // The maker's web site: its shortcut's record name and title, and address.
  static constexpr const char* kWebSiteHost = "www.kelmorad.example";
  static constexpr const char* kWebSiteAddress = "http://www.kelmorad.example";
  // The record key of the shortcuts below the server's registry base.
  static constexpr const char* kShortcutRecords = "Shortcuts\\";

  // Starts the server and refreshes the shortcuts; in the intranet edition
  // also writes the quick-search installer when it is missing. False when the server could not start (the
  // event loop is then told to end with CServerApp::kExitStartFailed).
  bool OnInitDialog();
  // Reads DictHost.xml and configures the server; on failure reports every
  // error of the server and ends the event loop. True when it started; what
  // went wrong without keeping it from serving (a user dictionary that could
  // not be loaded) is then reported once.
  virtual bool StartServer();
  // Reports an error: event log, and error notice to the administrators.
  virtual void OnServerError(const std::string& text, const std::string& title);
  // The restart: shutdown notice to everyone, a bounded wait for it to go
  // out, then a new server from a freshly read DictHost.xml.
  void OnRestartServer();
  std::string ReadConfigFile(const std::string& path) const;
  // Refreshes the web-site shortcut (record kWebSiteHost, title kWebSiteHost,
  // target kWebSiteAddress) and the help shortcut (record "ServerHelp",
  // title the recorded shortcut's file name without extension, target the
  // program folder's parent + "Help\Server\Index.htm").
  virtual void CreateShortcuts();
  // Points the shortcut recorded under `recordName` at `target`; without a
  // record, makes shortcut folder + `title` (with `title` as description)
  // and records it. The shortcut folder is the folder of the "Server"
  // record; without it, or without a title, nothing is made. Desktop entries
  // have no hot keys: `hotKey` is ignored. True when a shortcut points at
  // `target` afterwards.
  virtual bool CreateShellLink(const std::string& recordName, const std::string& title, const std::string& target,
                               std::uint16_t hotKey);

  CDictServer* GetServer() const { return m_server.get(); }

 protected:
  bool event(QEvent* event) override;

 private:
  void FinishRestart();
  // The shortcut path recorded under `recordName` ("" when none).
  static std::string ReadShortcutRecord(const std::string& recordName);

  CServerApp& m_app;
  std::unique_ptr<CDictServer> m_server;
  QTimer m_flushTimer;
  std::chrono::steady_clock::time_point m_flushUntil;
  bool m_restarting = false;
};
