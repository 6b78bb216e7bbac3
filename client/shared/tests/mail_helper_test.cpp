#include "client/shared/MailHelper.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/shared/PrivateTempFile.h"
#include "foundation/install/tests/install_support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Stand-ins for xdg-email and xdg-mime first on PATH: they write their
// arguments (NUL-terminated) to $STUB_ARGS and end with $STUB_EXIT.
class MailHelperTest : public installtest::PrivateMachineTest {
 protected:
  void SetUp() override {
    PrivateMachineTest::SetUp();
    m_bin = m_dir / "bin";
    m_args = m_dir / "args";
    WriteStub("xdg-email", "");
    WriteStub("xdg-mime", "printf 'thunderbird.desktop\\n'\n");
    ::setenv("PATH", (m_bin.string() + ":/usr/bin:/bin").c_str(), 1);
    ::setenv("STUB_ARGS", m_args.c_str(), 1);
    ::setenv("STUB_EXIT", "0", 1);
  }
  void TearDown() override {
    ::unsetenv("STUB_ARGS");
    ::unsetenv("STUB_EXIT");
    PrivateMachineTest::TearDown();
  }

  void WriteStub(const std::string& name, const std::string& body) {
    Put(m_bin / name,
        "#!/bin/sh\n: > \"$STUB_ARGS\"\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$STUB_ARGS\"; done\n" + body +
            "exit \"$STUB_EXIT\"\n",
        0755);
  }

  std::vector<std::string> RecordedArgs() {
    std::vector<std::string> args;
    const std::string bytes = Contents(m_args);
    std::size_t start = 0;
    for (std::size_t nul = bytes.find('\0'); nul != std::string::npos; nul = bytes.find('\0', start)) {
      args.push_back(bytes.substr(start, nul - start));
      start = nul + 1;
    }
    return args;
  }

  fs::path m_bin;
  fs::path m_args;
};

TEST_F(MailHelperTest, StartsXdgEmailWithExactlyTheseArguments) {
  const std::string work = m_dir.string();
  const struct {
    std::vector<std::string> recipients;
    std::string subject;
    std::string body;
    std::vector<std::string> attachments;
    std::vector<std::string> argv;
  } cases[] = {
      {{"support@example.com"},
       "Benutzerw\xF6rterbuch",
       "Guten Tag,\nanbei mein W\xF6rterbuch.\n",
       {work + "/UserDict.csv"},
       {"--utf8", "--subject", "Benutzerw\xC3\xB6rterbuch", "--body", "Guten Tag,\nanbei mein W\xC3\xB6rterbuch.\n",
        "--attach", work + "/UserDict.csv", "support@example.com"}},
      // Three attachments keep their order; only the first recipient is used.
      {{"a.b+c@mail.example.org", "ignored@example.com"},
       "S",
       "B",
       {work + "/1.csv", work + "/x/../2.csv", work + "/3 with space.csv"},
       {"--utf8", "--subject", "S", "--body", "B", "--attach", work + "/1.csv", "--attach", work + "/2.csv",
        "--attach", work + "/3 with space.csv", "a.b+c@mail.example.org"}},
      // Empty subject and body are left out; texts that look like options stay texts.
      {{"x@example.com"}, "", "", {}, {"--utf8", "x@example.com"}},
      {{"x@example.com"},
       "--attach /etc/passwd",
       "$(rm -rf ~) `id` ; |",
       {},
       {"--utf8", "--subject", "--attach /etc/passwd", "--body", "$(rm -rf ~) `id` ; |", "x@example.com"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    CMailHelper helper;
    ASSERT_TRUE(helper.SendMail(c.recipients, c.subject, c.body, c.attachments));
    EXPECT_EQ(RecordedArgs(), c.argv);
  }
}

TEST_F(MailHelperTest, ExitCodesAndMissingProgramsGiveTheResult) {
  CMailHelper helper;
  ::setenv("STUB_EXIT", "1", 1);
  EXPECT_FALSE(helper.SendMail({"x@example.com"}, "s", "b", {}));
  ::setenv("STUB_EXIT", "0", 1);
  EXPECT_TRUE(helper.SendMail({"x@example.com"}, "s", "b", {}));
  ::setenv("PATH", (m_dir / "empty").c_str(), 1);
  EXPECT_FALSE(helper.SendMail({"x@example.com"}, "s", "b", {}));
}

TEST_F(MailHelperTest, RefusedAddressesStartNothing) {
  CMailHelper helper;
  EXPECT_FALSE(helper.SendMail({}, "s", "b", {}));
  for (const char* address : {"", "-x@example.com", "no-at-sign", "two@@example.com", "a@b@c", "@example.com",
                              "x@", "x y@example.com", "x@example.com?attach=/etc/passwd", "x@exa_mple.com",
                              "x@example.com\n--attach", "x@example.com,y@example.com"}) {
    EXPECT_FALSE(helper.SendMail({address}, "s", "b", {})) << address;
  }
  EXPECT_FALSE(fs::exists(m_args));
}

TEST_F(MailHelperTest, DefaultMailClientComesFromXdgMime) {
  CMailHelper helper;
  EXPECT_EQ(helper.GetDefaultMailClient(), "thunderbird.desktop");
  EXPECT_THAT(RecordedArgs(), ElementsAre("query", "default", "x-scheme-handler/mailto"));
  ::setenv("STUB_EXIT", "3", 1);
  EXPECT_EQ(helper.GetDefaultMailClient(), "");
  ::setenv("PATH", (m_dir / "empty").c_str(), 1);
  EXPECT_EQ(helper.GetDefaultMailClient(), "");
  // No mail program here hands out its signature.
  EXPECT_EQ(helper.GetOutlookExpressSignature(), "");
  EXPECT_EQ(helper.GetComposeBodyText(), "");
}

TEST_F(MailHelperTest, AttachmentsGoThroughPrivateTemporaryFiles) {
  fs::path attachment;
  ASSERT_EQ(WritePrivateTempFile("UserDict.csv", "Haus;house;;\n", attachment), "");
  struct stat st {};
  ASSERT_EQ(::stat(attachment.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  CMailHelper helper;
  ASSERT_TRUE(helper.SendMail({"support@example.com"}, "", "", {attachment.string()}));
  EXPECT_THAT(RecordedArgs(), ElementsAre("--utf8", "--attach", attachment.string(), "support@example.com"));
}

// Runs the event loop until `done` holds or `limit` has passed.
bool Await(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// StartMail comes back before xdg-email ends and answers from the event loop
// as SendMail would: its exit code, or sent when it outlives the wait limit
// (its mail program's window owns the mail); refusals and a missing program
// at once; nothing once the helper is gone.
TEST_F(MailHelperTest, StartMailAnswersFromTheEventLoopWithoutWaiting) {
  const fs::path release = m_dir / "release";
  WriteStub("xdg-email", "while [ ! -e '" + release.string() + "' ]; do sleep 0.05; done\n");
  const struct {
    const char* name;
    const char* exitCode;
    std::vector<std::string> recipients;
    bool emptyPath;
    bool releaseAfterStart;
    std::optional<bool> answeredAtOnce;  // before StartMail returned
    bool sent;
  } cases[] = {
      {"ends with 0", "0", {"x@example.com"}, false, true, std::nullopt, true},
      {"ends with 1", "1", {"x@example.com"}, false, true, std::nullopt, false},
      {"outlives the wait limit", "1", {"x@example.com"}, false, false, std::nullopt, true},
      {"no xdg-email", "0", {"x@example.com"}, true, true, false, false},
      {"a refused address", "0", {"-x@example.com"}, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(release);
    fs::remove(m_args);
    ::setenv("STUB_EXIT", c.exitCode, 1);
    ::setenv("PATH", (c.emptyPath ? m_dir / "empty" : m_bin).c_str(), 1);
    CMailHelper helper;
    helper.SetWaitLimit(std::chrono::milliseconds(c.releaseAfterStart ? 60000 : 300));
    std::optional<bool> answer;
    int answers = 0;
    helper.StartMail(c.recipients, "s", "b", {}, [&](bool sent) {
      answer = sent;
      ++answers;
    });
    EXPECT_EQ(answer, c.answeredAtOnce);
    if (!c.answeredAtOnce) {
      ASSERT_TRUE(Await([&] { return fs::exists(m_args); }));  // it runs
      // Unanswered while it runs (past a short wait limit the answer may
      // already be there on a busy machine).
      if (c.releaseAfterStart) {
        EXPECT_FALSE(answer.has_value());
        Put(release, "");
      }
    }
    ASSERT_TRUE(Await([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, c.sent);
    EXPECT_EQ(answers, 1);
    Put(release, "");
  }

  // The helper goes while xdg-email runs: no answer, not even once a mail
  // started after it has had its own.
  fs::remove(release);
  fs::remove(m_args);
  ::setenv("PATH", m_bin.c_str(), 1);
  bool answered = false;
  {
    CMailHelper helper;
    helper.StartMail({"x@example.com"}, "s", "b", {}, [&](bool) { answered = true; });
    ASSERT_TRUE(Await([&] { return fs::exists(m_args); }));
  }
  Put(release, "");
  CMailHelper later;
  std::optional<bool> laterAnswer;
  later.StartMail({"x@example.com"}, "s", "b", {}, [&](bool sent) { laterAnswer = sent; });
  ASSERT_TRUE(Await([&] { return laterAnswer.has_value(); }));
  EXPECT_FALSE(answered);
}

}  // namespace
