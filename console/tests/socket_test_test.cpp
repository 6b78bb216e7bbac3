// The IP check: listening on the port (unless skipped) and connecting to
// the address, on this machine's loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/desktop/SocketTest.h"
#include "testing/ServerSupport.h"

namespace {

// A socket listening on 127.0.0.1 at a free port for the test's life.
class LoopbackListener {
 public:
  // The port in the zeroed address is 0, which makes the system pick a free one at bind;
  // getsockname then reads back which one it was.
  LoopbackListener() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_fd, 5);
    // Passed in as the size of the buffer and overwritten with the size of the address returned.
    socklen_t length = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  // Closing the socket frees the port, so the listener must outlive the checks that connect to it.
  ~LoopbackListener() { ::close(m_fd); }
  int Port() const { return m_port; }

 private:
  int m_fd = -1;
  int m_port = 0;
};

// Runs one check on a fresh object and returns 1 when the address was reached, 0 otherwise. With
// skipListen 0 the check opens the listener itself; with 1 it relies on one that is already there.
int Check(const std::string& address, int port, int skipListen) {
  CSocketTest test;
  test.SetAddress(address);
  test.SetPort(port);
  test.SetSkipListen(skipListen);
  return test.Run();
}

TEST(SocketTest, PortsOutsideTheRangeFailAtOnce) {
  for (const int port : {0, -1, 65536}) {
    EXPECT_EQ(Check("127.0.0.1", port, 0), 0) << port;
    EXPECT_EQ(Check("127.0.0.1", port, 1), 0) << port;
  }
}

// Nobody else listens on a free port, so the connection can only reach the check's own listener.
TEST(SocketTest, ListeningItselfReachesAFreePort) {
  EXPECT_EQ(Check("localhost", server_test::FreePort(), 0), 1);
  EXPECT_EQ(Check("127.0.0.1", server_test::FreePort(), 0), 1);
}

TEST(SocketTest, SkippingTheListenerNeedsSomeoneListening) {
  EXPECT_EQ(Check("127.0.0.1", server_test::FreePort(), 1), 0);
  const LoopbackListener server;
  EXPECT_EQ(Check("127.0.0.1", server.Port(), 1), 1);
  EXPECT_EQ(Check("localhost", server.Port(), 1), 1);
}

// Connecting alone would succeed here, as the test before shows; the 0 comes from the listening
// step.
TEST(SocketTest, APortInUseCannotBeListenedOn) {
  const LoopbackListener server;
  EXPECT_EQ(Check("127.0.0.1", server.Port(), 0), 0);
}

// The second run has to bind the same port again, which a listener left over from the first would
// prevent.
TEST(SocketTest, NothingStaysBoundAfterTheCheck) {
  const int port = server_test::FreePort();
  ASSERT_EQ(Check("127.0.0.1", port, 0), 1);
  // The server can take the port at once.
  ASSERT_EQ(Check("127.0.0.1", port, 0), 1);
}

// The refused addresses are tried against a live listener, so a missing server cannot explain the
// 0. They are the empty string and names with quotes, angle brackets, an ampersand or white space.
// Colons, dots, hyphens and the percent sign of an IPv6 zone stay allowed.
TEST(SocketTest, AddressesThatWouldChangeTheConfigurationAreRefused) {
  const LoopbackListener server;
  for (const char* address : {"", "local\"host", "a<b", "a&b", "a>b", "it's", "two words", "tab\there"}) {
    EXPECT_FALSE(IsAcceptableHostName(address)) << address;
    EXPECT_EQ(Check(address, server.Port(), 1), 0) << address;
  }
  for (const char* address : {"localhost", "127.0.0.1", "::1", "dict-server.example.org", "fe80::1%eth0"}) {
    EXPECT_TRUE(IsAcceptableHostName(address)) << address;
  }
}

// The first call of each setter shows the starting value: an empty address, port 0 and listening
// not skipped.
TEST(SocketTest, SettersReturnThePreviousValue) {
  CSocketTest test;
  EXPECT_EQ(test.SetAddress("a"), "");
  EXPECT_EQ(test.SetAddress("b"), "a");
  EXPECT_EQ(test.SetPort(5), 0);
  EXPECT_EQ(test.SetPort(6), 5);
  EXPECT_EQ(test.SetSkipListen(1), 0);
  EXPECT_EQ(test.GetSkipListen(), 1);
}

}  // namespace
