#pragma once
// What the console knows of its last login: the administration token it
// read, the port it tried and why the login failed, and the message that
// tells the administrator what is wrong and what to do.
#include <string>

#include "console/LoginToken.h"

class CAdminDeskApp;

// Why the last login failed.
enum class AdminLoginFailure {
  None,
  NoServer,         // nothing to connect to, or the connection ended
  TokenMissing,     // the server runs, its token file is missing
  TokenUnreadable,  // ... this user may not read it (root or group kelmorad may)
  TokenInvalid,     // ... it holds no token
  TokenRefused,     // the server took no login with the token within the wait
};

class CAdminLoginRecord {
 public:
  // A new login with `token` on `port`; it fails with NoServer until told otherwise.
  void Begin(const CLoginToken& token, int port);
  // After a connection to the server: the failure the token's state means
  // (None for a usable token).
  AdminLoginFailure FailureOfToken() const;
  void SetFailure(AdminLoginFailure failure) { m_failure = failure; }
  AdminLoginFailure Failure() const { return m_failure; }
  int Port() const { return m_port; }
  const CLoginToken& Token() const { return m_token; }

  // The connection error for the failure in the language of `app`: 10226
  // when no server runs, else what is wrong with the token and what to do
  // (`userName` is the account to add to the group); the system's reason
  // for an unreadable token in that language where it has one.
  std::string FailureText(const CAdminDeskApp& app, const std::string& userName) const;

 private:
  AdminLoginFailure m_failure = AdminLoginFailure::None;
  CLoginToken m_token;
  int m_port = 0;
};
