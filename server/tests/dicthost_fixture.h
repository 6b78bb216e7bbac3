#pragma once
// The base fixture of the tests that run a DictHost process of their own.
// Apart from testing/ServerSupport.h, which the benchmarks link without GoogleTest.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "testing/ServerSupport.h"

namespace server_test {

// Each test gets a fresh isolated folder and a host listening on a free
// port, stopped after the test.
class DictHostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = std::make_unique<TempFolder>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    IsolateEnvironment(m_folder->Path());
    std::filesystem::create_directories(m_folder->Path() / "program");
    m_host = std::make_unique<DictHostProcess>(m_folder->Path() / "program", FreePort());
    if (!ConnectionAttributes().empty()) {
      m_host->SetConnectionAttributes(ConnectionAttributes());
      m_host->WriteConfig(m_host->Port());
    }
    ASSERT_TRUE(m_host->Start());
    ASSERT_TRUE(m_host->WaitListening()) << m_host->ErrorOutput();
  }

  void TearDown() override {
    if (m_host) m_host->Stop();
  }

  // Extra attributes of the host's <connection> element.
  virtual std::string ConnectionAttributes() const { return {}; }

  // A connected client that logged in with `session`; the login reply in
  // `reply` when given.
  std::unique_ptr<TestClient> LoggedIn(const std::string& session, std::string* reply = nullptr) {
    auto client = std::make_unique<TestClient>();
    EXPECT_TRUE(client->Connect(m_host->Port()));
    EXPECT_TRUE(client->Send(LoginRequest(session)));
    const auto answer = client->ReceiveContaining("type=\"login\"");
    EXPECT_TRUE(answer.has_value());
    if (reply && answer) *reply = *answer;
    return client;
  }

  std::unique_ptr<TempFolder> m_folder;
  std::unique_ptr<DictHostProcess> m_host;
};

}  // namespace server_test
