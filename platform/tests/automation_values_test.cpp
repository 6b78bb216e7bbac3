// Automation values, the wire format, member tables and the peer checks.
#include "platform/tests/automation_support.h"

namespace platform {
namespace {

using namespace automation_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// ---- values and the wire -------------------------------------------------

TEST(AutomationVariant, CoercionsAsScriptsExpect) {
  // On a failing row `out` is left empty and is not used: the loop then expects the target to be
  // unchanged.
  struct Case {
    CVariant in;
    VARTYPE vt;
    HRESULT hr;
    CVariant out;
  };
  // The rows fix the limits between results. 2147483648 is one past the largest VT_I4 and
  // overflows, while 4294967295 still fits VT_UI4. "-0" is a valid unsigned 0, but "-1" overflows.
  // Blanks around a number are accepted, blanks inside it are not, and text that is no number
  // gives a type mismatch, not an overflow.
  const Case cases[] = {
      {CVariant("12"), VT_I4, S_OK, CVariant(12)},
      {CVariant(" -7 "), VT_I4, S_OK, CVariant(-7)},
      {CVariant("+25"), VT_UI4, S_OK, CVariant(25u)},
      {CVariant("-2147483648"), VT_I4, S_OK, CVariant(std::int32_t{-2147483647 - 1})},
      {CVariant("2147483648"), VT_I4, DISP_E_OVERFLOW, {}},
      {CVariant("4294967295"), VT_UI4, S_OK, CVariant(4294967295u)},
      {CVariant("99999999999999999999"), VT_UI4, DISP_E_OVERFLOW, {}},
      {CVariant("-1"), VT_UI4, DISP_E_OVERFLOW, {}},
      {CVariant("-0"), VT_UI4, S_OK, CVariant(0u)},
      {CVariant("12a"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {CVariant(""), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {CVariant("1 2"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {CVariant(), VT_I4, S_OK, CVariant(0)},
      {CVariant(3000000000u), VT_I4, DISP_E_OVERFLOW, {}},
      {CVariant(-5), VT_UI4, DISP_E_OVERFLOW, {}},
      {CVariant(7u), VT_I4, S_OK, CVariant(7)},
      {CVariant(-42), VT_BSTR, S_OK, CVariant("-42")},
      {CVariant(4000000000u), VT_BSTR, S_OK, CVariant("4000000000")},
      {CVariant(), VT_BSTR, S_OK, CVariant("")},
      {CVariant("Stra\xDF" "e"), VT_BSTR, S_OK, CVariant("Stra\xDF" "e")},
      {CVariant("x"), VT_EMPTY, S_OK, CVariant()},
      {CVariant("1"), 11, DISP_E_BADVARTYPE, {}},
  };
  for (const Case& c : cases) {
    // The target starts with a marker value, so a failed conversion that cleared or half wrote it
    // would show up below.
    CVariant out("unchanged");
    EXPECT_EQ(ChangeType(c.in, c.vt, out), c.hr) << c.in.Text() << " -> " << c.vt;
    EXPECT_EQ(out, SUCCEEDED(c.hr) ? c.out : CVariant("unchanged")) << c.in.Text() << " -> " << c.vt;
  }
}

TEST(AutomationWire, EveryMessageRoundTripsAcrossSplitReads) {
  // A request and its reply for each of the three calls. Fields left unset keep their defaults and
  // are compared as well, so decoding must not leave anything odd in them.
  std::vector<wire::Message> messages(6);
  messages[0].type = wire::kCreate;
  messages[0].protocol = wire::kProtocolVersion;
  messages[0].text = kCounterClsid;
  messages[1].type = wire::kCreate | wire::kReply;
  messages[1].hr = CLASS_E_CLASSNOTAVAILABLE;
  messages[2].type = wire::kGetIDsOfNames;
  messages[2].text = "searchMW";
  messages[3].type = wire::kGetIDsOfNames | wire::kReply;
  messages[3].dispid = 0x31;
  messages[4].type = wire::kInvoke;
  messages[4].dispid = -5;
  messages[4].flags = kMethod | kGet;
  // One argument for each value type on the wire. The explicit length 3 keeps the zero byte inside
  // the text; built from a plain literal, the string would end after "a".
  messages[4].args = {CVariant("DE"), CVariant(std::string("a\0b", 3)), CVariant(-1), CVariant(7u), CVariant()};
  messages[5].type = wire::kInvoke | wire::kReply;
  messages[5].hr = DISP_E_TYPEMISMATCH;
  messages[5].argErr = 3;
  messages[5].result = CVariant("\x80\xFF");
  std::string stream;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    // Ids run from 1000 to 1005, so a frame lost, repeated or out of order is noticed even between
    // similar messages.
    messages[i].callId = static_cast<std::uint32_t>(1000 + i);
    stream += wire::EncodeFrame(messages[i]);
  }
  wire::FrameReader reader;
  std::vector<wire::Message> got;
  for (char c : stream) {  // one byte at a time
    reader.Append(&c, 1);
    // Next is asked after each byte. It must not report a message while a frame is incomplete, and
    // must hand it over as soon as its last byte is there.
    wire::Message message;
    while (reader.Next(message) == wire::FrameReader::Result::Message) got.push_back(message);
  }
  // The loop below indexes both vectors by the same number, so a different count has to end the
  // test here.
  ASSERT_EQ(got.size(), messages.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, messages[i].type);
    EXPECT_EQ(got[i].callId, messages[i].callId);
    EXPECT_EQ(got[i].protocol, messages[i].protocol);
    EXPECT_EQ(got[i].text, messages[i].text);
    EXPECT_EQ(got[i].dispid, messages[i].dispid);
    EXPECT_EQ(got[i].flags, messages[i].flags);
    EXPECT_EQ(got[i].args, messages[i].args);
    EXPECT_EQ(got[i].hr, messages[i].hr);
    EXPECT_EQ(got[i].argErr, messages[i].argErr);
    EXPECT_EQ(got[i].result, messages[i].result);
  }
  // Complete frames must be used up entirely; a leftover byte would be taken for the start of the
  // next length.
  EXPECT_EQ(reader.Buffered(), 0u);
}

TEST(AutomationWire, MalformedFramesBreakTheReader) {
  // Builds the four bytes with the lowest first, so u32(100) is 64 00 00 00 in hex. The braces
  // make a list of characters, which keeps the zero bytes.
  auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  // The length in front counts the payload only, not its own four bytes.
  auto frame = [&](const std::string& payload) { return u32(static_cast<std::uint32_t>(payload.size())) + payload; };
  const std::string id = u32(1);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each row breaks one rule. "text longer than the frame" announces 100 bytes and brings 3;
  // "bytes after the fields" announces 1 and brings 2, so a frame must be used up exactly.
  // "argument count past the data" announces 3 values with a single byte left.
  const Case cases[] = {
      {"zero length", u32(0)},
      {"length past the limit", u32(static_cast<std::uint32_t>(wire::kMaxFrame + 1))},
      {"huge length", u32(0xFFFFFFFFu)},
      {"unknown type", frame("\x07" + id)},
      {"reply of a reply", frame("\x80" + id)},
      {"text longer than the frame", frame("\x02" + id + u32(100) + "abc")},
      {"bytes after the fields", frame("\x02" + id + u32(1) + "ab")},
      {"unknown value type", frame("\x03" + id + u32(1) + "\x01" + u32(1) + "\x0B")},
      {"too many arguments", frame("\x03" + id + u32(1) + "\x01" + u32(wire::kMaxArguments + 1))},
      {"argument count past the data", frame("\x03" + id + u32(1) + "\x01" + u32(3) + std::string(1, '\0'))},
  };
  for (const Case& c : cases) {
    wire::FrameReader reader;
    reader.Append(c.bytes.data(), c.bytes.size());
    wire::Message message;
    EXPECT_EQ(reader.Next(message), wire::FrameReader::Result::Broken) << c.what;
    // A correct frame added afterwards must not revive the reader: once a length or a field is
    // wrong, there is no telling where the next frame begins.
    wire::Message probe;
    probe.type = wire::kGetIDsOfNames;
    const std::string good = wire::EncodeFrame(probe);
    reader.Append(good.data(), good.size());
    EXPECT_EQ(reader.Next(message), wire::FrameReader::Result::Broken) << c.what << " (stays broken)";
  }
  // The sending side keeps the same limit: one argument too many gives an empty string instead of
  // a frame the other end would refuse.
  wire::Message tooMany;
  tooMany.type = wire::kInvoke;
  tooMany.args.resize(wire::kMaxArguments + 1);
  EXPECT_TRUE(wire::EncodeFrame(tooMany).empty());
}

// ---- member tables -------------------------------------------------------

TEST(AutomationDispatchTable, NamesKindsCountsAndCoercions) {
  CDispatchTable table;
  // Shared by reference between the SAName getter and setter below, so it has to outlive every
  // Invoke on the table.
  std::string stored = "initial";
  // The handler reads its arguments without checking count or type. It may do so because Invoke
  // compares the count and converts each argument to the declared type first.
  ASSERT_TRUE(table.AddMethod(0x0B, "Search", {VT_BSTR, VT_I4}, VT_BSTR, [](auto args, CVariant& result) {
    result = CVariant(args[0].Text() + "/" + std::to_string(args[1].I4()));
    return S_OK;
  }));
  ASSERT_TRUE(table.AddMethod(0x09, "RemoveLastError", {}, VT_EMPTY, [](auto, CVariant&) { return S_OK; }));
  ASSERT_TRUE(table.AddPropertyGet(0x0A, "HasErrors", VT_I4, [](CVariant& value) {
    value = CVariant("3");  // coerced to the declared type on the way out
    return S_OK;
  }));
  // The getter and the setter share one DISPID and one name; that is accepted because they are
  // different kinds of access to the same property.
  ASSERT_TRUE(table.AddPropertyGet(0x19, "SAName", VT_BSTR, [&](CVariant& value) {
    value = CVariant(stored);
    return S_OK;
  }));
  ASSERT_TRUE(table.AddPropertyPut(0x19, "SAName", VT_BSTR, [&](const CVariant& value) {
    stored = value.Text();
    return S_OK;
  }));
  // The same DISPID under another name, or a name twice, is refused.
  EXPECT_FALSE(table.AddMethod(0x0B, "Other", {}, VT_EMPTY, nullptr));
  // The number 0x0C is still free, so it is the name that clashes: names are compared without
  // regard to case.
  EXPECT_FALSE(table.AddMethod(0x0C, "SEARCH", {}, VT_EMPTY, nullptr));
  EXPECT_FALSE(table.AddPropertyGet(0x19, "SAName", VT_BSTR, nullptr));

  // Look-up ignores case but needs the whole name; the beginning "Searc" finds nothing.
  DISPID dispid = 0;
  EXPECT_EQ(table.GetIDOfName("search", dispid), S_OK);
  EXPECT_EQ(dispid, 0x0B);
  EXPECT_EQ(table.GetIDOfName("HASERRORS", dispid), S_OK);
  EXPECT_EQ(dispid, 0x0A);
  EXPECT_EQ(table.GetIDOfName("Searc", dispid), DISP_E_UNKNOWNNAME);

  // `result` is compared only on success and `argErr` only on a type mismatch or an overflow; in
  // other rows they are fillers.
  struct Case {
    const char* what;
    DISPID dispid;
    std::uint8_t flags;
    std::vector<CVariant> args;
    HRESULT hr;
    CVariant result;
    std::uint32_t argErr;
  };
  // The rows run in order on one table: "get it back" reads the 17 that the row "put a number as
  // text" stored as "17". Flags are a mask, and a member answers if one of its kinds is among
  // them, so kMethod | kGet reaches methods and property reads alike. `argErr` counts from 0: in
  // ("DE", "many") the faulty argument is number 1.
  const Case cases[] = {
      {"method with a text number", 0x0B, kMethod, {CVariant("DE"), CVariant(" 25")}, S_OK, CVariant("DE/25"), 0},
      {"method as a script reads it", 0x0B, kMethod | kGet, {CVariant(5), CVariant(6u)}, S_OK, CVariant("5/6"), 0},
      {"no retval", 0x09, kMethod, {}, S_OK, CVariant(), 0},
      {"property read as a script does", 0x0A, kMethod | kGet, {}, S_OK, CVariant(3), 0},
      {"property get only as a method", 0x0A, kMethod, {}, DISP_E_MEMBERNOTFOUND, {}, 0},
      {"method as a property put", 0x0B, kPut, {CVariant("x")}, DISP_E_MEMBERNOTFOUND, {}, 0},
      {"unknown DISPID", 0x55, kMethod | kGet, {}, DISP_E_MEMBERNOTFOUND, {}, 0},
      {"too few arguments", 0x0B, kMethod, {CVariant("DE")}, DISP_E_BADPARAMCOUNT, {}, 0},
      {"too many arguments", 0x09, kMethod, {CVariant(1)}, DISP_E_BADPARAMCOUNT, {}, 0},
      {"argument to a property get", 0x0A, kGet, {CVariant(1)}, DISP_E_BADPARAMCOUNT, {}, 0},
      {"no number", 0x0B, kMethod, {CVariant("DE"), CVariant("many")}, DISP_E_TYPEMISMATCH, {}, 1},
      {"number too large", 0x0B, kMethod, {CVariant("DE"), CVariant(4000000000u)}, DISP_E_OVERFLOW, {}, 1},
      {"put a number as text", 0x19, kPut, {CVariant(17)}, S_OK, CVariant(), 0},
      {"get it back", 0x19, kGet, {}, S_OK, CVariant("17"), 0},
      {"put without a value", 0x19, kPut, {}, DISP_E_BADPARAMCOUNT, {}, 0},
  };
  for (const Case& c : cases) {
    // Old values go in on purpose: a method without a return value must clear `result` to empty,
    // and a bad argument must overwrite the 99.
    CVariant result("stale");
    std::uint32_t argErr = 99;
    EXPECT_EQ(table.Invoke(c.dispid, c.flags, c.args, result, argErr), c.hr) << c.what;
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(result, c.result) << c.what;
    }
    if (c.hr == DISP_E_TYPEMISMATCH || c.hr == DISP_E_OVERFLOW) {
      EXPECT_EQ(argErr, c.argErr) << c.what;
    }
  }
}

// ---- the peer check ------------------------------------------------------

TEST(AutomationPeer, OnlyTheSameUserOrRootMayTalk) {
  // The first id is the peer's, the second our own. The rule is one-sided: root may talk to a
  // user's process, but a user may not talk to root's.
  EXPECT_TRUE(PeerUidAllowed(1000, 1000));
  EXPECT_TRUE(PeerUidAllowed(0, 1000));
  EXPECT_FALSE(PeerUidAllowed(1001, 1000));
  EXPECT_FALSE(PeerUidAllowed(1000, 0));

  // Both ends belong to this process, so the peer's user matches and the reported process id must
  // be our own.
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  UniqueFd a(pair[0]);
  UniqueFd b(pair[1]);
  pid_t pid = 0;
  EXPECT_TRUE(CheckSocketPeer(a.Get(), &pid));
  EXPECT_EQ(pid, ::getpid());

  // Changing to another user needs root. The checks above have already run by then, so skipping
  // loses only the part with the second user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  // A listener in a folder anyone may enter; a child connects as "nobody".
  const fs::path dir = "/tmp/kap" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Folder and socket are opened to everyone so that the child can really connect; otherwise file
  // permissions would stop it before the peer check was reached.
  fs::permissions(dir, fs::perms::all, fs::perm_options::replace);
  UniqueFd listener;
  std::string error;
  ASSERT_TRUE(ListenLocal(dir / "peer.sock", listener, error)) << error;
  ::chmod((dir / "peer.sock").c_str(), 0777);
  const pid_t child = ::fork();
  if (child == 0) {
    // The group has to change first, since after setuid the process no longer has the right to do
    // it. The exit codes 3 and 4 tell the parent which step failed, and _exit keeps the child from
    // running the test program's own clean-up.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    UniqueFd fd;
    if (ConnectLocal(dir / "peer.sock", fd) != ConnectResult::Ok) ::_exit(4);
    // The server side refuses; we only wait for it to close.
    char byte;
    (void)::read(fd.Get(), &byte, 1);
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  // Waiting is limited to ten seconds, so a child that fails before connecting makes the test fail
  // instead of blocking it in accept4.
  pollfd p{listener.Get(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 10000), 1);
  UniqueFd accepted(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
  ASSERT_TRUE(accepted.Valid());
  EXPECT_FALSE(CheckSocketPeer(accepted.Get()));
  // This must come before waitpid: the child sits in read until our end closes, and both processes
  // would otherwise wait for each other.
  accepted.Reset();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  fs::remove_all(dir);
}

TEST(AutomationPeer, SocketFolderMustBeOurs) {
  const fs::path dir = "/tmp/kaf" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  fs::path folder;
  std::string error;
  ASSERT_TRUE(AutomationRuntimeFolder(folder, error)) << error;
  EXPECT_EQ(folder, dir / "kelmorad");
  struct stat st {};
  // lstat looks at the entry itself and would not follow a link, so the mode is that of the folder
  // just made.
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Widened rights are taken back; a symbolic link is refused.
  ::chmod(folder.c_str(), 0777);
  ASSERT_TRUE(AutomationRuntimeFolder(folder, error)) << error;
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The link takes the name of the real folder, which therefore has to go first. Its target is an
  // ordinary folder of the same user, so the refusal can only be due to the link.
  fs::remove(folder);
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", folder);
  EXPECT_FALSE(AutomationRuntimeFolder(folder, error));
  ::unsetenv("XDG_RUNTIME_DIR");
  fs::remove_all(dir);
}

TEST(AutomationPeer, SocketsWorkInFoldersOfAnyLength) {
  const fs::path dir = "/tmp/kal" + std::to_string(::getpid());
  fs::remove_all(dir);
  // A folder as deep as a user's may be: far past what an address holds.
  const fs::path deep = dir / std::string(60, 'a') / std::string(60, 'b') / std::string(60, 'c');
  fs::create_directories(deep);
  const fs::path path = deep / "{D8DFA2CB-F450-4308-B770-6CCECF732DDE}.sock";
  // Guards the test itself: the three folder names and the file name add 227 bytes to `dir`, and a
  // shorter path would not take the route being tested.
  ASSERT_GT(path.string().size(), CLocalAddress::kMaxPathBytes);
  CLocalAddress address;
  std::string error;
  ASSERT_TRUE(address.Set(path, error)) << error;
  EXPECT_TRUE(address.ThroughFolder());
  UniqueFd listener;
  ASSERT_TRUE(ListenLocal(path, listener, error)) << error;
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);  // the socket file lies where it was asked to
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  UniqueFd client;
  // Connecting succeeds before accept4 is called, because the kernel queues the connection at the
  // listener.
  ASSERT_EQ(ConnectLocal(path, client), ConnectResult::Ok);
  UniqueFd accepted(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
  EXPECT_TRUE(accepted.Valid());
  // A second server is refused while the first listens there.
  UniqueFd second;
  EXPECT_FALSE(ListenLocal(path, second, error));
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  // With the listener closed the result is NoListener, not Failed, so a caller can tell a server
  // that has gone from a path that cannot be used.
  listener.Reset();
  ASSERT_EQ(ConnectLocal(path, client), ConnectResult::NoListener);

  // A short path needs no detour; what cannot be named says which path.
  ASSERT_TRUE(address.Set(dir / "x.sock", error)) << error;
  EXPECT_FALSE(address.ThroughFolder());
  const fs::path missing = deep / "missing" / "x.sock";
  EXPECT_FALSE(address.Set(missing, error));
  EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
  // Here the folder is short but the file name alone has 125 bytes, more than a socket address
  // holds, so going through the folder does not help either.
  const fs::path longName = dir / (std::string(120, 'n') + ".sock");
  EXPECT_FALSE(address.Set(longName, error));
  EXPECT_NE(error.find(longName.string()), std::string::npos) << error;
  std::string connectError;
  EXPECT_EQ(ConnectLocal(longName, client, &connectError), ConnectResult::Failed);
  EXPECT_NE(connectError.find(longName.string()), std::string::npos) << connectError;
  fs::remove_all(dir);
}

TEST(AutomationPeer, ClassIdsAreNormalised) {
  std::string out;
  EXPECT_TRUE(NormalizeClsid("{d8dfa2cb-f450-4308-b770-6ccecf732dde}", out));
  EXPECT_EQ(out, "{D8DFA2CB-F450-4308-B770-6CCECF732DDE}");
  EXPECT_TRUE(NormalizeClsid("D8DFA2CB-F450-4308-B770-6CCECF732DDE", out));
  // The bad ids are an empty one, one without its closing brace, one with a G as a digit, one of
  // the right length with a hyphen moved by one place, and a path.
  for (const char* bad : {"", "{D8DFA2CB-F450-4308-B770-6CCECF732DDE", "{D8DFA2CB-F450-4308-B770-6CCECF732DDG}",
                          "{D8DFA2CBF-450-4308-B770-6CCECF732DDE}", "../../etc/passwd"}) {
    EXPECT_FALSE(NormalizeClsid(bad, out)) << bad;
  }
}


}  // namespace
}  // namespace platform
