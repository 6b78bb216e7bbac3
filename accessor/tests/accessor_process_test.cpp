// The accessor as its callers meet it: a separate test process creates
// "KelmoradAccessor2012.COMConnection2012" by its ProgID, the accessor starts
// by its registration and serves the object against a DictHost on loopback
// or against the engine in its own process.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <thread>

#include "accessor/AccessorApp.h"
#include "foundation/HexCodec.h"
#include "platform/automation/OleDispatchDriver.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"
#include "testing/ServerSupport.h"

namespace {

using accessor_test::CallInt;
using accessor_test::CallText;
using accessor_test::Environment;
using accessor_test::WaitFlag;
using platform::CVariant;
using std::chrono::milliseconds;

// Drives the installed accessor program through COleDispatchDriver and checks texts, flags and
// process lifetime from outside. A test prepares a folder of its own, registers the program there
// and only then creates the object, since creation by ProgID depends on the registration. Requests
// return before their reply has come, so the helpers poll a "Finished" flag before they read a
// result. The search and user word helpers run unchanged against both editions. Tests that watch
// the server process note its id while an object is held and expect it to end after the last
// release.
constexpr const char* kProgId = "KelmoradAccessor2012.COMConnection2012";

// Builds the argument of UserChanges: a language element followed by one insert record. The texts
// travel as hex digits, so a word holding "<" or "&" needs no escaping here; type and status stay
// plain. Both words share the one category "m" because cat2 is left empty.
std::string InsertItem(const std::string& word, const std::string& word2) {
  return "<language>DE</language><userword type=\"insert\"><status>1</status><word>" + HexEncode(word) +
         "</word><cat>" + HexEncode("m") + "</cat><word2>" + HexEncode(word2) + "</word2><cat2></cat2></userword>";
}

// The sockets process `pid` holds open ("socket:[inode]"): its listening
// socket and one for each caller.
std::set<std::string> OpenSockets(pid_t pid) {
  // The inode in the link text names the socket itself. Two snapshots can therefore be compared
  // even when the process has reused a descriptor number in between.
  std::set<std::string> sockets;
  std::error_code error;
  // The overload with an error code turns a process that has already ended into an empty set
  // instead of an exception.
  std::filesystem::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error), end;
  for (; !error && entry != end; entry.increment(error)) {
    // A descriptor may be closed between the listing and this read. It gets an error code of its
    // own so that such an entry yields an empty target and is skipped, while the walk goes on.
    std::error_code unreadable;
    const std::string target = std::filesystem::read_symlink(entry->path(), unreadable).string();
    if (target.rfind("socket:", 0) == 0) sockets.insert(target);
  }
  return sockets;
}

// Registers the accessor installed in `folder`.
void Register(const std::filesystem::path& folder) {
  // RunProgram gives an optional exit code, so a run without one fails the comparison too. The
  // assert leaves only this helper; the calling test goes on to CreateDispatch.
  ASSERT_EQ(accessor_test::RunProgram((folder / "KelmoradAccessor").string(), {"-RegServer"}), 0);
}

// Searches "Haus" and checks every result format.
void SearchAndReadEveryFormat(COleDispatchDriver& object) {
  // An empty return only means that the request was accepted. The hits are read later with
  // GetSearchResult, and the result count is passed as text.
  EXPECT_EQ(CallText(object, "Search", {"DE", "Haus", "", "up", "", "", "10"}), "");
  ASSERT_TRUE(WaitFlag(object, "SearchFinished"));
  const std::string raw = CallText(object, "GetSearchResult", {""});
  EXPECT_NE(raw.find("<search>"), std::string::npos) << raw;
  EXPECT_EQ(CallText(object, "GetSearchResult", {"book"}), raw);
  // Neither a session nor a search number has been set at this point, and the expected start of
  // the macro form has both elements empty. Moving this check below SetSession would change what
  // it tests.
  const std::string macro = CallText(object, "GetSearchResult", {"macro"});
  EXPECT_EQ(macro.rfind("<xml><sessionid></sessionid><searchid></searchid><result><word>Haus n</word>", 0), 0u)
      << macro;
  EXPECT_NE(macro.find("<part>house</part>"), std::string::npos) << macro;
  // Format names are case-sensitive: "Web" is no known form and gives an empty text, while "web"
  // below gets as far as the session check.
  EXPECT_EQ(CallText(object, "GetSearchResult", {"Web"}), "");
  // The web form needs a session and a fresh search number.
  EXPECT_NE(CallText(object, "GetSearchResult", {"web"}).find("<errorno>769</errorno>"), std::string::npos);
  const std::string session = CallText(object, "GetSession", {"anna", "page"});
  EXPECT_EQ(CallText(object, "SetSession", {session}), "");
  // The number has to be set after the session and before the read, as the web form asks for both.
  EXPECT_EQ(CallText(object, "SetSearchSession", {"0"}), "");
  const std::string web = CallText(object, "GetSearchResult", {"web"});
  EXPECT_EQ(web.rfind("new Array(\r\nnew Array('", 0), 0u) << web;
  // In the web form the letter of a marker pair is replaced by a digit, here 2 around the "n"; the
  // marker test of ConvertMarkersForWeb lists the cases.
  EXPECT_NE(web.find("'Haus {2n}2'"), std::string::npos) << web;
}

// Inserts a word and reads the list back. The two requests run one after the other, each awaited
// by its own flag, so that the list is asked for only once the change has been answered.
void ChangeAndListUserWords(COleDispatchDriver& object) {
  EXPECT_EQ(CallText(object, "UserChanges", {InsertItem("Zwerg", "dwarf")}), "");
  ASSERT_TRUE(WaitFlag(object, "UserChangesFinished"));
  // Failures of a change arrive with the reply and not in the return value of UserChanges, so the
  // error count is looked at after the flag. GetLastError is called only when the check fails.
  EXPECT_EQ(CallInt(object, "HasErrors"), 0) << CallText(object, "GetLastError");
  EXPECT_EQ(CallText(object, "UserWords", {"DE"}), "");
  ASSERT_TRUE(WaitFlag(object, "UserWordsFinished"));
  // The list keeps its texts as hex digits for this caller, so the word is looked for in its
  // encoded form.
  EXPECT_NE(CallText(object, "GetUserWords").find(HexEncode("dwarf")), std::string::npos);
}

TEST(AccessorProcess, NetworkEditionAgainstDictHost) {
  accessor_test::NetworkSetup setup("net");
  ASSERT_TRUE(setup.Start()) << setup.host.ErrorOutput();
  Register(setup.Program());
  COleDispatchDriver object;
  // Declared after the object and therefore destroyed before it, also when an assert leaves the
  // test early. The process id can be handed over only once CreateDispatch has succeeded.
  accessor_test::ServerReaper reaper(object);
  platform::HRESULT hr = 0;
  ASSERT_TRUE(object.CreateDispatch(kProgId, &hr)) << platform::HResultText(hr);
  const pid_t server = object.ServerProcessId();
  reaper.Watch(server);
  EXPECT_GT(server, 0);
  EXPECT_EQ(CallText(object, "AppType"), "NW");
  EXPECT_EQ(CallText(object, "Login", {"BOOK"}), "");
  // The login reply comes over the network after Login has returned. IsConnected and AppName are
  // checked after this wait because the reply supplies them.
  ASSERT_TRUE(WaitFlag(object, "LoginFinished"));
  EXPECT_EQ(CallInt(object, "IsConnected"), 1);
  EXPECT_EQ(CallText(object, "AppName"), "KELMORAD Test Server V. 2012");
  SearchAndReadEveryFormat(object);
  ChangeAndListUserWords(object);

  // The server goes away: the object notices at once, and requests fail at once.
  setup.host.Stop();
  const auto start = std::chrono::steady_clock::now();
  // The loop ends either on the change or after 60 s, so the value is checked once more below to
  // tell the two apart.
  while (CallInt(object, "IsConnected") != 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_EQ(CallInt(object, "IsConnected"), 0);
  EXPECT_NE(CallText(object, "Search", {"DE", "Haus", "", "up", "", "", "10"}).find("<errorno>2</errorno>"),
            std::string::npos);
  // The flag is 1 although nothing was sent, so a caller that polls it after the failed request
  // does not wait for a reply.
  EXPECT_EQ(CallInt(object, "SearchFinished"), 1);

  // The process stays while an object is held, so the release has to come before the wait for its
  // end.
  object.ReleaseDispatch();
  EXPECT_TRUE(accessor_test::WaitProcessGone(server));
}

TEST(AccessorProcess, NetworkLoginWithoutServerReturnsTheTransportError) {
  Environment env("nohost");
  accessor_test::InstallAccessor(env.Path() / "prog");
  // The configuration names a port on which this test starts no server, so the connection attempt
  // itself has to fail.
  accessor_test::WriteConfig(env.Path() / "prog", accessor_test::NetworkConfig(server_test::FreePort()));
  Register(env.Path() / "prog");
  COleDispatchDriver object;
  accessor_test::ServerReaper reaper(object);
  ASSERT_TRUE(object.CreateDispatch(kProgId));
  // The error comes back from Login directly and LoginFinished stays 0. A caller has to look at
  // the returned text before it starts to wait for the flag.
  const std::string error = CallText(object, "Login", {"BOOK"});
  EXPECT_NE(error.find("<errorno>257</errorno>"), std::string::npos) << error;
  EXPECT_EQ(CallInt(object, "IsConnected"), 0);
  EXPECT_EQ(CallInt(object, "LoginFinished"), 0);
}

TEST(AccessorProcess, WorkstationEditionRunsTheEngineInTheAccessor) {
  Environment env("ws");
  ASSERT_TRUE(accessor_test::MakeWorkstationFolder(env.Path() / "prog"));
  accessor_test::InstallAccessor(env.Path() / "prog");
  Register(env.Path() / "prog");
  COleDispatchDriver object;
  accessor_test::ServerReaper reaper(object);
  ASSERT_TRUE(object.CreateDispatch(kProgId));
  EXPECT_EQ(CallText(object, "AppType"), "EP");
  // The application name is accepted in lower case here and in upper case in the network test.
  EXPECT_EQ(CallText(object, "Login", {"book"}), "");
  // The engine answers inside the call: the flags are set when it returns.
  EXPECT_EQ(CallInt(object, "LoginFinished"), 1);
  EXPECT_EQ(CallInt(object, "IsConnected"), 1);
  EXPECT_EQ(CallInt(object, "UserDicEnabled"), 1);
  SearchAndReadEveryFormat(object);
  ChangeAndListUserWords(object);
  EXPECT_TRUE(std::filesystem::exists(env.DataFolder() / "UserDic" / "Kelmorad2012.udc"));
}

TEST(AccessorProcess, ObjectsShareOneProcessAndItsSessionsAndAKilledCallerReleasesItsObject) {
  Environment env("share");
  accessor_test::InstallAccessor(env.Path() / "prog");
  // No test step logs in, so the port in this configuration is not used. Sessions work without a
  // connection to a server.
  accessor_test::WriteConfig(env.Path() / "prog", accessor_test::NetworkConfig(1));
  Register(env.Path() / "prog");
  COleDispatchDriver first, second;
  // Tied to the second object because that one is held longest; the first is released halfway
  // through the test.
  accessor_test::ServerReaper reaper(second);
  ASSERT_TRUE(first.CreateDispatch(kProgId));
  ASSERT_TRUE(second.CreateDispatch(kProgId));
  const pid_t server = first.ServerProcessId();
  reaper.Watch(server);
  EXPECT_EQ(second.ServerProcessId(), server);
  const std::string id = CallText(first, "GetSession", {"bert", "d"});
  // The id was made through the first object and is resolved through the second, which shows that
  // sessions belong to the process and not to one object.
  EXPECT_EQ(CallText(second, "GetSessionUser", {id}), "bert");
  EXPECT_EQ(CallInt(second, "GetUserSessionCount", {"bert"}), 1);

  // A script caller holds an object of its own, then dies.
  accessor_test::ChildWithInput script(KELMORAD_AUTOCALL, {kProgId, "-"});
  script.Write("GetSession carl x\n");
  const auto start = std::chrono::steady_clock::now();
  while (CallInt(first, "GetUserSessionCount", {"carl"}) != 1 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  // Only when carl's session is visible is it certain that the script has its object and its
  // connection. The snapshot of the sockets depends on that.
  ASSERT_EQ(CallInt(first, "GetUserSessionCount", {"carl"}), 1);
  // Taken before the kill and the release, so that both sockets about to close are in the set.
  // Taken later it could miss one, and the count of two would not be reached.
  const std::set<std::string> sockets = OpenSockets(server);  // with the three callers'
  script.Kill();
  first.ReleaseDispatch();
  // The server has taken both releases once it has closed their sockets; the
  // object left keeps it serving.
  const auto closed = [&] {
    std::size_t gone = 0;
    const std::set<std::string> now = OpenSockets(server);
    // Counts sockets of the old snapshot that are no longer open and ignores new ones: with a, b,
    // c, d before and a, d, e now the result is 2.
    for (const std::string& socket : sockets) gone += now.count(socket) == 0 ? 1 : 0;
    return gone;
  };
  const auto released = std::chrono::steady_clock::now();
  while (closed() < 2 && std::chrono::steady_clock::now() - released < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  ASSERT_GE(closed(), 2u);
  // A server that had ended would also show its sockets as gone. This call proves that it still
  // answers, and that bert's session outlives the object that made it.
  EXPECT_EQ(CallInt(second, "GetUserSessionCount", {"bert"}), 1);
  second.ReleaseDispatch();
  EXPECT_TRUE(accessor_test::WaitProcessGone(server));
}

// Polls until `user` has `count` sessions (60 s at most).
void WaitSessions(COleDispatchDriver& object, const char* user, int count) {
  // Running into the time limit is not reported here, so callers assert the count afterwards.
  const auto start = std::chrono::steady_clock::now();
  while (CallInt(object, "GetUserSessionCount", {user}) != count &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(milliseconds(50));
  }
}

TEST(AccessorProcess, SleepKeepsOnlyItsOwnCallerWaitingAndEndsWhenTheCallerLeaves) {
  Environment env("sleep");
  accessor_test::InstallAccessor(env.Path() / "prog");
  accessor_test::WriteConfig(env.Path() / "prog", accessor_test::NetworkConfig(1));
  Register(env.Path() / "prog");
  COleDispatchDriver object;
  accessor_test::ServerReaper reaper(object);
  ASSERT_TRUE(object.CreateDispatch(kProgId));
  const pid_t server = object.ServerProcessId();
  reaper.Watch(server);

  // A script caller of the same process sleeps 2 s, then once more for the
  // longest time a sleep may take.
  accessor_test::ChildWithInput script(KELMORAD_AUTOCALL, {kProgId, "-"});
  // The script works through its lines in order. Erik's session can therefore appear only after
  // the 2 s sleep has returned, and the long sleep starts right after it.
  script.Write("GetSession dora x\nSleep 2000\nGetSession erik x\nSleep 60000\n");
  WaitSessions(object, "dora", 1);
  ASSERT_EQ(CallInt(object, "GetUserSessionCount", {"dora"}), 1);
  // The short sleep ends and the script goes on.
  WaitSessions(object, "erik", 1);
  ASSERT_EQ(CallInt(object, "GetUserSessionCount", {"erik"}), 1);
  // While the script sleeps this object is served: the answer comes before
  // the minute of the sleep could end, also on a busy machine.
  auto answer = std::async(std::launch::async, [&object] { return CallInt(object, "GetUserSessionCount", {"dora"}); });
  // If this fails, the future still waits for its call when the test is left. It is declared after
  // the object, so the object outlives the call.
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(50)), std::future_status::ready);
  EXPECT_EQ(answer.get(), 1);
  // The sleeping caller leaves: its wait ends with it, nothing holds the
  // server once this object goes too.
  script.Kill();
  object.ReleaseDispatch();
  EXPECT_TRUE(accessor_test::WaitProcessGone(server));
}

TEST(AccessorProcess, RegistrationWritesAndRemovesExactlyTheClassKeys) {
  Environment env("reg");
  const std::filesystem::path folder = env.Path() / "prog";
  accessor_test::InstallAccessor(folder);
  const std::string program = (folder / "KelmoradAccessor").string();
  const std::string clsid = "HKCR\\CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}";
  // An entry without a colon is a key, one with a colon is a value written as name=data. The
  // default value has no name and shows as ":=". Comparing whole sets finds surplus keys as well
  // as missing ones.
  const std::set<std::string> expected = {
      "HKCR\\AppID",
      "HKCR\\AppID\\{59B042EE-F450-4f79-98D1-8973F3331D77}",
      "HKCR\\AppID\\{59B042EE-F450-4f79-98D1-8973F3331D77}:=KelmoradAccessor2012",
      "HKCR\\AppID\\KelmoradAccessor2012.EXE",
      "HKCR\\AppID\\KelmoradAccessor2012.EXE:AppID={59B042EE-F450-4f79-98D1-8973F3331D77}",
      "HKCR\\KelmoradAccessor2012.COMConnection2012.1",
      "HKCR\\KelmoradAccessor2012.COMConnection2012.1:=COMConnection Class",
      "HKCR\\KelmoradAccessor2012.COMConnection2012.1\\CLSID",
      "HKCR\\KelmoradAccessor2012.COMConnection2012.1\\CLSID:={D8DFA2CB-F450-4308-B770-6CCECF732DDE}",
      "HKCR\\KelmoradAccessor2012.COMConnection2012",
      "HKCR\\KelmoradAccessor2012.COMConnection2012:=COMConnection Class",
      "HKCR\\KelmoradAccessor2012.COMConnection2012\\CLSID",
      "HKCR\\KelmoradAccessor2012.COMConnection2012\\CLSID:={D8DFA2CB-F450-4308-B770-6CCECF732DDE}",
      "HKCR\\KelmoradAccessor2012.COMConnection2012\\CurVer",
      "HKCR\\KelmoradAccessor2012.COMConnection2012\\CurVer:=KelmoradAccessor2012.COMConnection2012.1",
      "HKCR\\CLSID",
      clsid,
      clsid + ":=COMConnection Class",
      clsid + ":AppID={59B042EE-F450-4f79-98D1-8973F3331D77}",
      clsid + "\\ProgID",
      clsid + "\\ProgID:=KelmoradAccessor2012.COMConnection2012.1",
      clsid + "\\VersionIndependentProgID",
      clsid + "\\VersionIndependentProgID:=KelmoradAccessor2012.COMConnection2012",
      clsid + "\\Programmable",
      clsid + "\\LocalServer32",
      clsid + "\\LocalServer32:=" + program,
      clsid + "\\TypeLib",
      clsid + "\\TypeLib:={98A9BEFB-F450-41ad-A11B-D732D28E97E3}",
  };
  EXPECT_EQ(accessor_test::RunProgram(program, {"/regserver"}), 0);
  EXPECT_EQ(accessor_test::DumpClassesRoot(), expected);
  EXPECT_EQ(accessor_test::RunProgram(program, {"-UNREGSERVER"}), 0);
  // The two parent keys stay behind because other classes may have entries below them; everything
  // under them that registration wrote is gone.
  EXPECT_EQ(accessor_test::DumpClassesRoot(), (std::set<std::string>{"HKCR\\AppID", "HKCR\\CLSID"}));
  // Any other start registers and ends by itself, also with words after the switch.
  EXPECT_EQ(accessor_test::RunProgram(program, {"-RegServer", "extra"}, milliseconds(60000)), 0);
  EXPECT_EQ(accessor_test::DumpClassesRoot(), expected);
  // Removes the keys first, so that those found after the next start must come from that start.
  EXPECT_EQ(accessor_test::RunProgram(program, {"-UnregServer"}), 0);
  EXPECT_EQ(accessor_test::RunProgram(program, {}, milliseconds(60000)), 0);
  EXPECT_EQ(accessor_test::DumpClassesRoot(), expected);
  // A registry that cannot be written is a failure, not a success.
  const std::filesystem::path blocked = env.Path() / "not-a-folder";
  { std::ofstream(blocked) << "x"; }
  ::setenv("KELMORAD_REGISTRY_DIR", blocked.c_str(), 1);
  // The code is kept in a variable so that the environment variable is restored before an assert
  // can leave the test. It applies to the whole process and would otherwise reach later tests.
  const std::optional<int> code = accessor_test::RunProgram(program, {"-RegServer"});
  ::setenv("KELMORAD_REGISTRY_DIR", (env.Path() / "registry").c_str(), 1);
  ASSERT_TRUE(code.has_value());
  EXPECT_NE(*code, 0);
}

}  // namespace
