// The COMConnection object in this process: request documents, reply
// handling, error texts, the result forms and the string helpers, with a
// backend that answers what each test tells it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "accessor/AccessorApp.h"
#include "accessor/COMConnection.h"
#include "accessor/NetworkBackend.h"
#include "engine/CodeTable.h"
#include "engine/EntryCoder.h"
#include "engine/SortKeyBuilder.h"
#include "foundation/Blowfish.h"
#include "foundation/HexCodec.h"
#include "foundation/XmlDoc.h"
#include "foundation/RegValue.h"
#include "testing/AccessorSupport.h"

namespace {

using accessor_test::Environment;
using accessor_test::FakeBackend;
using accessor_test::UserEntryReply;

// Exercises CCOMConnection by direct calls, without a server process or network. A request method
// turns its arguments into an XML document, which FakeBackend records in m_commands; Reply then
// hands an answer to the object, which sets flags, counts and errors and keeps the reply. The Get
// methods convert the kept reply on demand into the raw, macro or web form. The application name
// given to Login decides whether the caller counts as a web caller, who needs a session and gets
// short errors. The splitter, the command line switches and the marker conversion are tested on
// their own.
constexpr const char* kNoConnection =
    "Keine Verbindung zum Datenbeschaffungsobjekt!|No connection to data retrieval object!|"
    "Aucune connexion avec l&#39;objet de restitution des donn\xE9" "es!";

// An object whose backend is a FakeBackend; `app` is the caller's Login argument.
struct Fixture {
  // Login has to run before AttachBackend: it records the caller's kind, and without a
  // configuration it leaves no backend of its own behind. The fake needs the finished object,
  // since it passes replies back to it.
  explicit Fixture(const std::string& name, const std::string& app = "BOOK") : env(name) {
    object = std::make_unique<CCOMConnection>(env.Path() / "prog");
    object->Login(app);  // no configuration: no backend, but the caller is known
    auto fake = std::make_unique<FakeBackend>(object.get());
    // The plain pointer is taken before the move, as the object owns the backend from then on. It
    // is valid only while the object keeps that backend.
    backend = fake.get();
    object->AttachBackend(std::move(fake));
  }
  // Declared first so that it is destroyed last: the object goes away while its folder and
  // registry still exist.
  Environment env;
  std::unique_ptr<CCOMConnection> object;
  FakeBackend* backend = nullptr;
};

// An empty part at the start is kept, an empty part between two separators or at the end is
// dropped. So ",a" gives two parts, but "a,,b" gives two as well and "a," only one.
TEST(StringSplitter, SplitAndTakeToken) {
  struct Case {
    const char* text;
    std::vector<std::string> parts;
  } cases[] = {{"a,,b", {"a", "b"}}, {",a", {"", "a"}}, {"a,", {"a"}}, {"", {}}, {"abc", {"abc"}}};
  for (const Case& c : cases) {
    // The vector starts with one element to show that Split appends, and that it returns the size
    // of the whole vector and not the number of new parts: "a,,b" returns 3.
    std::vector<std::string> parts = {"kept"};
    EXPECT_EQ(CStringSplitter().Split(c.text, ",", parts), c.parts.size() + 1) << c.text;
    parts.erase(parts.begin());
    EXPECT_EQ(parts, c.parts) << c.text;
  }
  CStringSplitter splitter;
  std::string text = "x|y";
  EXPECT_EQ(splitter.TakeToken(text, '|'), "x");
  EXPECT_EQ(text, "y");
  // Without a separator the whole rest is the token and the text becomes empty, which is how a
  // loop over tokens can find its end.
  EXPECT_EQ(splitter.TakeToken(text, '|'), "y");
  EXPECT_EQ(text, "");
  text = "a::b::c";
  // The separator is taken as a whole string, so both colons go and "b::c" remains, not ":b::c".
  EXPECT_EQ(splitter.TakeTokenStr(text, "::"), "a");
  EXPECT_EQ(text, "b::c");
}

// In these cases a switch counts only as the last word, with "-" or "/" before it and in any case
// of letters. "x -y /RegServer" registers, while "-RegServer extra" is an ordinary start.
TEST(AccessorApp, CommandLineSwitches) {
  using S = CAccessorApp::Switch;
  struct Case {
    const char* line;
    S expected;
  } cases[] = {{"/regserver", S::RegServer},     {"-UNREGSERVER", S::UnregServer}, {"-RegServer -x", S::None},
               {"-RegServer extra", S::None},    {"x -y /RegServer", S::RegServer}, {"", S::None},
               {"-Embedding", S::None},          {"RegServer", S::None}};
  for (const Case& c : cases) EXPECT_EQ(CAccessorApp::FindSwitch(c.line), c.expected) << c.line;
  // COM starts a local server with one of these words on the command line. They tell a start on
  // behalf of a caller from one by hand.
  EXPECT_TRUE(CAccessorApp::IsStartedByCaller("-Embedding"));
  EXPECT_TRUE(CAccessorApp::IsStartedByCaller("/automation"));
  EXPECT_FALSE(CAccessorApp::IsStartedByCaller("-RegServer extra"));
  EXPECT_FALSE(CAccessorApp::IsStartedByCaller(""));
}

TEST(COMConnection, SearchDocumentEscapesCallerTextsAndCarriesSortKeys) {
  Fixture f("searchdoc");
  EXPECT_EQ(f.object->Search("DE", "a<b&c", "H*", "up", "5", "", 25), "");
  // The flag is 0 from the moment the request is sent until its reply arrives; no reply is given
  // in this test.
  EXPECT_EQ(f.object->SearchFinished(), 0);
  ASSERT_EQ(f.backend->m_commands.size(), 1u);
  // Search word and pattern are sent twice, as a sort key and as typed. The escaping is applied
  // after the key is built, because a key made from "&lt;" would sort differently from one made
  // from "<".
  EXPECT_EQ(f.backend->m_commands[0],
            "<xml><command type=\"search\"><language>DE</language>\n<searchword>" +
                XmlEscape(GetSortKey("DE", "a<b&c")) +
                "</searchword>\n<origsearchword>a&lt;b&amp;c</origsearchword>\n<direction>up</direction>\n"
                "<likepattern>" +
                XmlEscape(GetSortKey("DE", "H*")) +
                "</likepattern>\n<origlikepattern>H*</origlikepattern>\n<startid>5</startid>\n<userstartid>"
                "</userstartid>\n<results>25</results>\n<useddics>3</useddics>\n</command></xml>");
  // The setting applies to requests made after it: useddics changes from 3, the value without a
  // call, to 1 in the next document.
  f.object->SetUsedDics(1);
  // The third argument does not appear in the document, and the word is sent as typed without a
  // sort key.
  f.object->SearchMW("EN", "big house", "ignored", "down", "", "", 10);
  EXPECT_EQ(f.backend->m_commands[1],
            "<xml><command type=\"searchmw\"><language>EN</language>\n<word>big house</word>\n<direction>down"
            "</direction>\n<startid></startid>\n<userstartid></userstartid>\n<results>10</results>\n<useddics>1"
            "</useddics>\n</command></xml>");
  f.object->UserWords("DE");
  EXPECT_EQ(f.backend->m_commands[2],
            "<xml><command type=\"getuserwords\"><language>DE</language>\n</command></xml>");
  // For a caller who is not a web caller the text is put into the command unchanged, so it has to
  // be XML already. Web callers pass records instead, which are converted first.
  f.object->UserChanges("<userword type=\"delete\"><id>X</id></userword>");
  EXPECT_EQ(f.backend->m_commands[3],
            "<xml><command type=\"changeuserwords\"><userword type=\"delete\"><id>X</id></userword></command></xml>");
}

TEST(COMConnection, RequestsWithoutBackend) {
  Environment env("nobackend");
  CCOMConnection object(env.Path() / "prog");
  // The text holds German, English and French separated by "|". Its literal is split after \xE9
  // because the "e" that follows would otherwise be read as part of the hex escape.
  EXPECT_EQ(object.Search("DE", "Haus", "", "up", "", "", 10),
            std::string("<xml><error>") + kNoConnection + "</error><errorno>2</errorno></xml>");
  EXPECT_EQ(object.SearchFinished(), 1);
  // Without a backend these two return an empty text and leave their flags at 0, unlike Search,
  // which answers with error 2 and sets its flag.
  EXPECT_EQ(object.UserWords("DE"), "");
  EXPECT_EQ(object.UserChanges(""), "");
  EXPECT_EQ(object.UserWordsFinished(), 0);
  EXPECT_EQ(object.UserChangesFinished(), 0);
  EXPECT_EQ(object.IsConnected(), 0);
}

TEST(COMConnection, RepliesSetFlagsCountsAndErrors) {
  Fixture f("replies");
  EXPECT_EQ(f.object->LastSearchResultCount(), 0);
  f.object->Search("DE", "Haus", "", "up", "", "", 10);
  f.backend->Reply("<xml><search><language>DE</language><resultcount>25</resultcount></search></xml>");
  EXPECT_EQ(f.object->SearchFinished(), 1);
  EXPECT_EQ(f.object->LastSearchResultCount(), 25);
  f.backend->Reply("<xml><search><language>DE</language></search></xml>");
  // A reply without a count sets it back to 0; the 25 of the reply before must not survive.
  EXPECT_EQ(f.object->LastSearchResultCount(), 0);
  EXPECT_EQ(f.object->GetSearchResult("book"), "<xml><search><language>DE</language></search></xml>");
  EXPECT_EQ(f.object->GetSearchResult(""), f.object->GetSearchResult("book"));
  EXPECT_EQ(f.object->GetSearchResult("Macro"), "");
  EXPECT_EQ(f.object->GetSearchResult("WEB"), "");

  // A login reply with an error: the text doubled, finished but not connected.
  f.backend->Reply("<xml><system type=\"login\" errorno=\"5\" error=\"refused\"></system></xml>");
  // The flag tells that the login was answered, not that it succeeded, so a caller has to read
  // IsConnected as well.
  EXPECT_EQ(f.object->LoginFinished(), 1);
  EXPECT_EQ(f.object->IsConnected(), 0);
  f.backend->Reply("<xml><system type=\"error\" errorno=\"-5\" error=\"second\"></system></xml>");
  EXPECT_EQ(f.object->HasErrors(), 2);
  // Errors queue up and the oldest is read first; reading does not remove it. A text without "|"
  // is used for both language parts, so "refused" becomes "refused|refused".
  EXPECT_EQ(f.object->GetLastError(), "<xml><error>refused|refused</error><errorno>5</errorno></xml>");
  f.object->RemoveLastError();
  EXPECT_EQ(f.object->GetLastError(), "<xml><error>second|second</error><errorno>-5</errorno></xml>");
  f.object->RemoveLastError();
  EXPECT_EQ(f.object->HasErrors(), 0);
  EXPECT_EQ(f.object->GetLastError(), "");

  // A good login with contact data and switches ("1" exactly means on).
  f.backend->Reply("<xml><system type=\"login\"><appname>App</appname><dicname>Dic</dicname><sa name=\"" +
                   HexEncode("Admin") + "\" email=\"\" phone=\"" + HexEncode("123") +
                   "\"></sa></system><system type=\"userdict\" enabled=\"2\"></system><system type=\"macros\" "
                   "enabled=\"1\"></system><system type=\"book\" enabled=\"0\"></system></xml>");
  // A login reply without an error number connects, even with the two earlier failures behind it.
  // Name and phone of the contact arrive as hex digits and are read back decoded, while appname
  // and dicname are plain.
  EXPECT_EQ(f.object->IsConnected(), 1);
  EXPECT_EQ(f.object->AppName(), "App");
  EXPECT_EQ(f.object->DicName(), "Dic");
  EXPECT_EQ(f.object->GetSAName(), "Admin");
  EXPECT_EQ(f.object->GetSAPhone(), "123");
  EXPECT_EQ(f.object->UserDicEnabled(), 0);
  EXPECT_EQ(f.object->MacrosEnabled(), 1);
  EXPECT_EQ(f.object->BookEnabled(), 0);
  // The contact data of the login is also stored in the user's part of the registry, where it can
  // be found without a connection.
  EXPECT_EQ(CRegValue(HKEY_CURRENT_USER, "Software\\Dravelmonsen\\Kelmorad\\2012\\Client\\", 0xF003F, "UserInfo\\",
                      "saname")
                .ReadString(""),
            "Admin");

  f.object->UserChanges("");
  f.backend->Reply("<xml><system type=\"userchanges\" errorno=\"-4\" error=\"a|b\"></system></xml>");
  EXPECT_EQ(f.object->UserChangesFinished(), 1);
  EXPECT_EQ(f.object->HasErrors(), 1);
  // A reply that cannot be parsed must not keep the object from handling the next one, here the
  // shutdown that ends the connection.
  f.backend->Reply("not xml");
  f.backend->Reply("<xml><system type=\"servershutdown\"></system></xml>");
  EXPECT_EQ(f.object->IsConnected(), 0);
}

// Numbers of a reply beyond the int range are not read as what they give cut
// to 32 bits: a count stays at its bound, an error number is no 0 ("no
// error") and a login with one is no good login.
TEST(COMConnection, ReplyNumbersBeyondTheIntRangeKeepTheirBound) {
  Fixture f("bignumbers");
  f.object->Search("DE", "Haus", "", "up", "", "", 10);
  // 4294967321 is 2^32 + 25, so cutting it to 32 bits would give a believable count of 25. It has
  // to stay at 2147483647 instead.
  f.backend->Reply("<xml><search><language>DE</language><resultcount>4294967321</resultcount></search></xml>");
  EXPECT_EQ(f.object->LastSearchResultCount(), INT32_MAX);
  // 4294967296 is 2^32 and would become 0 when cut, which would make the refused login a good one.
  f.backend->Reply("<xml><system type=\"login\" errorno=\"4294967296\" error=\"refused\"></system></xml>");
  EXPECT_EQ(f.object->LoginFinished(), 1);
  EXPECT_EQ(f.object->IsConnected(), 0);
  EXPECT_EQ(f.object->GetLastError(), "<xml><error>refused|refused</error><errorno>2147483647</errorno></xml>");
  f.object->RemoveLastError();
  f.object->UserChanges("");
  // The same on the negative side: -4294967296 cut to 32 bits is 0, and the failed change would
  // leave no error behind.
  f.backend->Reply("<xml><system type=\"userchanges\" errorno=\"-4294967296\" error=\"a|b\"></system></xml>");
  EXPECT_EQ(f.object->UserChangesFinished(), 1);
  EXPECT_EQ(f.object->HasErrors(), 1);
}

TEST(COMConnection, LostConnectionEndsPendingRequestsAtOnce) {
  Fixture f("lost");
  f.object->Search("DE", "Haus", "", "up", "", "", 10);
  f.object->UserWords("DE");
  EXPECT_EQ(f.object->SearchFinished(), 0);
  // The loss of the connection comes in by the same path as a reply, with a fixed text in place of
  // a server's document.
  f.backend->Reply(CNetworkBackend::kConnectionAborted);
  EXPECT_EQ(f.object->SearchFinished(), 1);
  EXPECT_EQ(f.object->UserWordsFinished(), 1);
  // Two requests were waiting, but the loss is recorded as one error.
  ASSERT_EQ(f.object->HasErrors(), 1);
  EXPECT_NE(f.object->GetLastError().find("<errorno>2</errorno>"), std::string::npos);
  // Later requests fail at once instead of waiting for a reply that cannot come.
  f.backend->m_connected = false;
  EXPECT_NE(f.object->Search("DE", "Haus", "", "up", "", "", 10).find("<errorno>2</errorno>"), std::string::npos);
  EXPECT_EQ(f.object->SearchFinished(), 1);
}

TEST(COMConnection, WebCallersNeedASessionAndGetShortErrors) {
  Fixture f("websession", "web");
  // The name "web" in lower case makes a web caller too. The request is refused before a document
  // is built, yet the flag is set, so polling ends.
  EXPECT_EQ(f.object->Search("DE", "Haus", "", "up", "", "", 10), "ERROR_769");
  EXPECT_EQ(f.object->SearchFinished(), 1);
  EXPECT_TRUE(f.backend->m_commands.empty());
  // The steps depend on each other and have errors of their own: 771 for a search number without a
  // session, 769 for a result without a session and 770 for a result without a search number.
  EXPECT_EQ(f.object->SetSearchSession("0"), "ERROR_771");
  EXPECT_EQ(f.object->GetSearchResult("web"), "ERROR_769");
  const std::string id = f.object->GetSession("user", "data");
  EXPECT_EQ(f.object->SetSession(id), "");
  EXPECT_EQ(f.object->GetSearchResult("web"), "ERROR_770");
  EXPECT_EQ(f.object->Search("DE", "Haus", "", "up", "", "", 10), "");
  EXPECT_EQ(f.backend->m_commands.size(), 1u);
}

TEST(COMConnection, MacroFormOfUserEntries) {
  Fixture f("macro");
  f.object->Search("DE", "Haus", "", "up", "", "", 10);
  // The translations are split at "|", and one trans element is written for each. The line keeps
  // the text inside a marker, the part drops it: "house {bGB}b" gives "house GB" and "house".
  f.backend->Reply(UserEntryReply("12345678901", 1, "Haus & Hof", "rel", "house {bGB}b|home"));
  EXPECT_EQ(f.object->GetSearchResult("macro"),
            "<xml><sessionid></sessionid><searchid></searchid><result><word>Haus &amp; Hof</word><relation>rel"
            "</relation><trans><line>house GB</line><part>house</part></trans><trans><line>home</line><part>home"
            "</part></trans></result></xml>");
  // An empty translation between two separators is kept as an empty element so that the others
  // hold their places; the empty one at the end is dropped. "x||y|" gives three elements.
  f.backend->Reply(UserEntryReply("12345678901", 1, "a", "", "x||y|"));
  EXPECT_EQ(f.object->GetSearchResult("macro"),
            "<xml><sessionid></sessionid><searchid></searchid><result><word>a</word><relation></relation><trans>"
            "<line>x</line><part>x</part></trans><trans><line></line><part></part></trans><trans><line>y</line>"
            "<part>y</part></trans></result></xml>");
  f.backend->Reply("<xml><search><language>DE</language></search></xml>");
  // With no entry in the reply the form has no result element at all, only the two empty ids.
  EXPECT_EQ(f.object->GetSearchResult("macro"), "<xml><sessionid></sessionid><searchid></searchid></xml>");
}

// A search reply holding one entry of the dictionaries, enciphered with `key`.
std::string DictionaryEntryReply(const std::string& key) {
  // The expansion table and the key have to be ready before the coder is used, because the coder
  // works with both.
  CCodeTable table;
  table.BuildExpansionTable();
  CBlowfish cipher;
  cipher.SetKey(key);
  std::string stored;
  CEntryCoder(table, cipher).EncodeWordTrans("Haus", "house", stored);
  // The word in its proper spelling is only inside the enciphered text; the search word is the
  // upper-case form. Reading "Haus" back therefore proves that the entry was decoded.
  return "<xml><search><language>DE</language></search><result><id>25</id><status>1</status><searchword>HAUS"
         "</searchword><relation></relation><translation>" + stored + "</translation></result></xml>";
}

TEST(COMConnection, DictionaryEntriesWithoutAReadableKeyAreAnErrorThatNamesTheKeyFile) {
  Fixture f("nokey");
  const std::filesystem::path program = f.env.Path() / "prog";
  const std::filesystem::path client = f.env.Path() / "Client";
  // The program folder exists but holds no key file, so the failure comes from the missing key and
  // not from a missing folder.
  std::filesystem::create_directories(program);
  f.object->Search("DE", "Haus", "", "up", "", "", 10);
  f.backend->Reply(DictionaryEntryReply("TheServersContentKey"));
  const std::string macro = f.object->GetSearchResult("macro");
  EXPECT_NE(macro.find("<errorno>772</errorno>"), std::string::npos) << macro;
  // Named in every language of the error text, with what to do.
  for (const char* part : {"Die W\xF6rterb\xFC" "cher k\xF6nnen nicht entschl\xFCsselt werden: Die Schl\xFCsseldatei ",
                           "|The dictionaries cannot be decoded: the key file ", "|Les dictionnaires ne peuvent pas"}) {
    // The path is looked for from the start of each language's text onwards. A path given only in
    // an earlier language would not satisfy the later ones.
    const std::size_t at = macro.find(part);
    ASSERT_NE(at, std::string::npos) << part << " in " << macro;
    EXPECT_NE(macro.find((program / "Kelmorad.key").string(), at), std::string::npos) << macro;
  }
  EXPECT_NE(macro.find("install the client again"), std::string::npos) << macro;
  // The stored reply itself is the client's to decode.
  EXPECT_EQ(f.object->GetSearchResult("book").find("<errorno>"), std::string::npos);

  // On the server's own machine the client beside holds a copy for every user.
  std::filesystem::create_directories(client);
  {
    // The inner block closes the stream, so the key is written out before the object looks for it.
    std::ofstream key(client / "Kelmorad.key", std::ios::binary);
    key << "ArchivePassword=x\nContentKey=TheServersContentKey\nCheckConstant=00000000\n";
  }
  // No new search was made: the kept reply is converted again and now succeeds. The missing key of
  // the first attempt must not be remembered.
  EXPECT_EQ(f.object->GetSearchResult("macro"),
            "<xml><sessionid></sessionid><searchid></searchid><result><word>Haus</word><relation></relation><trans>"
            "<line>house</line><part>house</part></trans></result></xml>");
}

TEST(COMConnection, WebCallersGetTheMissingKeyAsAShortError) {
  Fixture f("nokeyweb", "WEB");
  ASSERT_EQ(f.object->SetSession(f.object->GetSession("u", "d")), "");
  f.object->Search("DE", "Haus", "", "up", "", "", 10);
  f.backend->Reply(DictionaryEntryReply("TheServersContentKey"));
  // The key is looked for only when the entry is converted, so session and search number have to
  // be in place; otherwise 769 or 770 would come back instead of 772.
  EXPECT_EQ(f.object->SetSearchSession("0"), "");
  EXPECT_EQ(f.object->GetSearchResult("web"), "ERROR_772");
}

TEST(COMConnection, WebFormOfSearchReplies) {
  Fixture f("webform", "WEB");
  const std::string session = f.object->GetSession("u", "d");
  ASSERT_EQ(f.object->SetSession(session), "");
  f.object->Search("DE", "x", "", "up", "", "", 10);
  f.backend->Reply(UserEntryReply("12345678901", 1, "o'clock<b>", "", "a||b"));
  EXPECT_EQ(f.object->SetSearchSession("0"), "");
  // Each text becomes a JavaScript string in single quotes. A quote in a word has to be written as
  // &#39; or it would end the string, and "<" as &lt; or the page would read a tag. The empty
  // translation between "a" and "b" keeps its place.
  EXPECT_EQ(f.object->GetSearchResult("web"),
            "new Array(\r\nnew Array('12345678901',1,1,'o&#39;clock&lt;b&gt;','',0,new Array('a','','b'))\r\n);");
  // The search number is used up.
  EXPECT_EQ(f.object->GetSearchResult("web"), "ERROR_770");

  // A user entry not marked 1 shows only once every dictionary is asked for.
  f.backend->Reply(UserEntryReply("12345678901", 0, "w", "", "t"));
  EXPECT_EQ(f.object->SetSearchSession("1"), "");
  // The filter leaves the entry out, but the reply is still a valid, empty array. The search
  // number counts as used all the same, so the next read needs a new one.
  EXPECT_EQ(f.object->GetSearchResult("web"), "new Array(\r\n\r\n);");
  f.object->SetUsedDics(1);
  // No reply has come since the last read. The entry shows now because the dictionary setting is
  // applied when the form is built, not when the reply arrives.
  EXPECT_EQ(f.object->SetSearchSession("2"), "");
  EXPECT_EQ(f.object->GetSearchResult("web"),
            "new Array(\r\nnew Array('12345678901',0,1,'w','',0,new Array('t'))\r\n);");

  // Suggestion texts and ids are made inert too.
  f.backend->Reply("<xml><search><language>DE</language><noexactmatch><word>it's</word><baseword>b\\</baseword>"
                   "<descger>g</descger><desceng>e</desceng></noexactmatch></search><result><id>x');alert(1)//"
                   "</id><status>1</status><searchword>K</searchword><relation></relation><translation>" +
                   HexEncode("w") + "|" + HexEncode("t") + "</translation></result></xml>");
  EXPECT_EQ(f.object->SetSearchSession("3"), "");
  // Suggestions stand before the results under the fixed id 9999999, with the two descriptions
  // joined by " - ". The backslash becomes &#92; because it would otherwise escape the closing
  // quote of its string.
  EXPECT_EQ(f.object->GetSearchResult("web"),
            "new Array(\r\nnew Array('9999999',0,0,'it&#39;s','g - e',1,new Array('b&#92;')),\r\n"
            "new Array('x&#39;);alert(1)//',1,1,'w','',0,new Array('t'))\r\n);");
}

// The digit follows from the letter and the content: {bGB}b becomes 1 but {bobs.}b becomes 3, and
// {gn}g becomes 2 while {gpart}g stays as it is. After a {u marker and a slash the rest, up to the
// next marker, is wrapped in a pair of 4, so "{ugo}u/went/gone" gives "{5go}5/{4went/gone}4".
TEST(COMConnection, MarkerConversionForWebPages) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"{ugo}u/went/gone", "{5go}5/{4went/gone}4"},
               {"o'clock", "o&#39;clock"},
               {"back\\", "back&#92;"},
               {"house {bGB}b", "house {1GB}1"},
               {"Haus {gn}g {gpart}g", "Haus {2n}2 {gpart}g"},
               {"{uto go}u/ went {gm}g", "{5to go}5/{4 went}4 {2m}2"},
               {"{fa}f {bobs.}b", "{4a}4 {3obs.}3"},
               {"<i>", "&lt;i&gt;"}};
  for (const Case& c : cases) {
    std::string text = c.in;
    // Works in place. Quotes, backslashes and angle brackets are replaced in the same call, so the
    // result can go straight between the quotes of the web form.
    CCOMConnection::ConvertMarkersForWeb(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(COMConnection, UserWordsAndChangeRecordsOfWebCallers) {
  Fixture f("webwords", "WEB");
  // Before a reply has come the list is an empty array and not an empty text, so a page can use it
  // without a check.
  EXPECT_EQ(f.object->GetUserWords(), "new Array()");
  f.object->UserWords("DE");
  f.backend->Reply("<xml><userwords><userword><id>ID1</id><status>-1</status><word>" + HexEncode("it's") +
                   "</word><cat>" + HexEncode("{gm}g") + "</cat><word2>" + HexEncode("w2") +
                   "</word2><cat2></cat2></userword><userword><id>ID2</id><status>1</status><word>" + HexEncode("b") +
                   "</word><cat></cat><word2></word2><cat2></cat2></userword></userwords></xml>");
  EXPECT_EQ(f.object->UserWordsFinished(), 1);
  // The status is written as an unsigned 16-bit number, which turns -1 into 65535. The texts are
  // decoded from hex first and then given the same markers and escapes as search results.
  EXPECT_EQ(f.object->GetUserWords(),
            "new Array(new Array('ID1', 65535, 'it&#39;s', '{2m}2', 'w2', '')\r\n,new Array('ID2', 1, 'b', '', '', '')"
            "\r\n)");

  // A record has seven fields: kind, id, status, word, category, second word and its category.
  // Kind 3 deletes and uses only the id, which is escaped because it is written as plain text and
  // not as hex.
  EXPECT_EQ(f.object->ActionsToXml("3|ID<1|||||"),
            "<language>DE</language><userword type=\"delete\"><id>ID&lt;1</id></userword>");
  // Records follow each other without a separator of their own, so the count of seven has to be
  // exact. The "||" before the 2 is the empty last field of the first record. Kind 1 inserts and
  // ignores the id, kind 2 updates and needs it.
  EXPECT_EQ(f.object->ActionsToXml("1|ignored|1|Haus|n|house||2|ID2|0|a|b|c|d"),
            "<language>DE</language><userword type=\"insert\"><status>1</status><word>" + HexEncode("Haus") +
                "</word><cat>" + HexEncode("n") + "</cat><word2>" + HexEncode("house") +
                "</word2><cat2></cat2></userword><userword type=\"update\"><id>ID2</id><status>0</status><word>" +
                HexEncode("a") + "</word><cat>" + HexEncode("b") + "</cat><word2>" + HexEncode("c") +
                "</word2><cat2>" + HexEncode("d") + "</cat2></userword>");
  // Kind 0 is unknown and the record is short; both lead to a document with the language alone and
  // not to an error.
  EXPECT_EQ(f.object->ActionsToXml("0|x|"), "<language>DE</language>");
  EXPECT_EQ(f.object->ActionsToXml("x"), "<language>DE</language>");
  // A record of unknown kind is skipped without losing the valid one before it.
  EXPECT_EQ(f.object->ActionsToXml("3|A||||||9|B|"), "<language>DE</language><userword type=\"delete\"><id>A</id></userword>");
  // A kind beyond the int range is no kind, not the one it gives cut to 32 bits.
  EXPECT_EQ(f.object->ActionsToXml("4294967297|ignored|1|Haus|n|house|"), "<language>DE</language>");
  // For a web caller UserChanges runs the records through this conversion before it wraps them in
  // the command.
  f.object->UserChanges("3|ID1|||||");
  EXPECT_EQ(f.backend->m_commands.back(),
            "<xml><command type=\"changeuserwords\"><language>DE</language><userword type=\"delete\"><id>ID1</id>"
            "</userword></command></xml>");
}

TEST(COMConnection, EditionAndProperties) {
  Environment env("edition");
  const std::filesystem::path folder = env.Path() / "prog";
  {
    // Without a configuration there is no edition: the type is empty and Login answers with error
    // 4 instead of trying to connect.
    CCOMConnection missing(folder);
    EXPECT_EQ(missing.AppType(), "");
    EXPECT_NE(missing.Login("BOOK").find("<errorno>4</errorno>"), std::string::npos);
    EXPECT_EQ(missing.IsConnected(), 0);
  }
  accessor_test::WriteConfig(folder, accessor_test::WorkstationConfig());
  {
    CCOMConnection ep(folder);
    EXPECT_EQ(ep.AppType(), "EP");
    // Names are available in this edition without a login, as the workstation configuration is
    // enough for them.
    EXPECT_EQ(ep.AppName(), "KELMORAD Workstation V. 2012");
    EXPECT_EQ(ep.DicName(), "Test Dictionary");
  }
  // The name is also left in the user's part of the registry and is still there after the object
  // has gone.
  EXPECT_EQ(CRegValue(HKEY_CURRENT_USER, "Software\\Dravelmonsen\\Kelmorad\\2012\\Client\\", 0xF003F, "UserInfo\\",
                      "appname")
                .ReadString(""),
            "KELMORAD Workstation V. 2012");
  accessor_test::WriteConfig(folder, accessor_test::NetworkConfig(1));
  CRegValue version(HKEY_LOCAL_MACHINE, "Software\\Dravelmonsen\\Kelmorad\\2012\\Client\\", 0xF003F, "", "AppVersion");
  EXPECT_EQ(CCOMConnection(folder).AppType(), "NW");
  // The configuration file is the same as in the check before. The version value in the machine's
  // part of the registry alone turns NW into WEB for an object made after it was written.
  version.WriteDWord(0x10003);
  EXPECT_EQ(CCOMConnection(folder).AppType(), "WEB");

  // Nothing records the root on this machine: the folder above the program's.
  CCOMConnection object(folder);
  EXPECT_EQ(object.RootDir(), env.Path().string() + "/");
  // The fallback root ends in "/" and the rest is appended with backslashes, so the path mixes
  // both. With a recorded root, as below, it has backslashes throughout.
  EXPECT_EQ(object.HelpFile(), env.Path().string() + "/Help\\Client\\Index.htm");
  CRegValue(HKEY_LOCAL_MACHINE, "Software\\Dravelmonsen\\Kelmorad\\2012\\Client\\", 0xF003F, "", "RootDir")
      .WriteString("C:\\Kelmorad\\");
  // Made after the root was written to the registry, so that it starts with the recorded folder.
  CCOMConnection rooted(folder);
  EXPECT_EQ(rooted.BookPath(), "C:\\Kelmorad\\Client\\Kelmorad.exe");

  // Contact: empty machine values fall back to the user's; a put reads back the machine value.
  CRegValue(HKEY_CURRENT_USER, "Software\\Dravelmonsen\\Kelmorad\\2012\\Client\\", 0xF003F, "UserInfo\\", "saemail")
      .WriteString("user@example.org");
  EXPECT_EQ(rooted.GetSAEmail(), "user@example.org");
  rooted.PutSAName("New Admin");
  EXPECT_EQ(rooted.GetSAName(), "New Admin");
  // A new object reads the same name, so the put reaches the registry and not just the object it
  // was called on.
  EXPECT_EQ(CCOMConnection(folder).GetSAName(), "New Admin");
}

TEST(COMConnection, SessionIdsAreRandomWithTheGuidLayout) {
  std::string a, b;
  ASSERT_TRUE(CCOMConnection::MakeSessionId(a));
  ASSERT_TRUE(CCOMConnection::MakeSessionId(b));
  // Two ids in a row have to differ, as an id is what gives a caller access to a session's data.
  EXPECT_NE(a, b);
  ASSERT_EQ(a.size(), 32u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c = a[i];
    // The 32 characters have no braces or dashes. Positions 12 to 15, the third group of a GUID,
    // have lower-case letters and the others upper-case ones; a comparison of ids by text depends
    // on this layout.
    const bool lower = i >= 12 && i < 16;
    EXPECT_TRUE((c >= '0' && c <= '9') || (lower ? (c >= 'a' && c <= 'f') : (c >= 'A' && c <= 'F'))) << a;
  }
}

TEST(COMConnection, MembersByDispidAndName) {
  Fixture f("members");
  using platform::CVariant;
  // Callers may have bound these numbers, so they must not change when members are added. The
  // names are found in any case of letters, as "logout" and "LOGINFINISHED" show.
  struct Member {
    const char* name;
    platform::DISPID id;
  } members[] = {{"Login", 0x01},       {"logout", 0x02},         {"LOGINFINISHED", 0x07}, {"Search", 0x0B},
                 {"GetSearchResult", 0x0D}, {"AppType", 0x18},     {"SAEmail", 0x1B},       {"GetSession", 0x1F},
                 {"GetUserSessionCount", 0x27}, {"SetUsedDics", 0x28}, {"DicName", 0x2E},   {"SetSessionData", 0x30},
                 {"SearchMW", 0x31},    {"Sleep", 0x32},          {"LastSearchResultCount", 0x33}};
  for (const Member& m : members) {
    platform::DISPID id = 0;
    EXPECT_EQ(f.object->GetIDsOfNames(m.name, id), platform::S_OK) << m.name;
    EXPECT_EQ(id, m.id) << m.name;
  }
  // The arguments stand in the order of the method's parameters, not reversed as in the argument
  // array of COM's IDispatch. The count is given as text and has to arrive as the number 25.
  std::vector<CVariant> args = {CVariant("DE"), CVariant("Haus"), CVariant(""), CVariant("up"), CVariant(""),
                                CVariant(""),   CVariant("25")};
  CVariant result;
  std::uint32_t argErr = 0;
  EXPECT_EQ(f.object->Invoke(0x0B, platform::wire::DISPATCH_METHOD, args, result, argErr), platform::S_OK);
  EXPECT_NE(f.backend->m_commands.back().find("<results>25</results>"), std::string::npos);
  std::vector<CVariant> none;
  // A property is read with an empty argument list, and its result has to be a 32-bit integer, not
  // a text or a truth value.
  EXPECT_EQ(f.object->Invoke(0x0C, platform::wire::DISPATCH_PROPERTYGET, none, result, argErr), platform::S_OK);
  EXPECT_EQ(result, CVariant(std::int32_t{0}));
}

}  // namespace
