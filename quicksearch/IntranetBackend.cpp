#include "quicksearch/IntranetBackend.h"

#include "foundation/PrintfFormat.h"
#include "quicksearch/HttpHelper.h"
#include "quicksearch/PasswordStore.h"
#include "quicksearch/QuickSearchStrings.h"

using namespace quicksearch;

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char c : text) {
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

bool CIntranetBackend::DisconnectFromIE() {
  m_host.Trace("CKelmoradOfficeIntDlg::DisconnectFromIE entered");
  std::string reply, error;
  std::uint32_t status = 0;
  CHttpHelper().Get(BuildLogoutUrl(), reply, error, &status, nullptr, kAgent, m_nTimeout);
  m_host.Trace("CKelmoradOfficeIntDlg::DisconnectFromIE exit");
  return true;
}

void CIntranetBackend::ReportConnectionFailure(const std::string& error, std::uint32_t status) {
  std::string message;
  FormatPrintfRuntime(m_host.LoadString(IDS_CONNECTION_FAILED), message, error, static_cast<int>(status),
                      m_strServerUrl);
  m_host.Trace(message);
  if (m_host.AskQuestion(message, m_host.LoadString(IDS_CONNECTION_FAILED_TITLE))) m_host.OpenUrl(m_strServerUrl);
}

bool CIntranetBackend::HandleErrorReply(const CSearchReply& reply) {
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
    if (!m_host.RunAuthenticationDialog(request)) return false;
    m_strUserName = std::move(request.m_strUserName);
    m_strPassword = std::move(request.m_strPassword);
    StoreQuickSearchCredentials(m_strUserName, m_strPassword);
    m_host.Repaint();
    return true;
  }
  m_strUserName.clear();
  m_strPassword.clear();
  StoreQuickSearchCredentials(m_strUserName, m_strPassword);
  m_host.ShowMessage(message, 0, "");
  return false;
}

bool CIntranetBackend::SendSearchToIE(const std::string& searchWord, const std::string& likePattern,
                                      std::vector<CResultEntry>& results) {
  m_host.Trace("CKelmoradOfficeIntDlg::SendSearchToIE entered");
  for (;;) {
    const std::string request = BuildSearchUrl(searchWord, likePattern, true);
    const std::string logged = BuildSearchUrl(searchWord, likePattern, false);
    m_host.Trace("trying url " + logged);
    std::string replyText, error;
    std::uint32_t status = 0;
    CHttpHelper http;
    const int code = http.Get(request, replyText, error, &status, nullptr, kAgent, m_nTimeout);
    if (code != CHttpHelper::kOk || replyText.empty()) {
      ReportConnectionFailure(error, status);
      return false;
    }
    m_host.Trace("Verbinung zu " + logged + " ok");
    CSearchReply reply;
    // An error page of the web server (no `xml`) counts as a failed
    // connection, so it is never sent again without end.
    if (!ParseSearchReply(std::move(replyText), http.GetContentType(), reply)) {
      ReportConnectionFailure("no XML reply", status);
      return false;
    }
    if (reply.m_bError) {
      if (HandleErrorReply(reply)) continue;
      return false;
    }
    if (reply.m_bHasSearchId) m_nSearchId = reply.m_nSearchId > INT32_MAX - 2 ? INT32_MAX : reply.m_nSearchId + 2;
    if (reply.m_bHasSessionId) m_strSessionId = reply.m_strSessionId;
    for (CResultEntry& entry : reply.m_arrResults) results.push_back(std::move(entry));
    m_host.Trace("CKelmoradOfficeIntDlg::SendSearchToIE exit");
    return true;
  }
}
