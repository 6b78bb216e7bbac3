// CHttpHelper against a loopback responder: line ends, status codes, time-
// outs, cancel, the cache buster, raw requests, XML success documents and
// zipped replies.
#include "quicksearch/HttpHelper.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>

#include "foundation/XmlDoc.h"
#include "platform/fs/WinPath.h"
#include "platform/zip/ZipWriter.h"
#include "quicksearch/tests/quicksearch_support.h"

namespace {

using qs_test::HttpResponder;

constexpr const char* kAgent = "DravelMonsen CHttpHelper";
// The time-out of a request whose outcome is not a time-out: long enough
// never to come first, also on a busy machine.
constexpr std::uint32_t kUsualTimeout = 60000;

// Members are built in this order and destroyed in reverse, so the private home exists before the
// server and the client and outlasts both. The out values are shared by the calls within a test
// and are not reset in between: a check after a call relies on that call having written them, and
// an empty m_result after a failure can mean that older content was cleared.
class HttpHelperTest : public ::testing::Test {
 protected:
  qs_test::PrivateHome m_home{"http"};
  HttpResponder m_server;
  CHttpHelper m_http;
  std::string m_result, m_error;
  std::uint32_t m_status = 0;
};

TEST_F(HttpHelperTest, GetEndsEveryLineWithCrLf) {
  struct Case {
    std::string body;
    std::string expected;
  };
  // CR, LF and CRLF each count as one line end, and a last line without an end gets one. In "a\rb"
  // the lone CR becomes CRLF and "b" receives its own, giving "a\r\nb\r\n". The blank line in
  // "a\n\nb" survives, and an empty body stays empty instead of becoming one empty line.
  const Case cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\rb", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\n\nb", "a\r\n\r\nb\r\n"},
      {"", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A path of its own for each case keeps the replies apart on the one server.
    const std::string path = "/lines" + std::to_string(n++);
    m_server.Reply(path, c.body, 200, "text/plain");
    EXPECT_EQ(m_http.Get(m_server.BaseUrl() + path, m_result, m_error, &m_status, nullptr, kAgent, kUsualTimeout), 0);
    EXPECT_EQ(m_result, c.expected) << c.body;
    EXPECT_EQ(m_status, 200u);
  }
}

// The client adds the parameter MNO with 32 hex digits to the address. It starts the query with
// "?" when there is none and otherwise goes behind the caller's parameters with "&". Two requests
// for the same page must differ in it, or a cache on the way could answer the second one.
TEST_F(HttpHelperTest, EveryRequestGetsAFreshCacheBuster) {
  m_server.Reply("/page", "x");
  ASSERT_EQ(m_http.Get(m_server.BaseUrl() + "/page", m_result, m_error, nullptr, nullptr, kAgent, kUsualTimeout), 0);
  ASSERT_EQ(
      m_http.Get(m_server.BaseUrl() + "/page?A=1", m_result, m_error, nullptr, nullptr, kAgent, kUsualTimeout), 0);
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(std::regex_match(requests[0].target, std::regex("/page\\?MNO=[0-9A-Fa-f]{32}"))) << requests[0].target;
  EXPECT_TRUE(std::regex_match(requests[1].target, std::regex("/page\\?A=1&MNO=[0-9A-Fa-f]{32}")));
  EXPECT_NE(requests[0].params.at("MNO"), requests[1].params.at("MNO"));
}

// The status range decides the return code: 404 and 418 both give the client error, 503 the server
// error. The exact number is found in the status value and in the message. The body of an error
// page is dropped, unlike in RawRequest.
TEST_F(HttpHelperTest, StatusErrorsGiveTheirCodesWithoutContent) {
  m_server.Reply("/teapot", "error page", 418);
  m_server.Reply("/broken", "error page", 503);
  // No reply is registered for this path, so the responder itself answers 404.
  EXPECT_EQ(m_http.Get(m_server.BaseUrl() + "/missing", m_result, m_error, &m_status, nullptr, kAgent, kUsualTimeout),
            CHttpHelper::kClientError);
  EXPECT_EQ(m_status, 404u);
  EXPECT_EQ(m_error, "HTTP Error #404");
  EXPECT_EQ(m_result, "");
  EXPECT_EQ(m_http.Get(m_server.BaseUrl() + "/teapot", m_result, m_error, &m_status, nullptr, kAgent, kUsualTimeout),
            CHttpHelper::kClientError);
  EXPECT_EQ(m_http.Get(m_server.BaseUrl() + "/broken", m_result, m_error, &m_status, nullptr, kAgent, kUsualTimeout),
            CHttpHelper::kServerError);
  EXPECT_EQ(m_error, "HTTP Error #503");
}

// When the transfer itself fails, the message must not carry the query of the address, because
// callers put a password there. Both a time-out and a refused connection are tested, since each
// builds its message from a different outcome.
TEST_F(HttpHelperTest, TransferFailuresGiveInternetErrorsWithoutTheQuery) {
  m_server.Stall("/stall");
  const std::string secret = "PASSWORD=geheim";
  // The server never completes this reply, so a short time-out of 300 ms is enough and keeps the
  // test quick.
  EXPECT_EQ(m_http.Get(m_server.BaseUrl() + "/stall?" + secret, m_result, m_error, &m_status, nullptr, kAgent, 300),
            CHttpHelper::kErrorTimeout);
  EXPECT_FALSE(m_error.empty());
  EXPECT_EQ(m_error.find("geheim"), std::string::npos) << m_error;

  const int closed = HttpResponder().Port();  // its port is free again once it is gone
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed) + "/x?" + secret;
  EXPECT_EQ(m_http.Get(refused, m_result, m_error, &m_status, nullptr, kAgent, kUsualTimeout),
            CHttpHelper::kErrorCannotConnect);
  EXPECT_EQ(m_error.find("geheim"), std::string::npos) << m_error;
  // A scheme the client does not speak has its own code, so it can be told from a server that
  // cannot be reached.
  EXPECT_EQ(m_http.Get("ftp://127.0.0.1/x", m_result, m_error, &m_status, nullptr, kAgent, kUsualTimeout),
            CHttpHelper::kNotOpened);
}

// A server that sends a byte now and then is never silent, yet the whole
// transfer ends at the time-out: the time-out code, and the transfer's end
// comes long before the reply's (470 bytes at one per 100 ms: 47 s).
TEST_F(HttpHelperTest, TheTimeOutBoundsTheWholeTransferOfASlowServer) {
  m_server.Trickle("/slow", std::string(470, 'x'), std::chrono::milliseconds(100));
  const std::string secret = "PASSWORD=geheim";
  // In 1500 ms about 15 of the 470 bytes can arrive. A time-out that started again with each byte
  // received would never fire here, since the gaps are only 100 ms.
  EXPECT_EQ(m_http.Get(m_server.BaseUrl() + "/slow?" + secret, m_result, m_error, &m_status, nullptr, kAgent, 1500),
            CHttpHelper::kErrorTimeout);
  // The status line came in before the time ran out, so the status is 200 although the call fails.
  // The bytes received so far are not handed out.
  EXPECT_EQ(m_status, 200u);
  EXPECT_EQ(m_result, "");
  EXPECT_EQ(m_error.find("geheim"), std::string::npos) << m_error;
}

// A cancel set while a slow transfer runs ends it at once.
TEST_F(HttpHelperTest, ACancelDuringASlowTransferEndsIt) {
  m_server.Trickle("/slow", std::string(470, 'x'), std::chrono::milliseconds(100));
  // The flag is shared by two threads: the request thread watches it while this thread sets it.
  // The plain variables written by Get, such as the code and the result, may be read only after
  // join.
  CHttpHelper::CancelFlag cancel{false};
  int code = -1;
  std::thread request([&] {
    code = m_http.Get(m_server.BaseUrl() + "/slow", m_result, m_error, &m_status, &cancel, kAgent, 60000);
  });
  // Once the request has reached the server, cancel it.
  for (int i = 0; i < 1000 && m_server.Requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Set after the wait, which lasts at most 1000 times 5 ms, so that the cancel meets a running
  // transfer. Set earlier, it would only repeat the case of a cancel beforehand.
  cancel = true;
  request.join();
  EXPECT_EQ(code, CHttpHelper::kCancelled);
  EXPECT_EQ(m_result, "");
}

TEST_F(HttpHelperTest, ACancelSetBeforehandSendsNothing) {
  m_server.Reply("/page", "x");
  CHttpHelper::CancelFlag cancel{true};
  EXPECT_EQ(m_http.Get(m_server.BaseUrl() + "/page", m_result, m_error, &m_status, &cancel, kAgent, kUsualTimeout),
            CHttpHelper::kCancelled);
  // No reply was received, so the number in the message is 0.
  EXPECT_EQ(m_error, "HTTP Error #0");
  EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(HttpHelperTest, RedirectsAreFollowedAndRepliesAreBounded) {
  m_server.Handle("/old", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/new");
  });
  m_server.Reply("/new", "moved here");
  // The caller sees only the end of the redirect: code 0 and the content of /new, with the line
  // end that Get adds.
  EXPECT_EQ(m_http.Get(m_server.BaseUrl() + "/old", m_result, m_error, &m_status, nullptr, kAgent, kUsualTimeout), 0);
  EXPECT_EQ(m_result, "moved here\r\n");
  EXPECT_FALSE(m_http.IsReplyTooLarge());
  // One byte above the limit, the smallest reply that must be refused.
  m_server.Reply("/huge", std::string(CHttpHelper::kMaxReplySize + 1, 'x'));
  EXPECT_EQ(m_http.Get(m_server.BaseUrl() + "/huge", m_result, m_error, &m_status, nullptr, kAgent, kUsualTimeout),
            CHttpHelper::kFailed);
  EXPECT_EQ(m_error, "Reply too large");
  EXPECT_EQ(m_result, "");
  // kFailed is a general code, also given for an unusable port, so this flag is what lets a caller
  // name the size as the reason.
  EXPECT_TRUE(m_http.IsReplyTooLarge());
}

// RawRequest differs from Get in three ways seen here: the body arrives without an added line end,
// the target carries no cache buster, and the text of an error page is returned along with the
// error code.
TEST_F(HttpHelperTest, RawRequestChecksTheAddressAndReadsErrorPagesToo) {
  struct Case {
    std::string url;
    std::string error;
  };
  // "http:/" has neither the length nor the full scheme, and it is the length that gets reported.
  // The other two are long enough and fail on the scheme.
  const Case bad[] = {{"http:/", "Url to short"}, {"ftp://host/x", "Invalid protocol"}, {"gopher://a", "Invalid protocol"}};
  for (const Case& c : bad) {
    EXPECT_EQ(m_http.RawRequest(c.url, m_result, m_error, &m_status, kAgent), CHttpHelper::kBadAddress) << c.url;
    EXPECT_EQ(m_error, c.error);
  }
  m_server.Reply("/raw/path", "raw body", 200, "text/plain");
  m_server.Handle("/nothing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("not here", "text/plain");
  });
  // The scheme is matched without regard to case.
  EXPECT_EQ(m_http.RawRequest("HTTP://127.0.0.1:" + std::to_string(m_server.Port()) + "/raw/path", m_result, m_error,
                              &m_status, kAgent),
            0);
  EXPECT_EQ(m_result, "raw body");
  EXPECT_EQ(m_server.Requests().back().target, "/raw/path");
  EXPECT_EQ(m_http.RawRequest(m_server.BaseUrl() + "/nothing", m_result, m_error, &m_status, kAgent),
            CHttpHelper::kClientError);
  EXPECT_EQ(m_result, "not here");
  EXPECT_EQ(m_status, 404u);
}

// A port of the address beyond the int range is no port: it does not reach
// the port it would give when cut to 32 bits.
TEST_F(HttpHelperTest, ARawRequestToAPortBeyondTheRangeReachesNoServer) {
  m_server.Reply("/raw/path", "raw body", 200, "text/plain");
  // Adding 2^32 leaves the low 32 bits as they were. With port 8080 the address would name
  // 4294975376, which cut to 32 bits is 8080 again and would reach this very server.
  const std::uint64_t cut = static_cast<std::uint64_t>(m_server.Port()) + (std::uint64_t{1} << 32);
  // Length and scheme are in order, so the code is kFailed and not kBadAddress. The empty request
  // list is the real proof, as a wrong code alone would not show whether the server was contacted.
  EXPECT_EQ(m_http.RawRequest("http://127.0.0.1:" + std::to_string(cut) + "/raw/path", m_result, m_error, &m_status,
                              kAgent),
            CHttpHelper::kFailed);
  EXPECT_EQ(m_result, "");
  EXPECT_TRUE(m_server.Requests().empty());
}

// The checks build on each other: the reply must parse as XML, hold a response element and report
// success. Each stage has its own code, so a caller can tell a wrong page from a refusal by the
// right one.
TEST_F(HttpHelperTest, CheckXmlResponseWantsASuccessfulResponseElement) {
  struct Case {
    std::string body;
    int code;
    std::string error;
  };
  // For a refusal the message is the text of the error element, or "undefined error" when there is
  // none. The last row was transferred without trouble, so its message names status 200 although
  // the parsing failed. On success the message is empty.
  const Case cases[] = {
      {"<response success=\"True\"/>", 0, ""},
      {"<response success=\"true\"></response>", 0, ""},
      {"<response success=\"1\"></response>", 0, ""},
      {"<response success=\"TRUE\"><error>locked</error></response>", CHttpHelper::kNotSuccess, "locked"},
      {"<response success=\"0\"></response>", CHttpHelper::kNotSuccess, "undefined error"},
      {"<answer/>", CHttpHelper::kNoResponseTag, "no response tag found"},
      {"no xml at all", CHttpHelper::kNotXml, "HTTP Error #200"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = "/xml" + std::to_string(n++);
    m_server.Reply(path, c.body);
    CXmlDoc doc;
    EXPECT_EQ(
        m_http.CheckXmlResponse(m_server.BaseUrl() + path, doc, m_error, &m_status, nullptr, kAgent, kUsualTimeout),
        c.code)
        << c.body;
    EXPECT_EQ(m_error, c.error) << c.body;
  }
}

TEST_F(HttpHelperTest, ZippedRepliesGiveTheirFirstEntryAndLeaveNoTemporaryFile) {
  // An array and not a pointer, so that sizeof counts past the zero byte; minus 1 leaves out the
  // terminator the compiler adds.
  static constexpr char kBytes[] = "<xml>\x00\x01 zipped</xml>";
  const std::string entry(kBytes, sizeof kBytes - 1);  // binary: a zero byte inside
  platform::ZipWriter writer;
  // The order of the two calls matters: only the entry added first is expected back.
  ASSERT_TRUE(writer.AddEntry("reply.xml", entry));
  ASSERT_TRUE(writer.AddEntry("second.txt", "other"));
  std::string archive;
  ASSERT_EQ(writer.WriteToMemory(archive), "");
  m_server.Reply("/zip", archive, 200, "application/zip");
  // The header claims a zip, but the content decides: the download succeeds with status 200 and
  // only the unpacking fails.
  m_server.Reply("/notzip", "plain text, not an archive", 200, "application/zip");

  EXPECT_EQ(m_http.DownloadZipAndUnzip(m_server.BaseUrl() + "/zip", m_result, m_error, &m_status, nullptr, kAgent,
                                       kUsualTimeout),
            0);
  EXPECT_EQ(m_result, entry);
  EXPECT_EQ(m_http.DownloadZipAndUnzip(m_server.BaseUrl() + "/notzip", m_result, m_error, &m_status, nullptr,
                                       kAgent, kUsualTimeout),
            CHttpHelper::kBadArchive);
  EXPECT_EQ(m_error, "HTTP Error #200");
  EXPECT_EQ(m_http.DownloadZipAndUnzip(m_server.BaseUrl() + "/none", m_result, m_error, &m_status, nullptr, kAgent,
                                       kUsualTimeout),
            CHttpHelper::kClientError);
  // Checked after a success, a broken archive and a 404, so a temporary file left behind on any of
  // these three paths would be noticed.
  EXPECT_TRUE(std::filesystem::is_empty(m_home.Path() / "tmp"));
}

TEST_F(HttpHelperTest, DownloadsCountTheirProgressAndRemoveACancelledFile) {
  class Progress : public CHttpProgress {
   public:
    std::int64_t GetPos() const override { return m_pos; }
    // Receives the total so far, not the size of the last piece: after a full download the
    // position equals the 300000 bytes of the body. Setting the flag from here cancels in the
    // middle of the transfer without a second thread. The test for m_cancelAt comes first because
    // m_cancel is null during the first download.
    void SetPos(std::int64_t pos) override {
      m_pos = pos;
      if (m_cancelAt > 0 && pos >= m_cancelAt) m_cancel->store(true);
    }
    std::int64_t m_pos = 0;
    std::int64_t m_cancelAt = 0;
    CHttpHelper::CancelFlag* m_cancel = nullptr;
  };
  const std::string body(300000, 'k');
  m_server.Reply("/file", body, 200, "application/octet-stream");
  Progress progress;
  // SetProgress returns the observer it replaces, and none was set before.
  EXPECT_EQ(m_http.SetProgress(&progress), nullptr);
  const std::string path = (m_home.Path() / "download.bin").string();
  EXPECT_EQ(m_http.DownloadToTempFile(m_server.BaseUrl() + "/file", path, m_error, &m_status, nullptr, kAgent,
                                      kUsualTimeout),
            0);
  EXPECT_EQ(progress.m_pos, static_cast<std::int64_t>(body.size()));
  EXPECT_EQ(std::filesystem::file_size(path), body.size());

  CHttpHelper::CancelFlag cancel{false};
  progress.m_pos = 0;
  // With 1 as the limit, the first report of received bytes already sets the flag.
  progress.m_cancelAt = 1;
  progress.m_cancel = &cancel;
  EXPECT_EQ(m_http.DownloadToTempFile(m_server.BaseUrl() + "/file", path, m_error, &m_status, &cancel, kAgent,
                                      kUsualTimeout),
            CHttpHelper::kCancelled);
  // The first download left a complete file at this path. The cancelled one must remove it, so no
  // caller can take a partial or an older file for the result.
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
