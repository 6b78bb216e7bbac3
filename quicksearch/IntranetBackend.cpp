/*
 * Builds the query addresses for search and logout, sends them through the host and turns the
 * outcome into result entries or a message for the user. SendSearchToIE is the main path: it
 * builds the address from the login, session id and search id held as members, fetches it with Get
 * and parses the reply. HandleErrorReply changes those same members, so a repeated search goes out
 * with a new address. Logout shares Get and the cancel flag but reports nothing to the user.
 */
#include "quicksearch/IntranetBackend.h"

#include <algorithm>

#include "foundation/PrintfFormat.h"
#include "quicksearch/PasswordStore.h"
#include "quicksearch/QuickSearchStrings.h"

using namespace quicksearch;

// Encoding keeps a value from ending its own parameter: "a&b" becomes "a%26b", a space "%20", a
// plus sign "%2B".
std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Three output characters per byte is the worst case, so the loop needs no reallocation.
  out.reserve(text.size() * 3);
  for (char c : text) {
    // Plain char may be signed, and a negative value would index outside kHex. As unsigned, byte
    // 0xE4 gives 14 and 4, hence "%E4".
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  return out;
}

// The host is kept by reference and must outlive this object.
CIntranetBackend::CIntranetBackend(CSearchHost& host, std::string serverUrl)
    : m_host(host), m_strServerUrl(std::move(serverUrl)) {
  LoadQuickSearchCredentials(m_strUserName, m_strPassword);
}

void CIntranetBackend::SetLogin(std::string userName, std::string password) {
  m_strUserName = std::move(userName);
  m_strPassword = std::move(password);
}

std::string CIntranetBackend::BuildSearchUrl(const std::string& searchWord, const std::string& likePattern,
                                             bool withPassword) const {
  // Every text value is encoded; the search id is plain digits and the server address goes in
  // unchanged. Before the first good reply SESSIONID is sent with an empty value.
  return m_strServerUrl + "/asp/OfficeInt.asp?USERNAME=" + PercentEncode(m_strUserName) +
         "&PASSWORD=" + (withPassword ? PercentEncode(m_strPassword) : std::string()) +
         "&SEARCHWORD=" + PercentEncode(searchWord) + "&LIKEPATTERN=" + PercentEncode(likePattern) +
         "&DICSOURCELANGUAGE=" + PercentEncode(m_host.GetDictSourceLanguage()) +
         "&LANGUAGE=" + PercentEncode(m_host.GetLanguage()) + "&SESSIONID=" + PercentEncode(m_strSessionId) +
         "&SEARCHID=" + std::to_string(m_nSearchId);
}

std::string CIntranetBackend::BuildLogoutUrl() const {
  return m_strServerUrl + "/asp/OfficeInt.asp?USERNAME=" + PercentEncode(m_strUserName) +
         "&PASSWORD=" + PercentEncode(m_strPassword) + "&COMMAND=LOGOUT&SESSIONID=" + PercentEncode(m_strSessionId);
}

bool CIntranetBackend::ConnectToIE() {
  m_host.Trace("CKelmoradOfficeIntDlg::ConnectToIE entered");
  m_strSessionId.clear();
  m_nSearchId = 1;
  m_host.Trace("CKelmoradOfficeIntDlg::ConnectToIE exit");
  return true;
}

std::string TransferErrorText(const CSearchHost& host, int code, std::uint32_t status, std::uint32_t timeout,
                              bool tooLarge) {
  std::string text;
  // Tested before the code, because an oversized reply arrives as the general code 2 and would
  // otherwise get the default text. The limit is shown in units of 2^20 bytes, here 8.
  if (tooLarge) {
    FormatPrintfRuntime(host.LoadString(IDS_REPLY_TOO_LARGE), text,
                        static_cast<int>(CHttpHelper::kMaxReplySize >> 20));
    return text;
  }
  switch (code) {
    case CHttpHelper::kClientError:
    case CHttpHelper::kServerError:
      FormatPrintfRuntime(host.LoadString(IDS_HTTP_STATUS), text, static_cast<int>(status));
      return text;
    case CHttpHelper::kErrorTimeout:
      // Rounded up to whole seconds: 60000 gives 60, 1500 gives 2, and 1 gives 1 rather than 0.
      FormatPrintfRuntime(host.LoadString(IDS_TRANSFER_TIMEOUT), text, static_cast<int>((timeout + 999) / 1000));
      return text;
    case CHttpHelper::kNotOpened: return host.LoadString(IDS_INVALID_ADDRESS);
    case CHttpHelper::kErrorNameNotResolved: return host.LoadString(IDS_NAME_NOT_RESOLVED);
    case CHttpHelper::kErrorCannotConnect: return host.LoadString(IDS_CANNOT_CONNECT);
    case CHttpHelper::kErrorConnectionAborted: return host.LoadString(IDS_CONNECTION_ABORTED);
    case CHttpHelper::kErrorInvalidCa: return host.LoadString(IDS_CERTIFICATE_NOT_TRUSTED);
    case CHttpHelper::kErrorInvalidServerResponse: return host.LoadString(IDS_INVALID_SERVER_RESPONSE);
    case CHttpHelper::kErrorRedirectFailed: return host.LoadString(IDS_TOO_MANY_REDIRECTS);
    case CHttpHelper::kErrorSecureChannel: return host.LoadString(IDS_SECURE_CONNECTION_FAILED);
    default:
      FormatPrintfRuntime(host.LoadString(IDS_TRANSFER_FAILED), text, code);
      return text;
  }
}

// The lambda writes into local variables by reference, so RunRequest must not return before it has
// finished. If the lambda is not run at all, the code keeps its initial kCancelled and a search
// ends without a message.
CIntranetBackend::CTransfer CIntranetBackend::Get(const std::string& url, std::uint32_t timeout) {
  CTransfer transfer;
  m_host.RunRequest([&] {
    CHttpHelper http;
    transfer.m_nCode = http.Get(url, transfer.m_strReply, transfer.m_strError, &transfer.m_nStatus, &m_cancel,
                                kAgent, timeout);
    transfer.m_strContentType = http.GetContentType();
    transfer.m_bTooLarge = http.IsReplyTooLarge();
  });
  return transfer;
}

bool CIntranetBackend::Logout(std::uint32_t timeout) {
  m_host.Trace("CKelmoradOfficeIntDlg::DisconnectFromIE entered");
  // A flag left set by an earlier Cancel would make the helper return 13 without sending the
  // logout.
  m_cancel = false;
  Get(BuildLogoutUrl(), timeout);
  m_host.Trace("CKelmoradOfficeIntDlg::DisconnectFromIE exit");
  return true;
}

bool CIntranetBackend::DisconnectFromIE() { return Logout(m_nTimeout); }

// The smaller value wins: the default 60000 becomes 3000, while a time-out already set to 500
// stays 500.
bool CIntranetBackend::DisconnectForExit() { return Logout(std::min(m_nTimeout, kExitTimeout)); }

void CIntranetBackend::ReportConnectionFailure(const std::string& reason, std::uint32_t status) {
  std::string message;
  // The text names only the server address, not the request address, which holds the password. The
  // status is 0 when no HTTP status arrived.
  FormatPrintfRuntime(m_host.LoadString(IDS_CONNECTION_FAILED), message, reason, static_cast<int>(status),
                      m_strServerUrl);
  m_host.Trace(message);
  if (m_host.AskQuestion(message, m_host.LoadString(IDS_CONNECTION_FAILED_TITLE))) m_host.OpenUrl(m_strServerUrl);
}

bool CIntranetBackend::HandleErrorReply(const CSearchReply& reply) {
  // Reset before the dialog opens, so a search sent again afterwards starts without the rejected
  // session.
  m_strSessionId.clear();
  m_nSearchId = 1;
  const std::string message = ErrorReplyMessage(reply);
  if (IsAuthenticationErrorCode(reply.m_strErrorCode)) {
    CAuthenticationRequest request;
    request.m_strLanguage = m_host.GetLanguage();
    request.m_strErrorMessage = message;
    request.m_strContact = reply.m_strSAName + ", " + reply.m_strSAPhone + ", " + reply.m_strSAEmail;
    request.m_strUserName = m_strUserName;
    request.m_strPassword = m_strPassword;
    // When the dialog is declined, the login in use and the stored one stay as they were.
    if (!m_host.RunAuthenticationDialog(request)) return false;
    m_strUserName = std::move(request.m_strUserName);
    m_strPassword = std::move(request.m_strPassword);
    StoreQuickSearchCredentials(m_strUserName, m_strPassword);
    m_host.Repaint();
    return true;
  }
  // Later searches send an empty name and password until a new login is entered or set.
  m_strUserName.clear();
  m_strPassword.clear();
  StoreQuickSearchCredentials(m_strUserName, m_strPassword);
  m_host.ShowMessage(message, 0, "");
  return false;
}

// New entries are appended to `results`, which is not emptied first; on false it is unchanged.
bool CIntranetBackend::SendSearchToIE(const std::string& searchWord, const std::string& likePattern,
                                      std::vector<CResultEntry>& results) {
  m_host.Trace("CKelmoradOfficeIntDlg::SendSearchToIE entered");
  // Cleared once, not on each pass, so a Cancel that comes while the login dialog is open still
  // stops the repeated request.
  m_cancel = false;
  for (;;) {
    // Built anew on each pass, since HandleErrorReply may have changed the login and has reset the
    // session.
    const std::string request = BuildSearchUrl(searchWord, likePattern, true);
    const std::string logged = BuildSearchUrl(searchWord, likePattern, false);
    m_host.Trace("trying url " + logged);
    CTransfer transfer = Get(request, m_nTimeout);
    // Tested ahead of the other failures, so that a cancelled search does not raise the connection
    // question.
    if (transfer.m_nCode == CHttpHelper::kCancelled) {
      m_host.Trace("request cancelled");
      return false;
    }
    if (transfer.m_nCode != CHttpHelper::kOk) {
      m_host.Trace("request failed: " + transfer.m_strError);
      ReportConnectionFailure(TransferErrorText(m_host, transfer.m_nCode, transfer.m_nStatus, m_nTimeout,
                                                transfer.m_bTooLarge),
                              transfer.m_nStatus);
      return false;
    }
    if (transfer.m_strReply.empty()) {
      ReportConnectionFailure(m_host.LoadString(IDS_EMPTY_REPLY), transfer.m_nStatus);
      return false;
    }
    m_host.Trace("Verbinung zu " + logged + " ok");
    CSearchReply reply;
    // An error page of the web server (no `xml`) counts as a failed
    // connection, so it is never sent again without end.
    if (!ParseSearchReply(std::move(transfer.m_strReply), transfer.m_strContentType, reply)) {
      ReportConnectionFailure(m_host.LoadString(IDS_NO_XML_REPLY), transfer.m_nStatus);
      return false;
    }
    if (reply.m_bError) {
      if (HandleErrorReply(reply)) continue;
      return false;
    }
    // The limit is checked before adding, since signed overflow is undefined: 5 gives 7,
    // 2147483645 gives 2147483647, and anything larger stays at 2147483647.
    if (reply.m_bHasSearchId) m_nSearchId = reply.m_nSearchId > INT32_MAX - 2 ? INT32_MAX : reply.m_nSearchId + 2;
    if (reply.m_bHasSessionId) m_strSessionId = reply.m_strSessionId;
    for (CResultEntry& entry : reply.m_arrResults) results.push_back(std::move(entry));
    m_host.Trace("CKelmoradOfficeIntDlg::SendSearchToIE exit");
    return true;
  }
}
