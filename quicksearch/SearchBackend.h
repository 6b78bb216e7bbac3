#pragma once
// Where the quick-search tool searches. One code base, two builds: the
// intranet build asks the intranet pages over HTTP (CIntranetBackend), the
// build the desktop client carries asks the accessor (CAccessorBackend). A
// program gets its backend from CreateSearchBackend, which the library it
// links (quicksearch_intranet or quicksearch_accessor) defines.
//
// A backend runs on the tool's one thread; a request that waits for a server
// goes through the host's RunRequest, so the tool's event loop goes on
// meanwhile. It reports failures to the user itself, through its host,
// before it returns.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quicksearch/SearchReply.h"

// What the authentication dialog (CAuthenticationDialog) is given and gives back.
struct CAuthenticationRequest {
  std::string m_strLanguage;      // the dialog's language: the window's
  std::string m_strErrorMessage;  // the server's message (plain text)
  std::string m_strContact;       // administrator's name, phone, e-mail joined by ", "
  std::string m_strUserName;      // in: the login in use; out: what the user entered
  std::string m_strPassword;      // the same; shown masked, never logged
};

// What a backend asks of the tool.
class CSearchHost {
 public:
  virtual ~CSearchHost() = default;
  // The source language of the search direction, "DE" or "EN".
  virtual std::string GetDictSourceLanguage() const = 0;
  // The user-interface language ("DE", "EN", "FR").
  virtual std::string GetLanguage() const = 0;
  // A text of the tool's string table in the user-interface language.
  virtual std::string LoadString(std::uint32_t id) const = 0;
  // Writes a trace line (when the trace is on).
  virtual void Trace(std::string_view line) = 0;
  // The tool's message dialog: `text`, `code` shown when not 0, `caption` as title.
  virtual void ShowMessage(const std::string& text, std::uint32_t code, const std::string& caption) = 0;
  // The tool's question dialog; true for Yes.
  virtual bool AskQuestion(const std::string& text, const std::string& title) = 0;
  // The authentication dialog, modal; true for OK (the request then holds the entries).
  virtual bool RunAuthenticationDialog(CAuthenticationRequest& request) = 0;
  // Opens an http or https address in the user's browser.
  virtual void OpenUrl(const std::string& url) = 0;
  // Repaints the tool's window at once (after a dialog closed over it).
  virtual void Repaint() = 0;
  // Runs `request`, which may wait long for a server. A host with an event
  // loop keeps it going meanwhile (the window paints, other programs get the
  // clipboard the tool holds, the exit command arrives): `request` then runs
  // on a thread of its own and must not touch what the host's thread uses.
  // Here: runs it at once.
  virtual void RunRequest(const std::function<void()>& request) { request(); }
};

class CSearchBackend {
 public:
  virtual ~CSearchBackend() = default;
  // Starts a session; true when searches may follow (the intranet's always).
  virtual bool Connect() = 0;
  // Ends the session (logout); the next search starts a new one.
  virtual bool Disconnect() = 0;
  // One search: `searchWord` (empty for the extended mode) or `likePattern`
  // (the word in the extended mode). True when a reply with results (maybe
  // none) was read; they are appended to `results`. False when it failed: the
  // failure has been shown, or the user cancelled the login.
  virtual bool SendSearch(const std::string& searchWord, const std::string& likePattern,
                          std::vector<CResultEntry>& results) = 0;
  // Cuts a request under way short (the program is ending): the call then
  // returns false at once and reports nothing. The next call starts afresh.
  virtual void Cancel() {}
  // The logout at the program's end: as Disconnect, bounded to a few seconds.
  virtual bool DisconnectForExit() { return Disconnect(); }
};

// The backend this program was built with. `serverUrl` is the intranet
// server's address (the slot's); the accessor build does not use it.
std::unique_ptr<CSearchBackend> CreateSearchBackend(CSearchHost& host, const std::string& serverUrl);
// "intranet" or "accessor".
const char* SearchBackendName();
