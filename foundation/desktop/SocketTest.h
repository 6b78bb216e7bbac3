#pragma once
// CSocketTest: the IP check run before new connection data are taken over.
// It makes this machine listen on the port itself (unless the running server
// already serves that port) and then connects to the address and port from
// a second socket, so a success means clients can reach this machine there.
// Nothing is sent. The check's wait dialog (CIPCheckDlg) runs it.
#include <chrono>
#include <string>
#include <string_view>

// True when `address` may be taken as a server address: not empty, and
// without the characters that would change the meaning of the XML it is
// written into (the double quote, "'", "<", ">" and "&") or control
// characters and blanks, which no host name or address holds.
bool IsAcceptableHostName(std::string_view address);

class CSocketTest {
 public:
  // Longest time a connect may take before the check counts as failed.
  static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10000};

  CSocketTest() = default;
  virtual ~CSocketTest() = default;
  CSocketTest(const CSocketTest&) = delete;
  CSocketTest& operator=(const CSocketTest&) = delete;

  // Runs the check: 1 when the address and port were reached, 0 otherwise
  // (port outside 1..65535, an address IsAcceptableHostName refuses, the
  // port already taken on this machine when listening is not skipped, an
  // address that does not resolve, a refused or unreachable connection, no
  // connection within the time-out). Every address the name resolves to is
  // tried in turn. The listening socket takes IPv4 and IPv6 connections on
  // every local address and reuses the address; both sockets are closed
  // before Run returns, so nothing stays bound to the port. Blocks for at
  // most the connect time-out; safe to call on a worker thread (it touches
  // nothing but its own sockets and this object).
  virtual int Run();

  // The setters return the previous value.
  virtual std::string GetAddress() const { return m_address; }
  virtual std::string SetAddress(std::string_view address);
  virtual int GetPort() const { return m_port; }
  virtual int SetPort(int port);
  virtual int GetSkipListen() const { return m_skipListen; }
  virtual int SetSkipListen(int skip);

  void SetConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }

 private:
  std::string m_address;
  int m_port = 0;
  int m_skipListen = 0;
  std::chrono::milliseconds m_connectTimeout = kDefaultConnectTimeout;
};
