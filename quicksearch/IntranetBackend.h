#pragma once
// CIntranetBackend: the quick-search tool's search through the intranet page
// "asp/OfficeInt.asp" below the server address, one HTTP GET per search with
// the login, a session id and a search id, and an XML reply (SearchReply.h).
//
// Session rules:
// - ConnectToIE starts a session: session id "", search id 1; nothing is sent.
// - Each good reply sets the search id to its `searchid` + 2 and takes its
//   `sessionid` (a reply without one leaves that member as it was).
// - Every error reply resets both (session id "", search id 1).
// - DisconnectFromIE sends the logout request; its reply is not looked at.
//
// Failures are shown through the host: a failed transfer (or an empty reply,
// or one without `xml`) as the question "connection failed, open the address
// in the browser?", its reason in the user's language (the transfer's own
// text goes to the trace); a login error (codes ERROR_010, 008, 011, 012) as
// the authentication dialog, after whose OK the search is sent again with the
// new login; any other error reply empties and stores the login and shows the
// message.
//
// Each request runs through the host's RunRequest and is bounded as a whole
// by the time-out (60 s), however slowly the server sends. Cancel cuts a
// request under way short; the logout at the program's end is bounded to
// kExitTimeout.
//
// The password travels in the query of every request (the page's protocol);
// it never reaches the trace: logged requests carry PASSWORD with an empty
// value, the logout request is not logged.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quicksearch/HttpHelper.h"
#include "quicksearch/SearchBackend.h"

// Each byte outside the unreserved characters (A-Z a-z 0-9 - . _ ~) as "%XX",
// the text taken as Windows-1252 bytes.
std::string PercentEncode(std::string_view text);

class CIntranetBackend : public CSearchBackend {
 public:
  static constexpr const char* kAgent = "DravelMonsen CHttpHelper";
  static constexpr std::uint32_t kTimeout = 60000;
  static constexpr std::uint32_t kExitTimeout = 3000;

  // Reads the stored login (LoadQuickSearchCredentials). `serverUrl` is used
  // as it is, the page's path appended.
  CIntranetBackend(CSearchHost& host, std::string serverUrl);

  bool Connect() override { return ConnectToIE(); }
  bool Disconnect() override { return DisconnectFromIE(); }
  bool SendSearch(const std::string& searchWord, const std::string& likePattern,
                  std::vector<CResultEntry>& results) override {
    return SendSearchToIE(searchWord, likePattern, results);
  }
  void Cancel() override { m_cancel = true; }
  bool DisconnectForExit() override;

  bool ConnectToIE();
  bool DisconnectFromIE();
  bool SendSearchToIE(const std::string& searchWord, const std::string& likePattern,
                      std::vector<CResultEntry>& results);

  // The search request for the current members; with `withPassword` false
  // the PASSWORD parameter stays with an empty value (the form the trace gets).
  std::string BuildSearchUrl(const std::string& searchWord, const std::string& likePattern, bool withPassword) const;
  std::string BuildLogoutUrl() const;

  const std::string& GetServerUrl() const { return m_strServerUrl; }
  const std::string& GetUserName() const { return m_strUserName; }
  const std::string& GetSessionId() const { return m_strSessionId; }
  int GetSearchId() const { return m_nSearchId; }
  // Replaces the login in use (not stored).
  void SetLogin(std::string userName, std::string password);
  // The time-out of a request (kTimeout; tests shorten it).
  void SetTimeout(std::uint32_t milliseconds) { m_nTimeout = milliseconds; }

 private:
  // The connection failure: message 10011 with `reason` as a question, the
  // address opened on Yes.
  void ReportConnectionFailure(const std::string& reason, std::uint32_t status);
  // What one GET brought back.
  struct CTransfer {
    int m_nCode = CHttpHelper::kCancelled;
    std::string m_strReply;
    std::string m_strError;
    std::uint32_t m_nStatus = 0;
    std::string m_strContentType;
    bool m_bTooLarge = false;
  };
  // One GET through the host's RunRequest, with the cancel flag.
  CTransfer Get(const std::string& url, std::uint32_t timeout);
  bool Logout(std::uint32_t timeout);
  // An error reply; true when the user entered a new login (send again).
  bool HandleErrorReply(const CSearchReply& reply);

  CSearchHost& m_host;
  std::string m_strServerUrl;
  std::string m_strUserName;
  std::string m_strPassword;
  std::string m_strSessionId;
  int m_nSearchId = 1;
  std::uint32_t m_nTimeout = kTimeout;
  CHttpHelper::CancelFlag m_cancel{false};
};

// Why a request failed, in the host's language: the text for the result
// code `code` of CHttpHelper (the HTTP status of 11 and 12, the time-out in
// whole seconds); with `tooLarge` the reply outgrew the helper's size limit.
std::string TransferErrorText(const CSearchHost& host, int code, std::uint32_t status, std::uint32_t timeout,
                              bool tooLarge = false);
