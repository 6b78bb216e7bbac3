// Activation and calls across processes: the counter server started by
// its registration, its callers and its lifetime.
#include "platform/tests/automation_support.h"

#include <future>

namespace platform {
namespace {

using namespace automation_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// ---- activation ----------------------------------------------------------

TEST_F(AutomationTest, ProgIdsResolveThroughCurVerAndClassesNeedALocalServer) {
  // Sets the default value of a key below HKEY_CLASSES_ROOT. A failed ASSERT leaves only this
  // lambda, so the test goes on with the next key.
  auto make = [](const std::string& path, const std::string& value) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create(HKEY_CLASSES_ROOT, path, key), RegResult::Ok);
    ASSERT_EQ(key.SetString("", value), RegResult::Ok);
  };
  // Stored in lower case, while the results below are expected in upper case: the lookup must
  // bring the class id to one form, not hand back the text as stored.
  make("Test.Direct\\CLSID", "{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}");
  make("Test.Versioned\\CurVer", "Test.Direct");
  // CurVer naming its own key: the lookup has to give up with CO_E_CLASSSTRING instead of
  // following it forever.
  make("Test.Loop\\CurVer", "Test.Loop");
  make("Test.Bad\\CLSID", "not a guid");
  make("CLSID\\{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}\\LocalServer32", "/nonexistent/server");
  make("Test.NoServer\\CLSID", "{12345678-1234-1234-1234-123456789ABC}");
  make("Test.True\\CLSID", "{12345678-1234-1234-1234-123456789ABD}");
  make("CLSID\\{12345678-1234-1234-1234-123456789ABD}\\LocalServer32", "/bin/true");
  // The same program as Test.True has, but in a file that everyone may write. The mode makes the
  // difference between E_ACCESSDENIED here and CO_E_SERVER_EXEC_FAILURE there.
  const fs::path open = m_dir / "open-server";
  fs::copy_file("/bin/true", open);
  fs::permissions(open, fs::perms::all, fs::perm_options::replace);
  make("Test.Open\\CLSID", "{12345678-1234-1234-1234-123456789ABE}");
  make("CLSID\\{12345678-1234-1234-1234-123456789ABE}\\LocalServer32", open.string());

  struct Case {
    const char* name;
    HRESULT hr;
    const char* clsid;
  };
  const Case cases[] = {
      {"Test.Direct", S_OK, "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"},
      {"test.versioned", S_OK, "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"},
      {"{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}", S_OK, "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"},
      {"Test.Loop", CO_E_CLASSSTRING, ""},
      {"Test.Bad", CO_E_CLASSSTRING, ""},
      {"Test.Missing", CO_E_CLASSSTRING, ""},
      {"", CO_E_CLASSSTRING, ""},
      {"Test.Direct\\CLSID", CO_E_CLASSSTRING, ""},
  };
  for (const Case& c : cases) {
    std::string clsid;
    EXPECT_EQ(CLSIDFromProgID(c.name, clsid), c.hr) << c.name;
    // The empty class ids in the failing cases are placeholders; what a failed lookup leaves in
    // clsid is not checked.
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(clsid, c.clsid) << c.name;
    }
  }

  struct Creation {
    const char* name;
    HRESULT hr;
  };
  const Creation creations[] = {
      {"Test.Missing", CO_E_CLASSSTRING},
      {"Test.NoServer", REGDB_E_CLASSNOTREG},
      {"Test.Direct", CO_E_SERVER_EXEC_FAILURE},  // the program is not there
      {"Test.True", CO_E_SERVER_EXEC_FAILURE},    // it ends without listening
      {"Test.Open", E_ACCESSDENIED},              // anyone could have put something there
  };
  for (const Creation& c : creations) {
    COleDispatchDriver object;
    // Twice the 60s allowed below, so a creation that fails only by running into this bound cannot
    // pass the time check.
    object.SetStartTimeout(120s);
    HRESULT hr = S_OK;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(object.CreateDispatch(c.name, &hr)) << c.name;
    EXPECT_EQ(hr, c.hr) << c.name << ": " << HResultText(hr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s) << c.name << " should fail without waiting out the bound";
    EXPECT_FALSE(object.IsAttached());
  }
}

TEST_F(AutomationTest, AProgramStartedWithoutWaitingIsReapedWhenItEnds) {
  // The wait status reaches the caller; the process is gone, no zombie.
  auto ended = std::make_shared<std::promise<int>>();
  std::future<int> status = ended->get_future();
  // The callback shares ownership of the promise, so the promise is still there if the program
  // ends after a timed-out wait has already left the test.
  const pid_t pid = SpawnReaped("sh", {"-c", "exit 3"}, [ended](int s) { ended->set_value(s); });
  ASSERT_GT(pid, 0);
  ASSERT_EQ(status.wait_for(30s), std::future_status::ready);
  const int s = status.get();
  // This is the raw wait status, not the exit code: exit 3 arrives as 3 << 8 = 768 on Linux, so it
  // must be taken apart with the macros.
  EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 3) << s;
  // A zombie keeps its /proc entry until someone waits for it, so a missing entry shows that the
  // process was reaped and did not merely end.
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
  // A program that is not there does not start.
  EXPECT_EQ(SpawnReaped((m_dir / "missing").string(), {}), -1);
  // A bare name fails like the full path above: the caller learns it from the returned -1, with no
  // callback needed.
  EXPECT_EQ(SpawnReaped("kelmorad-no-such-program", {}), -1);
}

TEST_F(AutomationTest, ServerRegistersItselfWithItsPath) {
  RegisterCounter();
  std::string path;
  ASSERT_EQ(LocalServerPath(kCounterClsid, path), S_OK);
  // The registered path has its symbolic links resolved, so it is compared with the canonical form
  // and not with the path the test used to start the program.
  EXPECT_EQ(path, fs::canonical(AUTOMATION_TEST_SERVER).string());
  ASSERT_EQ(RunProgram({AUTOMATION_TEST_SERVER, "-UnregServer"}), 0);
  // Unregistering takes away the server's own keys but leaves the two shared roots, which other
  // classes use as well.
  EXPECT_EQ(DumpClassesRoot(), (std::vector<std::string>{"AppID", "CLSID"}));
}

TEST_F(AutomationTest, ServersStartAndServeInARuntimeFolderOfAnyLength) {
  // A session's folder far longer than a socket address holds.
  const fs::path runtime = m_dir / "run" / std::string(70, 'r') / std::string(70, 's');
  // The last two parts alone take 70 + 70 = 140 bytes, while sun_path has room for 108 on Linux.
  fs::create_directories(runtime);
  // Mode 0700, as the XDG specification asks of a runtime folder; create_directories would leave
  // the mode to the umask.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  RegisterCounter();
  COleDispatchDriver object;
  Create(object);
  CVariant result;
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_I4, &result, {CVariant(40), CVariant(2)}), S_OK);
  EXPECT_EQ(result, CVariant(42));
  // The socket must be found below the long folder under its usual name, so a server that quietly
  // moved to some shorter place would fail here.
  EXPECT_TRUE(fs::exists(runtime / "kelmorad" / (std::string(kCounterClsid) + ".sock")));
  const pid_t server = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 60s));
}

TEST_F(AutomationTest, CallsByDispidAndByNameWithCoercionsAndErrors) {
  RegisterCounter();
  COleDispatchDriver object;
  Create(object);
  CVariant result;
  // As the calls below show, member 2 adds two numbers, 1 gives back its argument, 9 doubles an
  // unsigned number, 3 can be read and written, and 4 only read. Here the text "12" becomes a
  // number before the addition, giving 42.
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_I4, &result, {CVariant("12"), CVariant(30)}), S_OK);
  EXPECT_EQ(result, CVariant(42));
  // Mixed signs: -2 and the unsigned 1 add up to -1, which the requested VT_BSTR then turns into
  // text.
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_BSTR, &result, {CVariant(-2), CVariant(1u)}), S_OK);
  EXPECT_EQ(result, CVariant("-1"));
  // These bytes are not valid UTF-8 and must come back unchanged. The literal is split because
  // \xDF would otherwise take the following e as another hex digit.
  EXPECT_EQ(object.InvokeHelper(1, kMethod, VT_BSTR, &result, {CVariant("Stra\xDF" "e \x80")}), S_OK);
  EXPECT_EQ(result, CVariant("Stra\xDF" "e \x80"));
  // Here the result is coerced, not the argument: a leading blank is accepted in a number, but a
  // word gives a type mismatch although the member itself takes any text.
  EXPECT_EQ(object.InvokeHelper(1, kMethod, VT_I4, &result, {CVariant(" 17")}), S_OK);
  EXPECT_EQ(result, CVariant(17));
  EXPECT_EQ(object.InvokeHelper(1, kMethod, VT_I4, &result, {CVariant("seventeen")}), DISP_E_TYPEMISMATCH);
  // 3000000000 is above the signed maximum of 2147483647, so it has to be read as unsigned.
  // Doubled it is 6000000000, which wraps at 2^32 to 1705032704.
  EXPECT_EQ(object.InvokeHelper(9, kMethod, VT_UI4, &result, {CVariant("3000000000")}), S_OK);
  EXPECT_EQ(result, CVariant(static_cast<std::uint32_t>(6000000000ull - 4294967296ull)));

  // The type is chosen at each read: the same stored 77 comes back as text and then as a number.
  EXPECT_EQ(object.SetProperty(3, CVariant(77)), S_OK);
  EXPECT_EQ(object.GetProperty(3, VT_BSTR, result), S_OK);
  EXPECT_EQ(result, CVariant("77"));
  EXPECT_EQ(object.GetProperty(3, VT_I4, result), S_OK);
  EXPECT_EQ(result, CVariant(77));

  std::uint32_t argErr = 0;
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_I4, &result, {CVariant(1), CVariant("x")}, &argErr),
            DISP_E_TYPEMISMATCH);
  // The index counts from 0 in the order the caller gave the arguments, so 1 means the second one,
  // "x".
  EXPECT_EQ(argErr, 1u);
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_I4, &result, {CVariant(1)}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(object.InvokeHelper(0x55, kMethod, VT_I4, &result, {}), DISP_E_MEMBERNOTFOUND);
  // Member 4 exists but cannot be written, and a put is answered as if there were no such member:
  // the kind of access is part of the match.
  EXPECT_EQ(object.InvokeHelper(4, kPut, VT_EMPTY, nullptr, {CVariant(1)}), DISP_E_MEMBERNOTFOUND);

  DISPID dispid = 0;
  // Names are matched without regard to case, here and in the calls by name below.
  EXPECT_EQ(object.GetIDsOfNames("objectcount", dispid), S_OK);
  EXPECT_EQ(dispid, 4);
  EXPECT_EQ(object.GetIDsOfNames("NoSuchMember", dispid), DISP_E_UNKNOWNNAME);
  const std::vector<CVariant> args = {CVariant("20"), CVariant("22")};
  // Both flags together let a caller use a name without knowing whether it is a method or a
  // property: the same pair serves ADD here and reads NAME below.
  EXPECT_EQ(object.InvokeByName("ADD", kMethod | kGet, VT_BSTR, &result, args), S_OK);
  EXPECT_EQ(result, CVariant("42"));
  const std::vector<CVariant> name = {CVariant("M\xFCller")};
  EXPECT_EQ(object.InvokeByName("name", kPut, VT_EMPTY, nullptr, name), S_OK);
  EXPECT_EQ(object.InvokeByName("NAME", kMethod | kGet, VT_BSTR, &result, {}), S_OK);
  EXPECT_EQ(result, CVariant("M\xFC" "ller"));

  // Large results travel; one too large for a frame is refused, not cut.
  EXPECT_EQ(object.InvokeHelper(8, kMethod, VT_BSTR, &result, {CVariant(5u * 1024 * 1024)}), S_OK);
  EXPECT_EQ(result.Text().size(), 5u * 1024 * 1024);
  // A text of kMaxFrame characters would fill a frame alone, leaving no room for the rest of the
  // reply.
  EXPECT_EQ(object.InvokeHelper(8, kMethod, VT_BSTR, &result, {CVariant(static_cast<std::uint32_t>(wire::kMaxFrame))}),
            E_OUTOFMEMORY);
  // The refused result must not spoil the connection: the next call on the same object still gets
  // its answer.
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_I4, &result, {CVariant(1), CVariant(1)}), S_OK);

  const pid_t server = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 60s)) << "the server ends with its last object";
}

TEST_F(AutomationTest, CallTimeOutKeepsTheObjectAndSkipsTheLateReply) {
  RegisterCounter();
  COleDispatchDriver object;
  Create(object);
  object.SetCallTimeout(100ms);
  CVariant result;
  // The member is asked to wait 600, well past the 100ms the caller allows, so the call gives up
  // while the server is still busy with it.
  EXPECT_EQ(object.InvokeHelper(10, kMethod, VT_UI4, &result, {CVariant(600u)}), RPC_E_TIMEOUT);
  EXPECT_TRUE(object.IsAttached());
  object.SetCallTimeout(60s);
  // The reply to the abandoned call may arrive on this connection ahead of the sum. Taking it for
  // the answer would give something other than 3.
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_I4, &result, {CVariant(1), CVariant(2)}), S_OK);
  EXPECT_EQ(result, CVariant(3));
  const pid_t server = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 60s));
}

TEST_F(AutomationTest, ObjectEventsRunBetweenCalls) {
  RegisterCounter();
  COleDispatchDriver object;
  Create(object);
  CVariant fired;
  // This call returns before its event has run; member 7 then counts the events that have.
  ASSERT_EQ(object.InvokeHelper(6, kMethod, VT_EMPTY, nullptr, {CVariant(20u)}), S_OK);
  // The test polls because the event needs the server's loop to get a turn between two calls; how
  // soon that happens depends on the machine.
  EXPECT_TRUE(WaitFor(
      [&] { return object.GetProperty(7, VT_I4, fired) == S_OK && fired == CVariant(1); }, 60s));
  const pid_t server = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 60s));
}

TEST_F(AutomationTest, TwoObjectsShareOneServerAndKeepTheirOwnState) {
  RegisterCounter();
  COleDispatchDriver first;
  COleDispatchDriver second;
  Create(first);
  Create(second);
  EXPECT_EQ(first.ServerProcessId(), second.ServerProcessId());
  ASSERT_EQ(first.SetProperty(3, CVariant("one")), S_OK);
  ASSERT_EQ(second.SetProperty(3, CVariant("two")), S_OK);
  CVariant value;
  ASSERT_EQ(first.GetProperty(3, VT_BSTR, value), S_OK);
  EXPECT_EQ(value, CVariant("one"));
  // Member 4 counts the objects of the whole server, so the second object sees both.
  ASSERT_EQ(second.GetProperty(4, VT_I4, value), S_OK);
  EXPECT_EQ(value, CVariant(2));
  first.ReleaseDispatch();
  // The server may take the release of the first object a little later than the next call could
  // ask, so the count is polled until it falls from 2 to 1.
  EXPECT_TRUE(WaitFor([&] { return second.GetProperty(4, VT_I4, value) == S_OK && value == CVariant(1); }, 60s));
  ASSERT_EQ(second.GetProperty(3, VT_BSTR, value), S_OK);
  EXPECT_EQ(value, CVariant("two"));
  const pid_t server = second.ServerProcessId();
  second.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 60s));
}

TEST_F(AutomationTest, CallersCreatingAtOnceGetOneServer) {
  RegisterCounter();
  constexpr int kCallers = 6;
  // Both vectors get their full size before a thread starts and each thread uses only its own
  // slot, so no lock is needed and nothing moves.
  std::vector<COleDispatchDriver> objects(kCallers);
  // Starting from E_FAIL, a slot that never receives a result counts as a failure.
  std::vector<HRESULT> results(kCallers, E_FAIL);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCallers; ++i) {
    threads.emplace_back([&, i] {
      objects[i].SetStartTimeout(60s);
      objects[i].CreateDispatch(kCounterProgId, &results[i]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kCallers; ++i) {
    ASSERT_EQ(results[i], S_OK) << i;
    m_servers.push_back(objects[i].ServerProcessId());
    EXPECT_EQ(objects[i].ServerProcessId(), objects[0].ServerProcessId());
  }
  // Read before clear(), which destroys the drivers and with them the last hold on the server.
  const pid_t server = objects[0].ServerProcessId();
  objects.clear();
  EXPECT_TRUE(WaitGone(server, 60s));
}

TEST_F(AutomationTest, CallersCreateObjectsWhileServersStartStopAndRegisterAgain) {
  // The servers register their class again at every start; callers that
  // create objects meanwhile, each start and end of a server among them, must
  // never find the class missing.
  RegisterCounter();
  ::setenv("KELMORAD_TEST_GRACE_MS", "50", 1);
  std::atomic<bool> done{false};
  std::thread registrar([&] {
    while (!done) EXPECT_EQ(RunProgram({AUTOMATION_TEST_SERVER, "-RegServer"}), 0);
  });
  constexpr int kCallers = 4;
  // Four callers with 15 rounds each make 60 creations while the registrar keeps running.
  constexpr int kRounds = 15;
  std::vector<std::vector<HRESULT>> results(kCallers);
  std::vector<std::vector<pid_t>> servers(kCallers);
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&, i] {
      for (int round = 0; round < kRounds; ++round) {
        // Lives for one round only: its release at the end of the round, with the short grace
        // period, lets servers end and start again between rounds.
        COleDispatchDriver object;
        object.SetStartTimeout(60s);
        HRESULT hr = E_FAIL;
        object.CreateDispatch(kCounterProgId, &hr);
        results[i].push_back(hr);
        // Only a creation that reached a server has a process id to wait for later.
        if (object.ServerProcessId() > 0) servers[i].push_back(object.ServerProcessId());
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  // Set only after the last caller has finished, so registration goes on during every creation;
  // the registrar is joined before the results are judged.
  done = true;
  registrar.join();
  for (int i = 0; i < kCallers; ++i) {
    for (std::size_t round = 0; round < results[i].size(); ++round) {
      EXPECT_EQ(results[i][round], S_OK) << "caller " << i << ", round " << round << ": "
                                         << HResultText(results[i][round]);
    }
    // Several callers may have used one server, so the same process id can appear here more than
    // once.
    for (pid_t server : servers[i]) {
      m_servers.push_back(server);
      EXPECT_TRUE(WaitGone(server, 60s)) << server;
    }
  }
}

TEST_F(AutomationTest, KilledCallerReleasesItsObjectAndTheServerEndsWithTheLast) {
  RegisterCounter();
  Child caller;
  ASSERT_TRUE(caller.Start({AUTOMATION_AUTOCALL, kCounterProgId, "-"}));
  // The input stays open after these two lines, so the caller waits for more and keeps its object
  // until it is killed.
  ASSERT_TRUE(WriteAll(caller.in.Get(), "Name = \"held by the caller\"\nProcessId\n"));
  const std::string answer = caller.ReadLines(3, 60s);  // "OK 0", "", "OK n"...
  // The answer to the second line proves that the caller has its object before the count below is
  // taken.
  ASSERT_NE(answer.find("OK 0\n\nOK "), std::string::npos) << answer;

  COleDispatchDriver object;
  Create(object);
  CVariant value;
  ASSERT_EQ(object.GetProperty(4, VT_I4, value), S_OK);
  // The caller's object and this test's own, both in one server.
  EXPECT_EQ(value, CVariant(2));
  ::kill(caller.pid, SIGKILL);
  EXPECT_EQ(caller.Wait(60s), -1) << "killed, not ended";
  // The killed caller could send no release. The system closes its connection, and that alone must
  // bring the count from 2 to 1.
  EXPECT_TRUE(WaitFor([&] { return object.GetProperty(4, VT_I4, value) == S_OK && value == CVariant(1); }, 60s));
  const pid_t server = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 60s));
}

TEST_F(AutomationTest, ServerNobodyUsesEndsAfterTheGracePeriod) {
  RegisterCounter();
  ::setenv("KELMORAD_TEST_GRACE_MS", "100", 1);
  // Started by hand and not through a creation, so no object ever holds it and only the grace
  // period decides when it ends.
  Child server;
  ASSERT_TRUE(server.Start({AUTOMATION_TEST_SERVER, "-Embedding"}));
  EXPECT_EQ(server.Wait(60s), 0);
  // It left no socket behind: the next caller starts a new server.
  COleDispatchDriver object;
  Create(object);
  CVariant value;
  EXPECT_EQ(object.GetProperty(4, VT_I4, value), S_OK);
  const pid_t pid = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(pid, 60s));
}

TEST_F(AutomationTest, ServerDropsBrokenCallersAndServesTheOthers) {
  RegisterCounter();
  COleDispatchDriver object;
  Create(object);
  std::filesystem::path folder;
  std::string error;
  ASSERT_TRUE(AutomationRuntimeFolder(folder, error)) << error;
  const fs::path socket = ServerSocketPath(folder, kCounterClsid);

  // Sends raw bytes on a new connection and collects the reply until the server closes. Only the
  // sending side is shut down, so the reply can still be read. False means that connecting or
  // sending failed, or that the server kept silent.
  auto exchange = [&](const std::string& bytes, std::string& reply) {
    UniqueFd fd;
    if (ConnectLocal(socket, fd) != ConnectResult::Ok) return false;
    if (!SendAll(fd.Get(), bytes, std::chrono::steady_clock::now() + 60s)) return false;
    ::shutdown(fd.Get(), SHUT_WR);
    reply.clear();
    char buffer[256];
    for (;;) {  // until the server closes
      pollfd p{fd.Get(), POLLIN, 0};
      // The minute applies to each wait for data, not to the whole exchange.
      if (::poll(&p, 1, 60000) <= 0) return false;
      const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
      // A read error counts as closing too, since a server that closes with bytes still unread can
      // reset the connection.
      if (got <= 0) return true;
      reply.append(buffer, static_cast<std::size_t>(got));
    }
  };
  std::string reply;
  // As a 32-bit length these bytes are 4294967295 in either byte order. The length is given to the
  // string explicitly.
  EXPECT_TRUE(exchange(std::string("\xFF\xFF\xFF\xFF", 4), reply));
  EXPECT_TRUE(reply.empty()) << "an oversize frame gets no answer";

  // A call before the object is made is refused; the wrong class too.
  wire::Message invoke;
  invoke.type = wire::kInvoke;
  // A member and access that work on a real object, so the refusal can only come from the missing
  // create.
  invoke.dispid = 4;
  invoke.flags = kGet;
  EXPECT_TRUE(exchange(wire::EncodeFrame(invoke), reply));
  wire::FrameReader frames;
  frames.Append(reply.data(), reply.size());
  wire::Message answer;
  ASSERT_EQ(frames.Next(answer), wire::FrameReader::Result::Message);
  EXPECT_EQ(answer.hr, E_UNEXPECTED);
  wire::Message create;
  create.type = wire::kCreate;
  // The version is right, so the unknown class is the only thing left to refuse.
  create.protocol = wire::kProtocolVersion;
  create.text = "{11111111-2222-3333-4444-555555555555}";
  EXPECT_TRUE(exchange(wire::EncodeFrame(create), reply));
  // A fresh reader, so nothing of the first reply can be taken for the second.
  frames = wire::FrameReader();
  frames.Append(reply.data(), reply.size());
  ASSERT_EQ(frames.Next(answer), wire::FrameReader::Result::Message);
  EXPECT_EQ(answer.hr, CLASS_E_CLASSNOTAVAILABLE);

  CVariant value;
  ASSERT_EQ(object.GetProperty(4, VT_I4, value), S_OK);
  // The object made before the broken exchanges is still served, and a count of 1 shows that none
  // of them left an object behind.
  EXPECT_EQ(value, CVariant(1));
  const pid_t server = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 60s));
}

TEST_F(AutomationTest, LostServerGivesDisconnected) {
  RegisterCounter();
  COleDispatchDriver object;
  // The test must stop if creation fails: kill() with an id of 0 or -1 would signal the test's own
  // process group or every process it may reach.
  ASSERT_NO_FATAL_FAILURE(Create(object));
  ::kill(object.ServerProcessId(), SIGKILL);
  // Waiting here makes sure the next call meets a dead server and not one still ending.
  ASSERT_TRUE(WaitGone(object.ServerProcessId(), 60s));
  CVariant value;
  // This call discovers the loss and detaches the object; the one after it gets the same code from
  // an object already detached.
  EXPECT_EQ(object.GetProperty(4, VT_I4, value), RPC_E_DISCONNECTED);
  EXPECT_FALSE(object.IsAttached());
  EXPECT_EQ(object.GetProperty(4, VT_I4, value), RPC_E_DISCONNECTED);
  // A new object starts a new server over the dead one's socket file.
  COleDispatchDriver again;
  Create(again);
  const pid_t server = again.ServerProcessId();
  again.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 60s));
}

TEST_F(AutomationTest, ScriptCallerKeepsOneObjectAcrossCalls) {
  RegisterCounter();
  std::string output;
  // The arguments arrive as text and are coerced by the member. The exit code tells the outcomes
  // apart: 0 for success, 1 for a failed call, 2 when the object cannot be created.
  ASSERT_EQ(RunProgram({AUTOMATION_AUTOCALL, kCounterProgId, "add", "40", "2"}, &output), 0);
  EXPECT_EQ(output, "42\n");
  ASSERT_EQ(RunProgram({AUTOMATION_AUTOCALL, kCounterProgId, "Add", "x", "2"}, &output), 1);
  ASSERT_EQ(RunProgram({AUTOMATION_AUTOCALL, "KelmoradTest.Nothing", "Add"}, &output), 2);

  const std::string script =
      "# one object for the whole script\n"
      "Name = \"M\xC3\xBCller, \\\"Hans\\\"\"\n"
      "\n"
      "name\n"
      "Echo \"two\\r\\nlines\\t\\\\\"\n"
      "Echo \"broken\nline\"\n"
      "Echo \"\"\n"
      "Add 1\n"
      "Echo \"open\n"
      "ObjectCount\n";
  // Lines that fail are reported in the output and do not stop the script or change its exit code.
  ASSERT_EQ(RunProgram({AUTOMATION_AUTOCALL, kCounterProgId, "-"}, &output, script), 0);
  // The number after OK is the length of the result in UTF-8 bytes, so a result may span lines:
  // M\xC3\xBCller takes 7, the comma and blank 2, the quoted Hans 6, together 15. Comment and
  // blank lines give no answer, and the final count of 1 shows that one object served the whole
  // script.
  EXPECT_EQ(output,
            "OK 0\n\n"
            "OK 15\nM\xC3\xBCller, \"Hans\"\n"
            "OK 12\ntwo\r\nlines\t\\\n"
            "ERR 0x80070057 E_INVALIDARG\n"  // a line ends an unclosed quote
            "ERR 0x80020006 DISP_E_UNKNOWNNAME\n"
            "OK 0\n\n"
            "ERR 0x8002000E DISP_E_BADPARAMCOUNT\n"
            "ERR 0x80070057 E_INVALIDARG\n"
            "OK 1\n1\n");
}


}  // namespace
}  // namespace platform
