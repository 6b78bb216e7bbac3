// The data holder as intranet pages and scripts meet it: a separate test
// process creates "KelmoradASP2008Data.DataHolder" by its ProgID (through the
// driver class or kelmorad-autocall), the program starts by its registration
// in a private folder and serves the object on the dictionaries there.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dataholder/DataHolder.h"
#include "dataholder/tests/dataholder_support.h"
#include "platform/automation/OleDispatchDriver.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"

namespace fs = std::filesystem;
using accessor_test::CallInt;
using accessor_test::CallText;
using accessor_test::Environment;
using namespace dataholder_test;
using std::chrono::milliseconds;

namespace {

// Installs and registers the program in `folder`.
void InstallAndRegister(const fs::path& folder) {
  // The program must be in place first, because it is this copy that is run to register itself and
  // whose path the registration then names. ASSERT_EQ needs a function returning void, and when it
  // fails it leaves this helper only, not the test that called it.
  InstallProgram(folder);
  ASSERT_EQ(accessor_test::RunProgram((folder / "KelmoradASP2008Data").string(), {"-RegServer"}), 0);
}

// Compares the whole dump of the class keys with a fixed set, so a key too many fails the test
// just as a missing one does. Register and unregister alternate, which makes each comparison start
// from a known state.
TEST(DataHolderProcess, RegistrationWritesAndRemovesExactlyTheKeys) {
  Environment env("dh-reg");
  const fs::path folder = env.Path() / "prog";
  InstallProgram(folder);
  const std::string program = (folder / "KelmoradASP2008Data").string();
  const std::string clsid = "HKCR\\CLSID\\{03E6A9D7-8BEC-443D-93B0-E609227351E9}";
  const std::string lib = "HKCR\\TypeLib\\{3A22027B-425D-43A6-8CBA-4DC199A89B76}";
  const std::string iface = "HKCR\\Interface\\{A270AC18-48F0-4EA9-A098-1D2464BC210A}";
  const std::string proxy = "{00020424-0000-0000-C000-000000000046}";
  // A line without a colon after the key path is a key. "key:name=value" is a named value, and
  // "key:=value" is the key's default value. The paths under LocalServer32, win32 and HELPDIR come
  // from this test's own folder, with HELPDIR ending in a slash.
  const std::set<std::string> expected = {
      "HKCR\\AppID",
      "HKCR\\AppID\\{FCF60184-009F-4889-9CF9-2D6AF11D7278}",
      "HKCR\\AppID\\{FCF60184-009F-4889-9CF9-2D6AF11D7278}:=KelmoradASP2008Data",
      "HKCR\\AppID\\KelmoradASP2008Data.EXE",
      "HKCR\\AppID\\KelmoradASP2008Data.EXE:AppID={FCF60184-009F-4889-9CF9-2D6AF11D7278}",
      "HKCR\\KelmoradASP2008Data.DataHolder.1",
      "HKCR\\KelmoradASP2008Data.DataHolder.1:=DataHolder Class",
      "HKCR\\KelmoradASP2008Data.DataHolder.1\\CLSID",
      "HKCR\\KelmoradASP2008Data.DataHolder.1\\CLSID:={03E6A9D7-8BEC-443D-93B0-E609227351E9}",
      "HKCR\\KelmoradASP2008Data.DataHolder",
      "HKCR\\KelmoradASP2008Data.DataHolder:=DataHolder Class",
      "HKCR\\KelmoradASP2008Data.DataHolder\\CLSID",
      "HKCR\\KelmoradASP2008Data.DataHolder\\CLSID:={03E6A9D7-8BEC-443D-93B0-E609227351E9}",
      "HKCR\\KelmoradASP2008Data.DataHolder\\CurVer",
      "HKCR\\KelmoradASP2008Data.DataHolder\\CurVer:=KelmoradASP2008Data.DataHolder.1",
      "HKCR\\CLSID",
      clsid,
      clsid + ":=DataHolder Class",
      clsid + ":AppID={FCF60184-009F-4889-9CF9-2D6AF11D7278}",
      clsid + "\\ProgID",
      clsid + "\\ProgID:=KelmoradASP2008Data.DataHolder.1",
      clsid + "\\VersionIndependentProgID",
      clsid + "\\VersionIndependentProgID:=KelmoradASP2008Data.DataHolder",
      clsid + "\\Programmable",
      clsid + "\\LocalServer32",
      clsid + "\\LocalServer32:=" + program,
      clsid + "\\TypeLib",
      clsid + "\\TypeLib:={3A22027B-425D-43A6-8CBA-4DC199A89B76}",
      "HKCR\\TypeLib",
      lib,
      lib + "\\1.0",
      lib + "\\1.0:=KelmoradASP2008Data 1.0 Type Library",
      lib + "\\1.0\\0",
      lib + "\\1.0\\0\\win32",
      lib + "\\1.0\\0\\win32:=" + program,
      lib + "\\1.0\\FLAGS",
      lib + "\\1.0\\FLAGS:=0",
      lib + "\\1.0\\HELPDIR",
      lib + "\\1.0\\HELPDIR:=" + folder.string() + "/",
      "HKCR\\Interface",
      iface,
      iface + ":=IDataHolder",
      iface + "\\ProxyStubClsid",
      iface + "\\ProxyStubClsid:=" + proxy,
      iface + "\\ProxyStubClsid32",
      iface + "\\ProxyStubClsid32:=" + proxy,
      iface + "\\TypeLib",
      iface + "\\TypeLib:={3A22027B-425D-43A6-8CBA-4DC199A89B76}",
      iface + "\\TypeLib:Version=1.0",
  };
  // Unregistering leaves the four parent keys, which other classes share, and takes away
  // everything below them as well as both ProgID keys directly under HKCR.
  const std::set<std::string> removed = {"HKCR\\AppID", "HKCR\\CLSID", "HKCR\\TypeLib", "HKCR\\Interface"};
  // The switches are spelled here with a slash and in capitals, and elsewhere as "-RegServer", so
  // the test also holds the program to accepting either lead character and any case.
  EXPECT_EQ(accessor_test::RunProgram(program, {"/regserver"}), 0);
  EXPECT_EQ(accessor_test::DumpClassesRoot(), expected);
  EXPECT_EQ(accessor_test::RunProgram(program, {"-UNREGSERVER"}), 0);
  EXPECT_EQ(accessor_test::DumpClassesRoot(), removed);
  // A start without arguments, or with more after the switch, registers and
  // ends by itself.
  EXPECT_EQ(accessor_test::RunProgram(program, {}, milliseconds(60000)), 0);
  // The dump before this start held only the four parent keys, so the full set can only come from
  // the start without arguments.
  EXPECT_EQ(accessor_test::DumpClassesRoot(), expected);
  EXPECT_EQ(accessor_test::RunProgram(program, {"-UnregServer"}), 0);
  EXPECT_EQ(accessor_test::RunProgram(program, {"-RegServer", "-x"}, milliseconds(60000)), 0);
  EXPECT_EQ(accessor_test::DumpClassesRoot(), expected);
}

// Shows that the two ProgIDs lead to one process with shared dictionaries, and that this process
// lives exactly as long as some object of it is held.
TEST(DataHolderProcess, ObjectsShareOneProcessAndTheLastReleaseEndsIt) {
  Environment env("dh-share");
  const fs::path folder = env.Path() / "prog";
  ASSERT_TRUE(InstallFixtureHolder(folder));
  COleDispatchDriver first, second;
  accessor_test::ServerReaper reaper(second);
  ASSERT_TRUE(first.CreateDispatch(kDataHolderProgId));
  ASSERT_TRUE(second.CreateDispatch(kDataHolderProgIdVersion));
  const pid_t server = first.ServerProcessId();
  reaper.Watch(server);
  EXPECT_EQ(second.ServerProcessId(), server);
  // Before Init nothing is loaded.
  EXPECT_EQ(CallText(second, "Search", {SearchRequest("GER", "ENG", "Std", "Haus")}),
            Error("10102", "invalid language pair: GER-ENG"));
  // Init is called on the first object and the search that follows on the second, so the loaded
  // dictionaries belong to the process and not to one object. The search also uses the member name
  // in lower case, which must find the same member as "Search".
  EXPECT_EQ(CallText(first, "Init", {""}), "<xml></xml>");
  EXPECT_TRUE(Contains(CallText(second, "search", {SearchRequest("GER", "ENG", "Std", "Haus")}), "'house'"));
  EXPECT_EQ(CallInt(second, "BuildLikePattern", {"abc"}), 7);
  EXPECT_EQ(CallText(second, "GenerateSortPos", {"GER", "haus"}), "103100000");
  first.ReleaseDispatch();
  // False means that the process was still running after 300 ms: the second object must keep it
  // alive. Only after the next release is it expected to go.
  EXPECT_FALSE(accessor_test::WaitProcessGone(server, milliseconds(300)));
  second.ReleaseDispatch();
  EXPECT_TRUE(accessor_test::WaitProcessGone(server));
}

// Runs the four search members a page needs against the full dictionaries, with one known word for
// each direction.
TEST(DataHolderProcess, SearchesInAllSixDirectionsOnTheCompiledDictionaries) {
  Environment env("dh-full");
  const fs::path folder = env.Path() / "prog";
  // Linking comes before installing, since a build without compiled data must skip the test before
  // any program is registered.
  if (!LinkCompiledData(folder)) GTEST_SKIP() << "the build compiled no dictionaries (sanitizer build)";
  InstallAndRegister(folder);
  COleDispatchDriver holder;
  accessor_test::ServerReaper reaper(holder);
  ASSERT_TRUE(holder.CreateDispatch(kDataHolderProgId));
  holder.SetCallTimeout(milliseconds(120000));  // the full lists load in the call
  ASSERT_EQ(CallText(holder, "Init", {""}), "<xml></xml>");
  // Only three pair folders are linked, yet six pairs are listed: each folder serves both
  // directions, so GER_ENG also answers as ENG_GER.
  EXPECT_EQ(CallText(holder, "GetLanguageDictsList"),
            "<xml><language pair=\"ENG_FRA\"><dict>Std</dict></language><language pair=\"ENG_GER\"><dict>Std</dict>"
            "</language><language pair=\"FRA_ENG\"><dict>Std</dict></language><language pair=\"FRA_GER\"><dict>Std"
            "</dict></language><language pair=\"GER_ENG\"><dict>Std</dict></language><language pair=\"GER_FRA\">"
            "<dict>Std</dict></language></xml>");
  struct Case {
    const char* source;
    const char* target;
    const char* word;
    const char* translation;
  };
  // Words are Windows-1252 bytes, as the data holder takes and returns them: 9C is the oe ligature
  // and E7 the c with cedilla. A translation is matched together with its quotes or part tags, so
  // it must be the complete text, including a gender mark such as "[n]", and a longer word
  // containing it does not count.
  const Case cases[] = {
      {"GER", "ENG", "Haus", "house"},         {"ENG", "GER", "house", "Haus [n]"},
      {"ENG", "FRA", "heart", "c\x9C" "ur"},  {"FRA", "ENG", "c\x9C" "ur", "heart"},
      {"GER", "FRA", "Junge", "gar\xE7on"},    {"FRA", "GER", "gar\xE7on", "Bube [m]"},
  };
  for (const Case& c : cases) {
    const std::string direction = std::string(c.source) + "-" + c.target;
    // A page keys the typed word through the data holder itself.
    const std::string key = CallText(holder, "GenerateSortword", {c.source, c.word});
    // The same request goes to Search and SearchXml, which differ only in the form of the reply.
    // It carries the sort key as well as the typed word, whereas SearchMW further down is given
    // the plain word and no key.
    const std::string request = "<xml><command type=\"search\">" + Selection(c.source, c.target, "Std") +
                                "<direction>up</direction><searchword>" + key + "</searchword><origsearchword>" +
                                c.word + "</origsearchword><results>10</results><useddics>3</useddics></command></xml>";
    const std::string js = CallText(holder, "Search", {request});
    EXPECT_TRUE(Contains(js, std::string("'") + c.translation + "'")) << direction << "\n" << js;
    const std::string xml = CallText(holder, "SearchXml", {request});
    EXPECT_TRUE(Contains(xml, std::string("<part>") + c.translation + "</part>")) << direction << "\n" << xml;
    const std::string mw = CallText(holder, "SearchMW", {SearchMWRequest(c.source, c.target, "Std", c.word)});
    EXPECT_TRUE(Contains(mw, std::string("'") + c.translation + "'")) << direction << "\n" << mw;
  }
  // The phrase has no need to be an entry itself: a hit for "Haus" alone is enough to bring
  // "house" into the reply.
  const std::string multi = CallText(holder, "SearchMW", {SearchMWRequest("GER", "ENG", "Std", "Haus und Hof")});
  EXPECT_TRUE(Contains(multi, "'house'")) << multi;
}

// Changes the words of two accounts in one process, lets that process end, and reads them back in
// another. Along the way it mixes both request forms and both directions of a pair, so it also
// checks that a pair's two directions work on the same entries.
TEST(DataHolderProcess, UserWordsOutliveTheProcessAndAccountsStaySeparate) {
  Environment env("dh-users");
  const fs::path folder = env.Path() / "prog";
  ASSERT_TRUE(InstallFixtureHolder(folder));
  // Declared outside the block because the process id is needed after the first holder is gone, to
  // wait for its end and to tell the second process from it.
  pid_t firstServer = -1;
  {
    COleDispatchDriver holder;
    accessor_test::ServerReaper reaper(holder);
    ASSERT_TRUE(CreateAndInit(holder));
    firstServer = holder.ServerProcessId();
    EXPECT_EQ(CallText(holder, "ChangeUserWords",
                       {ChangeRequest("GER", "ENG", "Std", "anna", InsertItem("Zwerg", "m", "dwarf", "n") +
                                                                       InsertItem("Riese", "m", "giant", "n"))}),
              kUserChangesOk);
    const std::string annaFrench = RecordsPrefix("ENG", "FRA", "Std", "anna");
    // Two records follow each other in one string, each with seven fields. The literal is split
    // after \xE9 because the next letter, e, is a hex digit and would otherwise be read as part of
    // the escape.
    EXPECT_EQ(CallText(holder, "ChangeUserWordsWeb", {annaFrench + "1||1|elf|n|lutin|m|1||1|fairy|n|f\xE9" "e|f|"}),
              kUserChangesOk);
    EXPECT_EQ(CallText(holder, "ChangeUserWordsWeb",
                       {RecordsPrefix("GER", "ENG", "Std", "bert") + "1||1|Kobold|m|goblin|n|"}),
              kUserChangesOk);
    // An update and a delete by id.
    const std::string listed = CallText(holder, "GetUserWords", {UserWordsRequest("GER", "ENG", "Std", "anna")});
    // The order matters for the next lines: they take the first id of the reply as that of "Riese"
    // and the second as that of "Zwerg". If the list had another order or length, the test must
    // stop here rather than change the wrong entry.
    ASSERT_EQ(UserWordsOf(listed), (std::vector<std::string>{"Riese=giant", "Zwerg=dwarf"}));
    // The 4 skips the opening id tag, so the position is that of the id's first character. The
    // search for the second id starts from here and therefore cannot find the first one again.
    const std::size_t riese = listed.find("<id>") + 4;
    const std::string riesenId = listed.substr(riese, listed.find("</id>") - riese);
    const std::size_t zwerg = listed.find("<id>", riese) + 4;
    const std::string zwergId = listed.substr(zwerg, listed.find("</id>", zwerg) - zwerg);
    // The ids were listed for GER-ENG but are used in an ENG-GER request. The records then carry
    // the English text first, "giants" before "Riesen", and the store has to turn them round to
    // match the saved entry.
    const std::string annaGerman = RecordsPrefix("ENG", "GER", "Std", "anna");
    EXPECT_EQ(CallText(holder, "ChangeUserWordsWeb", {annaGerman + "2|" + riesenId + "|1|giants|npl|Riesen|mpl|"}),
              kUserChangesOk);
    EXPECT_EQ(CallText(holder, "ChangeUserWordsWeb", {annaGerman + "3|" + zwergId + "|||||"}), kUserChangesOk);
  }
  // The holder was released at the end of the block. Without this wait the next CreateDispatch
  // could still reach the old process, and the test would read its memory instead of the saved
  // files.
  ASSERT_TRUE(accessor_test::WaitProcessGone(firstServer));

  // A new process reads what the first one saved.
  COleDispatchDriver holder;
  accessor_test::ServerReaper reaper(holder);
  ASSERT_TRUE(CreateAndInit(holder));
  EXPECT_NE(holder.ServerProcessId(), firstServer);
  // One entry is left: the update replaced "Riese" under its id instead of adding a second entry,
  // and the delete took "Zwerg".
  EXPECT_EQ(UserWordsOf(CallText(holder, "GetUserWords", {UserWordsRequest("GER", "ENG", "Std", "anna")})),
            std::vector<std::string>{"Riesen=giants"});
  // Saved as ENG-FRA and asked for as FRA-ENG, so the French word now comes first and also decides
  // the order of the list.
  EXPECT_EQ(UserWordsOf(CallText(holder, "GetUserWords", {UserWordsRequest("FRA", "ENG", "Std", "anna")})),
            (std::vector<std::string>{"f\xE9" "e=fairy", "lutin=elf"}));
  EXPECT_EQ(UserWordsOf(CallText(holder, "GetUserWords", {UserWordsRequest("GER", "ENG", "Std", "bert")})),
            std::vector<std::string>{"Kobold=goblin"});
  EXPECT_TRUE(UserWordsOf(CallText(holder, "GetUserWords", {UserWordsRequest("ENG", "FRA", "Std", "bert")})).empty());
  // The web form of the list and the search with the account's entries.
  const std::string js = CallText(holder, "GetUserWordsWeb", {UserWordsRequest("ENG", "FRA", "Std", "anna")});
  EXPECT_TRUE(Contains(js, ", 1, 'fairy', 'n', 'f\xE9" "e', 'f')")) << js;
  // The same word is searched for both accounts: it is found for bert, who entered it, and must
  // not show up for anna.
  EXPECT_TRUE(Contains(CallText(holder, "Search", {SearchRequest("GER", "ENG", "Std", "Kobold", "bert")}),
                       ",1,1,'Kobold','"));
  EXPECT_FALSE(Contains(CallText(holder, "Search", {SearchRequest("GER", "ENG", "Std", "Kobold", "anna")}),
                        "'Kobold'"));
  // Anna's French words were sent as ENG-FRA, bert's as GER-ENG, and each account has its file
  // below its own folder.
  EXPECT_TRUE(fs::exists(folder / "Users" / "anna" / "ENG_FRA" / "Std" / "userdic.txt"));
  EXPECT_TRUE(fs::exists(folder / "Users" / "bert" / "GER_ENG" / "Std" / "userdic.txt"));
}

// Sends one bad request after another to a single loaded object, and so also checks that a refused
// request leaves it able to answer the next.
TEST(DataHolderProcess, ErrorsOfBadRequestsThroughTheStandIn) {
  Environment env("dh-errors");
  const fs::path folder = env.Path() / "prog";
  ASSERT_TRUE(InstallFixtureHolder(folder));
  COleDispatchDriver holder;
  accessor_test::ServerReaper reaper(holder);
  ASSERT_TRUE(CreateAndInit(holder));
  const std::string gerEng = Selection("GER", "ENG", "Std");
  // The user element goes in front of the command, inside the same xml element. Left out, it is
  // empty and the request names no account.
  auto command = [](const std::string& type, const std::string& body, const std::string& user = {}) {
    return "<xml>" + user + "<command type=\"" + type + "\">" + body + "</command></xml>";
  };
  struct Case {
    const char* member;
    std::string argument;
    std::string error;
  };
  // The checks run in a fixed order: the document, then the pair, then the dictionary. FRA-FRA
  // with an empty dictionary therefore reports the pair. A command without a selection falls back
  // to GER-ENG and fails only at its empty dictionary. The command type compares exactly, so
  // "Search" is refused where "search" is meant, and an account id such as "a:b" or ".hidden"
  // counts as an invalid document.
  const Case cases[] = {
      {"Search", "no xml", Error("10101", "invalid search xml")},
      {"SearchXml", command("Search", gerEng), Error("10101", "invalid search xml")},
      {"Search", command("search", gerEng, UserElement("..\\anna")), Error("10101", "invalid search xml")},
      {"Search", command("search", Selection("GER", "SPA", "Std")), Error("10102", "invalid language pair: GER-SPA")},
      {"SearchXml", command("search", Selection("GER", "ENG", "<Std>")),
       Error("10103", "invalid dictionary (&lt;Std&gt;) for language pair: GER-ENG")},
      {"SearchMW", command("search", gerEng), Error("10201", "invalid search xml")},
      {"SearchMW", command("searchmw", Selection("ENG", "ENG", "Std")),
       Error("10202", "invalid language pair: ENG-ENG")},
      {"SearchMW", command("searchmw", ""), Error("10203", "invalid dictionary () for language pair: GER-ENG")},
      {"GetUserWords", "", Error("10301", "invalid search xml")},
      {"GetUserWordsWeb", command("getuserwords", gerEng, UserElement(".hidden")), Error("10301", "invalid search xml")},
      {"GetUserWordsWeb", command("getuserwords", Selection("FRA", "FRA", "")),
       Error("10302", "invalid language pair: FRA-FRA")},
      {"GetUserWords", command("getuserwords", Selection("FRA", "GER", "Big")),
       Error("10303", "invalid dictionary (Big) for language pair: FRA-GER")},
      {"ChangeUserWords", command("getuserwords", gerEng), Error("10401", "invalid changeuserwords xml")},
      {"ChangeUserWordsWeb", "<xml>" + UserElement("a:b") + "</xml>1||1|a|b|c|d|",
       Error("10401", "invalid changeuserwords xml")},
      {"ChangeUserWords", command("changeuserwords", Selection("GER", "GER", "Std")),
       Error("10402", "invalid language pair: GER-GER")},
      {"ChangeUserWordsWeb", "1||1|a|b|c|d|", Error("10403", "invalid dictionary () for language pair: GER-ENG")},
      {"ChangeUserWordsWeb", RecordsPrefix("GER", "ENG", "Std", "anna") + "2|x|1|a|b|c|d|",
       Error("10404", "ChangeUserWords failed")},
  };
  for (const Case& c : cases) EXPECT_EQ(CallText(holder, c.member, {c.argument}), c.error) << c.member << " " << c.argument;
  // Members take the number of arguments of their declaration.
  platform::CVariant result;
  // The empty argument list is refused with a status of the call itself, not with an error
  // document as in the cases above.
  EXPECT_EQ(holder.InvokeByName("Search", platform::wire::DISPATCH_METHOD, platform::VT_BSTR, &result, {}),
            platform::DISP_E_BADPARAMCOUNT);
}

// Damages one pair at a time and expects Init to name just that pair, with an id of its own.
TEST(DataHolderProcess, InitNamesThePairThatFailed) {
  struct Case {
    const char* damaged;
    const char* error;
  };
  const Case cases[] = {
      {"GER_ENG", "<xml><error><id>10001</id><msg>init of language pair GER_ENG failed</msg></error></xml>"},
      {"ENG_FRA", "<xml><error><id>10002</id><msg>init of language pair ENG_FRA failed</msg></error></xml>"},
      {"GER_FRA", "<xml><error><id>10003</id><msg>init of language pair GER_FRA failed</msg></error></xml>"},
  };
  // Each case has its own environment and folder, so each starts a new process that has loaded
  // nothing yet. The fixture files are copies, and the damage stays in this case's folder.
  for (const Case& c : cases) {
    Environment env(std::string("dh-init-") + c.damaged);
    const fs::path folder = env.Path() / "prog";
    ASSERT_TRUE(MakeFixtureFolder(folder));
    // A dictionary whose files are damaged.
    for (const auto& entry : fs::directory_iterator(folder / c.damaged / "Std")) {
      // Opening with trunc empties the file before the short text is written, so the file exists
      // and can be opened but has no valid content.
      if (entry.path().extension() == ".IDS") std::ofstream(entry.path(), std::ios::trunc) << "damaged";
    }
    InstallAndRegister(folder);
    COleDispatchDriver holder;
    accessor_test::ServerReaper reaper(holder);
    ASSERT_TRUE(holder.CreateDispatch(kDataHolderProgId));
    EXPECT_EQ(CallText(holder, "Init", {""}), c.error) << c.damaged;
    // A second call must report the failure again and not answer as if the dictionaries were
    // loaded.
    EXPECT_EQ(CallText(holder, "Init", {""}), c.error) << c.damaged;
  }
}

// Starts a second process beside a serving one and expects it to give up with status 1 while the
// first goes on answering.
TEST(DataHolderProcess, OneDataHolderServesAnInstallation) {
  Environment env("dh-one");
  const fs::path folder = env.Path() / "prog";
  ASSERT_TRUE(InstallFixtureHolder(folder));
  COleDispatchDriver holder;
  accessor_test::ServerReaper reaper(holder);
  ASSERT_TRUE(CreateAndInit(holder));
  // A second process for the same installation (with a socket folder of its
  // own, so the sockets do not keep it out) does not serve.
  const fs::path otherSockets = env.Path() / "other-run";
  fs::create_directories(otherSockets);
  fs::permissions(otherSockets, fs::perms::owner_all);
  // Copied into a string before the variable is changed, because the pointer from getenv may no
  // longer hold the old value after setenv.
  const std::string sockets = ::getenv("XDG_RUNTIME_DIR");
  ::setenv("XDG_RUNTIME_DIR", otherSockets.c_str(), 1);
  // The changed variable is meant for this start alone. No ASSERT stands between the two setenv
  // calls, since leaving the test there would hand the wrong folder to later tests.
  const std::optional<int> second =
      accessor_test::RunProgram((folder / "KelmoradASP2008Data").string(), {"-Embedding"}, milliseconds(30000));
  ::setenv("XDG_RUNTIME_DIR", sockets.c_str(), 1);
  ASSERT_TRUE(second.has_value());
  // Status 1 means that the program ended by itself and refused to serve. The checks follow only
  // after the variable has been restored.
  EXPECT_EQ(*second, 1);
  // The first one still serves.
  EXPECT_TRUE(Contains(CallText(holder, "Search", {SearchRequest("GER", "ENG", "Std", "Haus")}), "'house'"));
}

TEST(DataHolderProcess, StartsAndServesWithALongRuntimeFolder) {
  Environment env("dh-longrun");
  const fs::path folder = env.Path() / "prog";
  ASSERT_TRUE(InstallFixtureHolder(folder));
  // As a session's folder may be: its sockets' paths pass the 107 bytes an
  // address holds.
  const fs::path runtime = env.Path() / "run" / "user-session-folder-of-a-rather-long-name" / std::string(60, 'x');
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const std::string sockets = ::getenv("XDG_RUNTIME_DIR");
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  {
    // The block releases the holder while the long folder is still set. The checks in it are
    // EXPECT and not ASSERT, so that a failure still reaches the line that restores the variable.
    COleDispatchDriver holder;
    accessor_test::ServerReaper reaper(holder);
    EXPECT_TRUE(CreateAndInit(holder));
    EXPECT_TRUE(Contains(CallText(holder, "Search", {SearchRequest("GER", "ENG", "Std", "Haus")}), "'house'"));
  }
  ::setenv("XDG_RUNTIME_DIR", sockets.c_str(), 1);
}

}  // namespace
