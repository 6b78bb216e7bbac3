/*
 * Keeps the token and port of one login attempt together with the reason it failed, and words that
 * reason for the administrator. Begin starts the attempt; FailureOfToken only translates the
 * token's state, so its result counts once the caller stores it with SetFailure, and FailureText
 * words the stored failure.
 */
#include "console/AdminLoginRecord.h"

#include "console/AdminDeskApp.h"
#include "console/ConsoleStrings.h"
#include "foundation/PrintfFormat.h"
#include "foundation/SystemErrors.h"
#include "platform/text/Cp1252.h"

using namespace console;

void CAdminLoginRecord::Begin(const CLoginToken& token, int port) {
  m_token = token;
  m_port = port;
  // Resets what an earlier login left, so an attempt that ends before any connection is reported
  // as having no server.
  m_failure = AdminLoginFailure::NoServer;
}

AdminLoginFailure CAdminLoginRecord::FailureOfToken() const {
  switch (m_token.state) {
    case CLoginToken::State::Ok: return AdminLoginFailure::None;
    case CLoginToken::State::Missing: return AdminLoginFailure::TokenMissing;
    case CLoginToken::State::Unreadable: return AdminLoginFailure::TokenUnreadable;
    case CLoginToken::State::Invalid: return AdminLoginFailure::TokenInvalid;
  }
  return AdminLoginFailure::TokenInvalid;
}

std::string CAdminLoginRecord::FailureText(const CAdminDeskApp& app, const std::string& userName) const {
  const std::string path = platform::Utf8To1252(m_token.path.string());
  // A system error number takes precedence and is worded in the console's language; with 0 the
  // token's own reason is used.
  const std::string reason = m_token.error != 0 ? SystemErrorMessage(m_token.error, app.GetLanguage())
                                                : platform::Utf8To1252(m_token.reason);
  std::string text;
  switch (m_failure) {
    case AdminLoginFailure::None:
    case AdminLoginFailure::NoServer: return app.Text(IDS_NO_CONNECTION);
    case AdminLoginFailure::TokenMissing:
      FormatPrintfRuntime(app.Text(IDS_LOGIN_TOKEN_MISSING), text, m_port, path);
      break;
    case AdminLoginFailure::TokenUnreadable:
      // The arguments must fit the placeholders of the text in number, order and type, in each
      // language.
      FormatPrintfRuntime(app.Text(IDS_LOGIN_TOKEN_UNREADABLE), text, m_port, path, reason, userName);
      break;
    case AdminLoginFailure::TokenInvalid:
      FormatPrintfRuntime(app.Text(IDS_LOGIN_TOKEN_INVALID), text, m_port, path);
      break;
    case AdminLoginFailure::TokenRefused:
      FormatPrintfRuntime(app.Text(IDS_LOGIN_TOKEN_REFUSED), text, m_port, path);
      break;
  }
  return text;
}
