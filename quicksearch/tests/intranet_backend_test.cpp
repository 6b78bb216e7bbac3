// The intranet query against a loopback responder standing in for the page
// "asp/OfficeInt.asp": the requests, the session and search ids, the replies
// as a table, the login path and the connection failures.
#include "quicksearch/IntranetBackend.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "foundation/PrintfFormat.h"
#include "quicksearch/PasswordStore.h"
#include "quicksearch/QuickSearchStrings.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/tests/quicksearch_support.h"

namespace {

using qs_test::ErrorXml;
using qs_test::ReplyXml;

constexpr const char* kPage = "/asp/OfficeInt.asp";

// Each test talks to a loopback server that records its requests and to a host that records what
// the user would see: messages, questions, login dialogs and traces. Search drives the backend,
// and the test then compares both records. SetUp stores a login whose password holds "&", a blank
// and "#", characters that would cut or alter a query if sent unencoded.
class IntranetBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { StoreQuickSearchCredentials("anna", "s3cr&t #1"); }

  // A backend on the responder (created after the login is stored).
  CIntranetBackend& Backend() {
    // Created at the first use, then kept, so that the session and search ids carry over from one
    // search of a test to the next.
    if (!m_backend) m_backend = std::make_unique<CIntranetBackend>(m_host, m_server.BaseUrl());
    return *m_backend;
  }
  // Clears the rows first, so m_results shows the last search only.
  bool Search(const std::string& word, const std::string& like = {}) {
    m_results.clear();
    return Backend().SendSearch(word, like, m_results);
  }
  std::string AllTrace() const {
    std::string all;
    for (const std::string& line : m_host.m_trace) all += line + "\n";
    return all;
  }

  // First among the members and so destroyed last: the stored login is written to this home, which
  // must outlive the backend.
  qs_test::PrivateHome m_home{"intranet"};
  qs_test::HttpResponder m_server;
  qs_test::RecordingHost m_host;
  std::unique_ptr<CIntranetBackend> m_backend;
  std::vector<CResultEntry> m_results;
};

// Works byte by byte on Windows-1252 text, so DF becomes %DF and not the two bytes of its UTF-8
// form. The percent sign is encoded as well: "%e" turns into "%25e", otherwise the server would
// take it for the start of an escape.
TEST(PercentEncode, KeepsUnreservedCharactersAndEncodesEveryOtherByte) {
  EXPECT_EQ(PercentEncode("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(PercentEncode("a&b#c+d%e f/?="), "a%26b%23c%2Bd%25e%20f%2F%3F%3D");
  EXPECT_EQ(PercentEncode("Stra\xDF" "e"), "Stra%DFe");
}

TEST_F(IntranetBackendTest, TheRequestCarriesEveryValueWholeAndTheTraceNoPassword) {
  m_server.Reply(kPage, ReplyXml("1", "S1", {}));
  m_host.m_language = "FR";
  m_host.m_sourceLanguage = "EN";
  ASSERT_TRUE(Backend().ConnectToIE());
  // The word holds the characters that have a meaning in a query. Sent raw, "&" would end the
  // value after "R", "#" would cut off the rest of the address, and "+" would arrive as a blank.
  ASSERT_TRUE(Search("R&D #1 +50% Stra\xDF" "e"));
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The responder has already decoded these values, so they are compared with the plain text and
  // not with the escapes.
  const auto& p = requests[0].params;
  EXPECT_EQ(p.at("USERNAME"), "anna");
  EXPECT_EQ(p.at("PASSWORD"), "s3cr&t #1");
  EXPECT_EQ(p.at("SEARCHWORD"), "R&D #1 +50% Stra\xDF" "e");
  EXPECT_EQ(p.at("LIKEPATTERN"), "");
  EXPECT_EQ(p.at("DICSOURCELANGUAGE"), "EN");
  EXPECT_EQ(p.at("LANGUAGE"), "FR");
  // Before the first reply there is no session yet; the search id starts at 1.
  EXPECT_EQ(p.at("SESSIONID"), "");
  EXPECT_EQ(p.at("SEARCHID"), "1");
  EXPECT_EQ(p.size(), 9u);  // the eight values and the cache buster

  const std::string trace = AllTrace();
  // The traced address keeps the parameter PASSWORD but with an empty value, and shows the rest as
  // it is sent, encoded.
  EXPECT_NE(trace.find("trying url " + m_server.BaseUrl() + kPage + "?USERNAME=anna&PASSWORD=&SEARCHWORD=R%26D"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("Verbinung zu "), std::string::npos);
  // Only the first characters are searched for, as the encoded form of the password starts with
  // them too. The whole plain text would miss a leak in encoded form.
  EXPECT_EQ(trace.find("s3cr"), std::string::npos) << trace;

  // The logout carries the login as well, and is not traced.
  m_host.m_trace.clear();
  Backend().DisconnectFromIE();
  const auto logout = m_server.Requests().back().params;
  EXPECT_EQ(logout.at("COMMAND"), "LOGOUT");
  EXPECT_EQ(logout.at("PASSWORD"), "s3cr&t #1");
  // The session id came with the reply to the search, so the logout ends that session.
  EXPECT_EQ(logout.at("SESSIONID"), "S1");
  EXPECT_EQ(AllTrace().find("s3cr"), std::string::npos);
}

// The next search id is the one in the reply plus 2: reply 1 leads to 3, reply 7 to 9. A reply
// without a session id keeps the known one, S-A here. The error drops both, so the fourth search
// starts with id 1 and no session. Its reply has "x" for an id, which counts as 0 and leads to 2.
TEST_F(IntranetBackendTest, SearchIdsFollowTheRepliesAndErrorsStartASessionAnew) {
  m_server.ReplySequence(kPage, {ReplyXml("1", "S-A", {}), ReplyXml("7", "", {}),
                                 ErrorXml({{"errorcode", "ERROR_099"}}), ReplyXml("x", "S-B", {})});
  ASSERT_TRUE(Backend().ConnectToIE());
  EXPECT_TRUE(Search("a"));
  EXPECT_TRUE(Search("b"));
  EXPECT_FALSE(Search("c"));
  EXPECT_TRUE(Search("d"));
  EXPECT_TRUE(Search("e"));
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 5u);
  const std::pair<const char*, const char*> expected[] = {{"1", ""}, {"3", "S-A"}, {"9", "S-A"}, {"1", ""}, {"2", "S-B"}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(requests[i].params.at("SEARCHID"), expected[i].first) << i;
    EXPECT_EQ(requests[i].params.at("SESSIONID"), expected[i].second) << i;
  }
}

// Replies as the tool reads them: one row per reply.
TEST_F(IntranetBackendTest, RepliesAsATable) {
  struct Case {
    const char* name;
    std::string reply;
    bool result;
    // Word, relation, lines and parts, in the order in which the loop below reads them.
    std::vector<std::tuple<std::string, std::string, std::vector<std::string>, std::vector<std::string>>> entries;
    std::string message;  // shown, "" for none
  };
  // Lines and parts are separate lists, not pairs: in the third row l1 and p2 share index 0 but
  // come from different trans elements. An error message is the code, a line break, the text, a
  // line break and the description in brackets, with absent pieces left out. In the CDATA row
  // "&amp;" stays as it is, because CDATA holds no entities, while the same entity in the word is
  // decoded once.
  const Case cases[] = {
      {"hits with and without relation",
       ReplyXml("1", "S", {{"Haus", "n", {"house", "home"}}, {"Hausboot", "", {"houseboat"}}}),
       true,
       {{"Haus", "n", {"house", "home"}, {"house", "home"}}, {"Hausboot", "", {"houseboat"}, {"houseboat"}}},
       ""},
      {"no hits", ReplyXml("1", "S", {}), true, {}, ""},
      {"a part before its line is lost, a part alone is kept",
       "<xml><result><word>w</word><trans><part>p1</part><line>l1</line></trans>"
       "<trans><part>p2</part></trans></result></xml>",
       true,
       {{"w", "", {"l1"}, {"p2"}}},
       ""},
      {"a result without word adds nothing",
       "<xml><result><relation>r</relation><trans><part>x</part></trans></result>"
       "<result><word>kept</word></result></xml>",
       true,
       {{"kept", "", {}, {}}},
       ""},
      {"entities and CDATA are decoded once",
       "<xml><result><word>R&amp;D</word><trans><part><![CDATA[a <b> &amp; c]]></part></trans></result></xml>",
       true,
       {{"R&D", "", {}, {"a <b> &amp; c"}}},
       ""},
      {"an error with code, text and description",
       ErrorXml({{"errorcode", "ERROR_003"}, {"errortext", "Datenbank"}, {"errordesc", "gesperrt"}}),
       false,
       {},
       "ERROR_003\nDatenbank\n (gesperrt)"},
      {"an empty error", "<xml><error></error></xml>", false, {}, "undefined"},
      {"a code with a blank in front is no login error", ErrorXml({{"errorcode", " ERROR_010"}}), false, {},
       " ERROR_010\n"},
  };
  for (const Case& c : cases) {
    m_server.ClearRequests();
    // Server, host and backend are new in each round, so no session, message or forgotten login
    // from one row can affect the next.
    qs_test::HttpResponder server;
    server.Reply(kPage, c.reply);
    qs_test::RecordingHost host;
    CIntranetBackend backend(host, server.BaseUrl());
    std::vector<CResultEntry> results;
    EXPECT_EQ(backend.SendSearch("w", "", results), c.result) << c.name;
    // Must stop the test on a mismatch, since the loop uses the index for both lists.
    ASSERT_EQ(results.size(), c.entries.size()) << c.name;
    for (std::size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i].m_strWord, std::get<0>(c.entries[i])) << c.name;
      EXPECT_EQ(results[i].m_strRelation, std::get<1>(c.entries[i])) << c.name;
      EXPECT_EQ(results[i].m_arrLines, std::get<2>(c.entries[i])) << c.name;
      EXPECT_EQ(results[i].m_arrParts, std::get<3>(c.entries[i])) << c.name;
    }
    if (c.message.empty()) {
      EXPECT_TRUE(host.m_messages.empty()) << c.name;
    } else {
      ASSERT_EQ(host.m_messages.size(), 1u) << c.name;
      EXPECT_EQ(host.m_messages[0].first, c.message) << c.name;
      // An error that is not about the login is only shown as a message and opens no login dialog.
      // The last row depends on this: its blank in front of the code keeps it from matching a
      // login error.
      EXPECT_TRUE(host.m_authRequests.empty()) << c.name;
    }
  }
}

// The login is dropped in both places, in the store and in the backend's own copy. If only the
// store were emptied, the running backend would go on sending the old name.
TEST_F(IntranetBackendTest, AnOtherErrorForgetsTheStoredLogin) {
  m_server.Reply(kPage, ErrorXml({{"errorcode", "ERROR_003"}}));
  EXPECT_FALSE(Search("w"));
  std::string user, password;
  LoadQuickSearchCredentials(user, password);
  EXPECT_EQ(user, "");
  EXPECT_EQ(password, "");
  EXPECT_EQ(Backend().GetUserName(), "");
}

// A single call to Search covers the whole path: the server refuses the login, the dialog asks,
// the session is reset and the same word is sent again with the new login. The caller sees only
// success and the rows of the last reply.
TEST_F(IntranetBackendTest, ALoginErrorAsksAndSendsTheSearchAgainWithTheNewLogin) {
  // The first reply sets up a session that the login error must end. "ERROR_010x" is still taken
  // as a login error, so text after the code does no harm, whereas a blank in front does.
  m_server.ReplySequence(kPage,
                         {ReplyXml("5", "OLD", {}),
                          ErrorXml({{"errorcode", "ERROR_010x"}, {"errortext", "Login falsch"}, {"saname", "Eva"},
                                    {"saemail", "eva@example.org"}, {"saphone", "123"}}),
                          ReplyXml("1", "NEW", {{"Haus", "", {"house"}}})});
  // Must be queued before the search, because the dialog is answered while Search runs.
  m_host.m_authAnswers.push_back(std::make_pair(std::string("bert"), std::string("n3u!")));
  EXPECT_TRUE(Search("first"));
  EXPECT_TRUE(Search("Haus"));
  ASSERT_EQ(m_host.m_authRequests.size(), 1u);
  const CAuthenticationRequest& asked = m_host.m_authRequests[0];
  EXPECT_EQ(asked.m_strErrorMessage, "ERROR_010x\nLogin falsch\n");
  // The contact is put together as name, phone and e-mail, which is not the order of the elements
  // in the reply.
  EXPECT_EQ(asked.m_strContact, "Eva, 123, eva@example.org");
  // The dialog is given the login that was refused, so the user can correct it instead of typing
  // it anew.
  EXPECT_EQ(asked.m_strUserName, "anna");
  EXPECT_EQ(asked.m_strPassword, "s3cr&t #1");
  EXPECT_EQ(asked.m_strLanguage, "EN");
  EXPECT_EQ(m_host.m_repaints, 1);
  ASSERT_EQ(m_results.size(), 1u);

  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // Reply id 5 plus 2. This request still belongs to the old session; the repeated one below
  // starts from nothing.
  EXPECT_EQ(requests[1].params.at("SEARCHID"), "7");
  EXPECT_EQ(requests[1].params.at("SESSIONID"), "OLD");
  EXPECT_EQ(requests[2].params.at("USERNAME"), "bert");
  EXPECT_EQ(requests[2].params.at("PASSWORD"), "n3u!");
  EXPECT_EQ(requests[2].params.at("SEARCHWORD"), "Haus");
  EXPECT_EQ(requests[2].params.at("SESSIONID"), "");
  EXPECT_EQ(requests[2].params.at("SEARCHID"), "1");

  // The new login is stored, the password only in its protected form.
  std::string user, password;
  LoadQuickSearchCredentials(user, password);
  EXPECT_EQ(user, "bert");
  EXPECT_EQ(password, "n3u!");
  // Looks through the raw bytes of the files in the private home, so a plain password would be
  // found wherever it was written.
  EXPECT_EQ(m_home.AllFileBytes().find("n3u!"), std::string::npos);
}

// An empty answer stands for a cancelled dialog. The search then fails without being repeated, yet
// the old session is gone, so the next search starts with id 1. Unlike after another error, the
// stored login stays.
TEST_F(IntranetBackendTest, ACancelledLoginGivesUpAndStillResetsTheSession) {
  m_server.ReplySequence(kPage, {ReplyXml("5", "OLD", {}), ErrorXml({{"errorcode", "ERROR_008"}}),
                                 ReplyXml("1", "S", {})});
  m_host.m_authAnswers.push_back(std::nullopt);
  EXPECT_TRUE(Search("a"));
  EXPECT_FALSE(Search("b"));
  EXPECT_EQ(m_host.m_authRequests.size(), 1u);
  EXPECT_TRUE(Search("c"));
  EXPECT_EQ(m_server.Requests().back().params.at("SEARCHID"), "1");
  EXPECT_EQ(m_server.Requests().back().params.at("SESSIONID"), "");
  std::string user, password;
  LoadQuickSearchCredentials(user, password);
  EXPECT_EQ(user, "anna");  // the dialog stores nothing on cancel
  EXPECT_EQ(password, "s3cr&t #1");
}

// Each failure in the user's three languages. Only the time-out rows have a
// short time-out (its text names it: 700 ms make "1 seconds"), and their
// servers cannot answer in time: one falls silent, one sends a reply of a
// minute, a byte at a time. Every other row has the usual time-out, so its
// own outcome comes first also on a busy machine.
TEST_F(IntranetBackendTest, FailedConnectionsAskToOpenTheAddressAndKeepTheSession) {
  m_server.Stall("/stalled/asp/OfficeInt.asp");
  std::string slowReply = ReplyXml("1", "S", {{"Haus", "n", {"house"}}});
  // Blanks after the closing tag leave the XML well-formed, so this row can fail only for its
  // slowness and not for its content.
  slowReply.resize(1200, ' ');
  m_server.Trickle("/slow/asp/OfficeInt.asp", slowReply, std::chrono::milliseconds(50));
  m_server.Reply("/html/asp/OfficeInt.asp", "<html><body>Server Error</body></html>", 200, "text/html");
  m_server.Reply("/empty/asp/OfficeInt.asp", "", 200, "text/xml");
  m_server.Reply("/huge/asp/OfficeInt.asp", std::string(CHttpHelper::kMaxReplySize + 1, ' '), 200, "text/xml");
  // The temporary responder is gone at the end of this statement, which leaves a port where nobody
  // listens.
  const int closed = qs_test::HttpResponder().Port();
  constexpr std::uint32_t kShort = 700;
  constexpr std::uint32_t kUsual = CIntranetBackend::kTimeout;
  struct Case {
    std::string base;
    std::uint32_t timeout;
    // The HTTP state named in the message. The two time-out rows have 200 because the header
    // arrived before the body stopped or crawled; the refused connection has 0, as there was no
    // reply at all.
    int status;
    // The reason in German, English and French.
    std::string de, en, fr;
  };
  const Case cases[] = {
      {m_server.BaseUrl() + "/missing", kUsual, 404, "HTTP-Fehler 404", "HTTP Error #404", "erreur HTTP 404"},
      {m_server.BaseUrl() + "/html", kUsual, 200, "keine XML-Antwort", "no XML reply", "pas de r\xE9ponse XML"},
      {m_server.BaseUrl() + "/empty", kUsual, 200, "leere Antwort", "empty reply", "r\xE9ponse vide"},
      {m_server.BaseUrl() + "/huge", kUsual, 200, "die Antwort des Servers ist zu gro\xDF (mehr als 8 MB)",
       "the server's reply is too large (more than 8 MB)",
       "la r\xE9ponse du serveur est trop volumineuse (plus de 8 Mo)"},
      {m_server.BaseUrl() + "/stalled", kShort, 200,
       "Zeit\xFC" "berschreitung: keine vollst\xE4ndige Antwort innerhalb von 1 Sekunden",
       "time-out: no complete reply within 1 seconds", "d\xE9lai d\xE9pass\xE9 : pas de r\xE9ponse compl\xE8te en 1 secondes"},
      // Never silent, but not done within the time-out.
      {m_server.BaseUrl() + "/slow", kShort, 200,
       "Zeit\xFC" "berschreitung: keine vollst\xE4ndige Antwort innerhalb von 1 Sekunden",
       "time-out: no complete reply within 1 seconds", "d\xE9lai d\xE9pass\xE9 : pas de r\xE9ponse compl\xE8te en 1 secondes"},
      {"http://127.0.0.1:" + std::to_string(closed), kUsual, 0, "keine Verbindung zum Server m\xF6glich",
       "cannot connect to the server", "impossible de se connecter au serveur"},
  };
  for (const Case& c : cases) {
    for (const char* language : {"DE", "EN", "FR"}) {
      // A new host and backend for each language, so exactly one question is expected each time
      // and the search id starts at 1.
      qs_test::RecordingHost host;
      host.m_language = language;
      // With the answer Yes the address is opened, which the check of m_opened needs.
      host.m_answerYes = true;
      CIntranetBackend backend(host, c.base);
      backend.SetTimeout(c.timeout);
      std::vector<CResultEntry> results;
      EXPECT_FALSE(backend.SendSearch("w", "", results));
      ASSERT_EQ(host.m_questions.size(), 1u) << c.base;
      const std::string& message = host.m_questions[0].first;
      // One side must be a std::string: comparing two const char* would compare addresses and not
      // text.
      const std::string reason = language == std::string("DE") ? c.de : language == std::string("EN") ? c.en : c.fr;
      std::string expected;
      // The text is built from the same string table the backend uses, so these rounds check the
      // reason, the state and the address. The wording itself is checked once, in English, below
      // the loop.
      FormatPrintfRuntime(host.LoadString(quicksearch::IDS_CONNECTION_FAILED), expected, reason, c.status, c.base);
      EXPECT_EQ(message, expected) << language;
      EXPECT_EQ(message.find("s3cr"), std::string::npos) << message;
      EXPECT_EQ(host.m_questions[0].second, host.LoadString(quicksearch::IDS_CONNECTION_FAILED_TITLE));
      // What is opened is the bare base address, without the page or its query, so the login does
      // not end up in the browser.
      EXPECT_EQ(host.m_opened, std::vector<std::string>{c.base});
      // A failed connection uses up no search id: the next attempt sends the same one.
      EXPECT_EQ(backend.GetSearchId(), 1);
    }
  }
  // The English form of the whole message, as the user sees it.
  qs_test::RecordingHost host;
  // This host keeps its defaults, which means English texts and the answer No.
  CIntranetBackend backend(host, m_server.BaseUrl() + "/missing");
  std::vector<CResultEntry> results;
  EXPECT_FALSE(backend.SendSearch("w", "", results));
  ASSERT_EQ(host.m_questions.size(), 1u);
  EXPECT_EQ(host.m_questions[0].first,
            "Connection to server couldn't be established. Error: HTTP Error #404, HTTP-State: 404\n\nPlease assure "
            "that you can reach the address '" + m_server.BaseUrl() + "/missing'.Would you like to try this address in "
            "your default browser?");
  EXPECT_EQ(host.m_questions[0].second, "Connection failed");
  // Answered No, nothing is opened.
  EXPECT_TRUE(host.m_opened.empty());
}

// Cancelled while the server is slow: the search ends at once and shows
// nothing; the next one is sent as usual.
TEST_F(IntranetBackendTest, ACancelledSearchEndsAtOnceAndShowsNothing) {
  // One page plays both roles, chosen by the search word, so the second search shows that the same
  // backend can still be used after a cancel.
  m_server.Handle(kPage, [&](const httplib::Request& request, httplib::Response& response) {
    const std::string reply = ReplyXml("1", "S", {{"Haus", "n", {"house"}}});
    if (request.get_param_value("SEARCHWORD") == "slow") {
      m_server.TrickleReply(response, reply, std::chrono::milliseconds(100));
    } else {
      response.set_content(reply, "text/xml");
    }
  });
  // Fetched before the thread starts. The backend is created at its first use, and without this
  // line that would happen inside Search while the other thread needs it.
  CIntranetBackend& backend = Backend();
  std::thread canceller([&] {
    for (int i = 0; i < 1000 && m_server.Requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Called from another thread while Search blocks in this one. The wait before it makes sure
    // that the request has arrived and the cancel meets a running transfer.
    backend.Cancel();
  });
  EXPECT_FALSE(Search("slow"));
  canceller.join();
  // A cancel is the user's own wish, so unlike a failed connection it asks no question; only the
  // trace mentions it.
  EXPECT_TRUE(m_host.m_questions.empty());
  EXPECT_TRUE(m_host.m_messages.empty());
  EXPECT_NE(AllTrace().find("request cancelled"), std::string::npos);
  // The cancel must not stick: a request left in place would end this search as well.
  EXPECT_TRUE(Search("fast"));
  EXPECT_EQ(m_results.size(), 1u);
}

// The charset is looked for in the content type, then in the XML declaration. If neither names a
// known one, bytes that form valid UTF-8 are converted and others are taken as Windows-1252
// already. The result is Windows-1252 text in each case.
TEST(ReplyEncoding, TheHeaderThenTheDeclarationThenTheBytesDecide) {
  const std::string utf8 = "Haust\xC3\xBCr";   // "Haustür" in UTF-8
  const std::string cp1252 = "Haust\xFCr";      // the same in Windows-1252
  struct Case {
    const char* name;
    const char* contentType;
    std::string text;
    std::string expected;
  };
  // UTF-8 "ü", C3 BC, becomes FC. Under a Latin-1 label the same two bytes stay two characters,
  // even though they look like UTF-8. Latin-9 differs from Windows-1252 in a few places: its euro
  // sign A4 moves to 80 and its "œ" BD to 9C. The "ń" of the last row has no place in Windows-1252
  // and turns into "?". A declaration is left in the text as it was, even when the text behind it
  // has been converted.
  const Case cases[] = {
      {"header UTF-8", "text/xml; charset=utf-8", utf8, cp1252},
      {"header UTF-8 quoted, upper case", "text/xml;Charset=\"UTF-8\"", utf8, cp1252},
      {"declaration UTF-8", "text/xml", "<?xml version=\"1.0\" encoding='utf-8'?>" + utf8,
       "<?xml version=\"1.0\" encoding='utf-8'?>" + cp1252},
      {"nothing declared, valid UTF-8", "text/xml", utf8, cp1252},
      {"nothing declared, no header at all", "", utf8, cp1252},
      {"nothing declared, not UTF-8", "text/xml", cp1252, cp1252},
      {"byte order mark", "", "\xEF\xBB\xBF" + utf8, cp1252},
      // What is declared wins over what the bytes look like.
      {"header Latin-1 over valid UTF-8", "text/xml; charset=ISO-8859-1", utf8, utf8},
      {"header over the declaration", "text/xml; charset=windows-1252",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + cp1252, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + cp1252},
      {"declaration Latin-1 over valid UTF-8", "", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + utf8,
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + utf8},
      {"declaration Latin-9", "", "<?xml encoding=\"ISO-8859-15\"?>\xA4 \xBD", "<?xml encoding=\"ISO-8859-15\"?>\x80 \x9C"},
      // A name not known here leaves the choice to the bytes.
      {"unknown charset", "text/xml; charset=x-mystery", utf8, cp1252},
      {"a parameter that only ends in charset", "text/xml; xcharset=iso-8859-1", utf8, cp1252},
      // Declared UTF-8 that is not: the stray byte is kept.
      {"declared UTF-8, one bad byte", "text/xml; charset=utf-8", "Haust\xFCr " + utf8, "Haust\xFCr " + cp1252},
      {"a character Windows-1252 lacks", "", "Gda\xC5\x84sk", "Gda?sk"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplyTextAs1252(c.text, c.contentType), c.expected) << c.name;
}

// The same rule through the whole path: neither header nor text names a charset, so the bytes
// decide before the reply is parsed and its words reach the result rows.
TEST_F(IntranetBackendTest, AnUndeclaredUtf8ReplyShowsItsUmlauts) {
  m_server.Reply(kPage,
                 "<xml><result><word>Haust\xC3\xBCr</word><trans><part>front door</part></trans></result>"
                 "<result><word>Stra\xC3\x9F" "e</word><trans><part>street</part></trans></result></xml>",
                 200, "text/xml");
  ASSERT_TRUE(Search("Haus"));
  ASSERT_EQ(m_results.size(), 2u);
  EXPECT_EQ(m_results[0].m_strWord, "Haust\xFCr");
  EXPECT_EQ(m_results[1].m_strWord, "Stra\xDF" "e");
}

}  // namespace
