/*
 * Checks the automation layer from the inside out: value coercion, frames and member tables in
 * memory, then registration scripts and activation against a throw-away registry, then real server
 * processes and a server inside the test process. Tests on the AutomationTest fixture get their
 * own registry and runtime folder through environment variables, which child processes inherit, so
 * what a child registers is seen by the test. A test with the counter server registers it, creates
 * an object, makes its calls, releases the object and waits for the process to go. That wait must
 * come before TearDown, which reports a server still running as a failure. The wait helpers take a
 * time bound, so a hanging server shows as a failed test.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include "platform/automation/Activation.h"
#include "platform/automation/DispatchTable.h"
#include "platform/automation/LocalServer.h"
#include "platform/automation/LocalSocket.h"
#include "platform/automation/OleDispatchDriver.h"
#include "platform/automation/Registrar.h"
#include "platform/automation/Variant.h"
#include "platform/automation/WireFormat.h"
#include "platform/registry/Registry.h"

// Handed to posix_spawn, so a child sees what the fixture set with setenv just before.
extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The names under which the test server registers its class. They must agree with that program,
// because the tests look the class up by them after RegisterCounter.
constexpr const char* kCounterProgId = "KelmoradTest.Counter";
constexpr const char* kCounterClsid = "{6C0E2A4D-7B31-4F8E-9D2C-5A1B3C4D5E6F}";
// The flags can be combined: kMethod | kGet is how a script calls, since "x.Name" does not tell
// whether Name is a method or a property.
constexpr std::uint8_t kGet = wire::DISPATCH_PROPERTYGET;
constexpr std::uint8_t kPut = wire::DISPATCH_PROPERTYPUT;
constexpr std::uint8_t kMethod = wire::DISPATCH_METHOD;

// A file that cannot be opened gives an empty string and no error; IsAlive depends on that for a
// process that no longer exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Alive and not a zombie (a server whose parent died may wait for a reaper).
bool IsAlive(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The line reads "pid (name) state ..." and the name may itself hold blanks and parentheses, so
  // the last ')' is the one that counts. In "42 (a b) S 1" it stands at index 7 and the state at
  // index 9.
  const std::size_t close = stat.rfind(')');
  if (stat.empty() || close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state != 'Z' && state != 'X';
}

// Polls, because a server need not be a child of this process and then cannot be waited for with
// waitpid. The process is looked at before the clock, so one already gone gives true even with a
// bound of zero.
bool WaitGone(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (IsAlive(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Runs the predicate at least once and again every 5 ms. The tests pass remote calls as
// predicates, so the whole wait can exceed the bound by the length of one such call.
template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A child process with pipes to its standard input and output.
struct Child {
  // Above zero from a successful Start until Wait has reaped the child; the destructor kills and
  // reaps whatever is still noted here.
  pid_t pid = -1;
  UniqueFd in;   // our end of its standard input
  UniqueFd out;  // our end of its standard output

  // Standard error is left alone and goes where ours goes. The first argument must be a path,
  // since posix_spawn does not search PATH, and the list must not be empty.
  bool Start(const std::vector<std::string>& args) {
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps our pipe ends out of this child and out of later ones. A child holding a
    // copy of the writing end of its own input would never see that input end.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry the close-on-exec flag, so descriptors 0 and 1 survive
    // the exec while the originals close.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which outlive the spawn; the cast is there
    // because the C interface takes char*.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // Next the child's pipe ends are closed on our side. While we held the writing end of its
    // output, reading `out` would never reach the end of the file, even after the child has
    // exited.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in.Reset(toChild[1]);
    out.Reset(fromChild[0]);
    // posix_spawn returns the error number itself, with 0 for success, and does not report through
    // errno.
    return rc == 0;
  }
  // Reads until `count` lines have come or the time is up.
  std::string ReadLines(int count, std::chrono::milliseconds timeout) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Tested against all the text so far, so a line may arrive in pieces. The result can hold more
    // than `count` lines, as a read takes what is there up to 4096 bytes, or fewer when time or
    // output ran out.
    while (std::count(text.begin(), text.end(), '\n') < count) {
      // Worked out anew for every chunk, so that all chunks share one bound instead of getting the
      // full time each.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              std::chrono::steady_clock::now());
      pollfd p{out.Get(), POLLIN, 0};
      // The remaining time is tested first because poll takes a negative timeout as "wait for
      // ever".
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[4096];
      const ssize_t got = ::read(out.Get(), buffer, sizeof buffer);
      // Zero means the child has closed its output, as it does by ending; the text read so far is
      // still returned.
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }
  // Waits for the exit; -1 when it did not end in time (it is killed then).
  int Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    // With WNOHANG the call gives 0 while the child runs and its pid once it has ended and been
    // reaped.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        pid = -1;
        return -1;
      }
      std::this_thread::sleep_for(2ms);
    }
    // The system may hand out a reaped pid again, so it is forgotten here before the destructor
    // could send a signal to it.
    pid = -1;
    // A child ended by a signal gives -1 just like one that ran out of time; the test that kills
    // its caller expects this.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A failed ASSERT leaves a test in the middle, and then the child is ended and reaped here.
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// write may take part of the data, so the loop goes on with the rest. False means that some of the
// data may have been written already.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Runs a program to its end with no input; its output in `output`.
int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr,
               const std::string& input = std::string()) {
  Child child;
  if (!child.Start(args)) return -1;
  // The input is written in full before any output is read, so it has to be something the program
  // takes in without waiting for us to read.
  if (!input.empty()) {
    if (!WriteAll(child.in.Get(), input)) return -1;
  }
  // Closing our end gives the program the end of its input; one that reads until then would
  // otherwise never finish.
  child.in.Reset();
  // 1 << 30 lines, over a thousand million, stands for "all": reading stops at the end of the
  // output or after 20 seconds.
  const std::string text = child.ReadLines(1 << 30, 20s);
  // Set before the exit code is known, so the output is there for a program that fails too. It
  // stays untouched when the program could not be started or fed.
  if (output != nullptr) *output = text;
  return child.Wait(10s);
}

// Every key and value below HKCR as sorted lines: "path" for a key,
// "path [name] = text" for a text value.
void DumpKey(const RegistryKey& key, const std::string& path, std::vector<std::string>& lines) {
  // Lists the values of this key, then descends into its subkeys with the same list. The order
  // does not matter here, because DumpClassesRoot sorts at the end.
  std::vector<RegValueData> values;
  key.EnumValues(values);
  for (const RegValueData& value : values) {
    std::string data = value.data;
    // Text values are stored with their terminating zero, which is dropped so that lines compare
    // equal to plain literals.
    if (value.type == REG_SZ && !data.empty() && data.back() == '\0') data.pop_back();
    // The default value of a key has an empty name and so shows as "path [] = text".
    lines.push_back(path + " [" + value.name + "] = " + (value.type == REG_SZ ? data : "(binary)"));
  }
  std::vector<std::string> names;
  key.EnumKeys(names);
  for (const std::string& name : names) {
    RegistryKey sub;
    // A subkey that does not open is left out of the dump with everything below it.
    if (key.OpenSubKey(name, sub) != RegResult::Ok) continue;
    // The root has an empty path; without this case its subkeys would begin with a backslash.
    const std::string subPath = path.empty() ? name : path + "\\" + name;
    lines.push_back(subPath);
    DumpKey(sub, subPath, lines);
  }
}

std::vector<std::string> DumpClassesRoot() {
  std::vector<std::string> lines;
  RegistryKey root;
  // A root that does not open gives an empty list, which differs from the lists the tests expect.
  if (RegistryKey::Open(HKEY_CLASSES_ROOT, "", root) == RegResult::Ok) DumpKey(root, "", lines);
  // Makes the comparison independent of the order in which the registry enumerates.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Fixture with a registry and a runtime folder for one test. Servers noted in m_servers must have
// ended by themselves when the test is over.
class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid keeps test programs running side by side apart, the serial number the tests within
    // one program. The path should stay short: the runtime folder for the sockets lies below it,
    // and Linux limits a Unix socket path to about 108 bytes.
    static int serial = 0;
    m_dir = "/tmp/kat" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    // A run that broke off under the same pid may have left a folder, and its keys would show up
    // in the dumps.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "reg");
    fs::create_directories(m_dir / "run");
    // Gives exactly 0700 whatever the umask is. The variables set after this have to be in place
    // before a child is started, since it takes its copy of the environment at that moment.
    fs::permissions(m_dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("KELMORAD_REGISTRY_DIR", (m_dir / "reg").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
    ::unsetenv("KELMORAD_TEST_GRACE_MS");
  }
  // A server still running fails the test and is killed, and only then are its registry and
  // runtime folder removed. The environment is cleared so that tests without this fixture do not
  // see a deleted folder.
  void TearDown() override {
    for (pid_t pid : m_servers) {
      if (IsAlive(pid)) {
        ADD_FAILURE() << "server " << pid << " still runs";
        ::kill(pid, SIGKILL);
      }
    }
    fs::remove_all(m_dir);
    ::unsetenv("KELMORAD_REGISTRY_DIR");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("KELMORAD_TEST_GRACE_MS");
  }

  // The child inherits the fixture's environment and so writes into this test's registry. A failed
  // ASSERT leaves this helper but not the test that called it.
  void RegisterCounter() { ASSERT_EQ(RunProgram({AUTOMATION_TEST_SERVER, "-RegServer"}), 0); }

  // Creates a counter object and remembers its server for the clean-up.
  void Create(COleDispatchDriver& object) {
    // Starts as a failure, so that the message tells something even if the call does not set it.
    HRESULT hr = E_FAIL;
    ASSERT_TRUE(object.CreateDispatch(kCounterProgId, &hr)) << HResultText(hr);
    ASSERT_GT(object.ServerProcessId(), 0);
    // Noted for each object, so two objects on one server put the same pid in the list twice.
    m_servers.push_back(object.ServerProcessId());
  }

  fs::path m_dir;
  // Pids of the servers the test has used; TearDown goes through them.
  std::vector<pid_t> m_servers;
};

// ---- values and the wire -------------------------------------------------

TEST(AutomationVariant, CoercionsAsScriptsExpect) {
  // `out` counts only when `hr` is a success.
  struct Case {
    CVariant in;
    VARTYPE vt;
    HRESULT hr;
    CVariant out;
  };
  // Text may have blanks around it and a sign, but must be one whole number, so "12a", "1 2" and
  // "" are type mismatches. A number out of range is an overflow: 2147483648 is one more than a
  // signed 32-bit value holds. "-0" fits an unsigned value, "-1" does not. The smallest integer is
  // written as -2147483647 - 1 because 2147483648 alone does not fit an int. "\xDF" "e" is split
  // because the escape would otherwise take in the e as a hex digit.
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
    // Starts with a marker, which shows that a failed conversion leaves the target as it was.
    CVariant out("unchanged");
    EXPECT_EQ(ChangeType(c.in, c.vt, out), c.hr) << c.in.Text() << " -> " << c.vt;
    EXPECT_EQ(out, SUCCEEDED(c.hr) ? c.out : CVariant("unchanged")) << c.in.Text() << " -> " << c.vt;
  }
}

// Three requests and their replies are joined into one stream and read back. The fields a message
// does not use are compared as well, so they must come back with their defaults.
TEST(AutomationWire, EveryMessageRoundTripsAcrossSplitReads) {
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
  // One value of every kind, with text holding a zero byte: text must travel by its length and not
  // end at the zero.
  messages[4].args = {CVariant("DE"), CVariant(std::string("a\0b", 3)), CVariant(-1), CVariant(7u), CVariant()};
  messages[5].type = wire::kInvoke | wire::kReply;
  messages[5].hr = DISP_E_TYPEMISMATCH;
  messages[5].argErr = 3;
  messages[5].result = CVariant("\x80\xFF");
  std::string stream;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    // Each message gets a different id, 1000 to 1005, so a mix-up of the order would show.
    messages[i].callId = static_cast<std::uint32_t>(1000 + i);
    stream += wire::EncodeFrame(messages[i]);
  }
  wire::FrameReader reader;
  std::vector<wire::Message> got;
  // The reader must keep an unfinished frame between calls. After every byte it is emptied in a
  // loop, as Next hands out one message at a time.
  for (char c : stream) {  // one byte at a time
    reader.Append(&c, 1);
    wire::Message message;
    while (reader.Next(message) == wire::FrameReader::Result::Message) got.push_back(message);
  }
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
  // No byte may be left over, or the next frame on the connection would be read from the wrong
  // place.
  EXPECT_EQ(reader.Buffered(), 0u);
}

// Once a length or a field is wrong, the start of the next frame is no longer certain, so the
// reader must stay broken even when a good frame follows.
TEST(AutomationWire, MalformedFramesBreakTheReader) {
  // Four bytes, lowest first: u32(100) gives 64 00 00 00.
  auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  // The length in front counts the payload and not its own four bytes.
  auto frame = [&](const std::string& payload) { return u32(static_cast<std::uint32_t>(payload.size())) + payload; };
  const std::string id = u32(1);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // A payload is a type byte, the call id and then the fields. In "text longer than the frame" the
  // text claims 100 bytes and 3 follow; in "bytes after the fields" it claims 1 and 2 follow. An
  // invoke carries the DISPID, the flags and the argument count before its values, so the last row
  // announces three arguments and has one byte for them.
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
    wire::Message probe;
    // A well-formed frame, added after the bad one to show that the reader does not recover.
    probe.type = wire::kGetIDsOfNames;
    const std::string good = wire::EncodeFrame(probe);
    reader.Append(good.data(), good.size());
    EXPECT_EQ(reader.Next(message), wire::FrameReader::Result::Broken) << c.what << " (stays broken)";
  }
  wire::Message tooMany;
  tooMany.type = wire::kInvoke;
  // One argument over the limit. The encoder answers with an empty string, so a frame that the
  // reader would refuse is never made.
  tooMany.args.resize(wire::kMaxArguments + 1);
  EXPECT_TRUE(wire::EncodeFrame(tooMany).empty());
}

// ---- member tables -------------------------------------------------------

TEST(AutomationDispatchTable, NamesKindsCountsAndCoercions) {
  CDispatchTable table;
  // Shared by the getter and the setter below through their reference captures, so a put can be
  // seen in a later get.
  std::string stored = "initial";
  // The handler may read args[1] as an integer straight away, because the table has converted the
  // arguments to the declared types by then: " 25" arrives as 25.
  ASSERT_TRUE(table.AddMethod(0x0B, "Search", {VT_BSTR, VT_I4}, VT_BSTR, [](auto args, CVariant& result) {
    result = CVariant(args[0].Text() + "/" + std::to_string(args[1].I4()));
    return S_OK;
  }));
  ASSERT_TRUE(table.AddMethod(0x09, "RemoveLastError", {}, VT_EMPTY, [](auto, CVariant&) { return S_OK; }));
  ASSERT_TRUE(table.AddPropertyGet(0x0A, "HasErrors", VT_I4, [](CVariant& value) {
    value = CVariant("3");  // coerced to the declared type on the way out
    return S_OK;
  }));
  ASSERT_TRUE(table.AddPropertyGet(0x19, "SAName", VT_BSTR, [&](CVariant& value) {
    value = CVariant(stored);
    return S_OK;
  }));
  // A get and a put may share DISPID and name; together they make one property.
  ASSERT_TRUE(table.AddPropertyPut(0x19, "SAName", VT_BSTR, [&](const CVariant& value) {
    stored = value.Text();
    return S_OK;
  }));
  // The same DISPID under another name, or a name twice, is refused.
  EXPECT_FALSE(table.AddMethod(0x0B, "Other", {}, VT_EMPTY, nullptr));
  // Names are compared without regard to case, so "SEARCH" clashes with "Search" although its
  // DISPID is free.
  EXPECT_FALSE(table.AddMethod(0x0C, "SEARCH", {}, VT_EMPTY, nullptr));
  // The property already has a getter, and a second one is refused instead of replacing it.
  EXPECT_FALSE(table.AddPropertyGet(0x19, "SAName", VT_BSTR, nullptr));

  DISPID dispid = 0;
  EXPECT_EQ(table.GetIDOfName("search", dispid), S_OK);
  EXPECT_EQ(dispid, 0x0B);
  EXPECT_EQ(table.GetIDOfName("HASERRORS", dispid), S_OK);
  EXPECT_EQ(dispid, 0x0A);
  // A name must match as a whole; the beginning of one is not enough.
  EXPECT_EQ(table.GetIDOfName("Searc", dispid), DISP_E_UNKNOWNNAME);

  struct Case {
    const char* what;
    DISPID dispid;
    std::uint8_t flags;
    std::vector<CVariant> args;
    HRESULT hr;
    CVariant result;
    // Position of the offending argument counted from 0, so 1 is the second one.
    std::uint32_t argErr;
  };
  // The rows run in order on the same table: "get it back" reads the "17" which the row before
  // stored from the number 17. With kMethod | kGet either kind of member is found, with a single
  // flag just that kind.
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
    // A leftover value shows that a successful call without a return value empties the result. 99
    // does the same for the argument position.
    CVariant result("stale");
    std::uint32_t argErr = 99;
    EXPECT_EQ(table.Invoke(c.dispid, c.flags, c.args, result, argErr), c.hr) << c.what;
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(result, c.result) << c.what;
    }
    // The position is compared only for the two errors that concern a single argument.
    if (c.hr == DISP_E_TYPEMISMATCH || c.hr == DISP_E_OVERFLOW) {
      EXPECT_EQ(argErr, c.argErr) << c.what;
    }
  }
}

// ---- registration --------------------------------------------------------

class AutomationRegistrarTest : public AutomationTest {
 protected:
  // Reads the scripts from the source tree, so the test covers the files themselves and not copies
  // of them.
  static std::string Script(const char* name) {
    return ReadFile(fs::path(KELMORAD_SOURCE_DIR) / "platform/tests/data/automation" / name);
  }
  RegResult Run(bool reg) {
    // Takes the place of %MODULE% in the scripts; the path turns up as the LocalServer32 value in
    // AccessorKeys.
    const std::map<std::string, std::string> module = {{"MODULE", "/opt/kelmorad/Server/KelmoradAccessor"}};
    std::string error;
    // Runs the application script and then the class script, in this order for registering and for
    // removing. The second is skipped when the first fails, so the result is that of the script
    // that ran last.
    RegResult result = RunRegistrarScript(Script("accessor_app.rgs"), module, reg, error);
    EXPECT_EQ(result, RegResult::Ok) << error;
    if (result == RegResult::Ok) result = RunRegistrarScript(Script("accessor_class.rgs"), module, reg, error);
    EXPECT_EQ(result, RegResult::Ok) << error;
    return result;
  }
};

// The complete content of HKCR after registration, built on the first call. Any key or value more
// or less than listed fails the comparison.
const std::vector<std::string>& AccessorKeys() {
  static const std::vector<std::string> keys = [] {
    // A key has a line of its own and one more for each value, so Programmable, which has no
    // value, appears once.
    std::vector<std::string> lines = {
        "AppID",
        "AppID\\KelmoradAccessor2012.EXE",
        "AppID\\KelmoradAccessor2012.EXE [AppID] = {59B042EE-F450-4f79-98D1-8973F3331D77}",
        "AppID\\{59B042EE-F450-4f79-98D1-8973F3331D77}",
        "AppID\\{59B042EE-F450-4f79-98D1-8973F3331D77} [] = KelmoradAccessor2012",
        "CLSID",
        "CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}",
        "CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE} [] = COMConnection Class",
        "CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE} [AppID] = {59B042EE-F450-4f79-98D1-8973F3331D77}",
        "CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\LocalServer32",
        "CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\LocalServer32 [] = /opt/kelmorad/Server/KelmoradAccessor",
        "CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\ProgID",
        "CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\ProgID [] = KelmoradAccessor2012.COMConnection2012.1",
        "CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\Programmable",
        "CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\TypeLib",
        "CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\TypeLib [] = {98A9BEFB-F450-41ad-A11B-D732D28E97E3}",
        "CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\VersionIndependentProgID",
        "CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\VersionIndependentProgID [] = "
        "KelmoradAccessor2012.COMConnection2012",
        "KelmoradAccessor2012.COMConnection2012",
        "KelmoradAccessor2012.COMConnection2012 [] = COMConnection Class",
        "KelmoradAccessor2012.COMConnection2012.1",
        "KelmoradAccessor2012.COMConnection2012.1 [] = COMConnection Class",
        "KelmoradAccessor2012.COMConnection2012.1\\CLSID",
        "KelmoradAccessor2012.COMConnection2012.1\\CLSID [] = {D8DFA2CB-F450-4308-B770-6CCECF732DDE}",
        "KelmoradAccessor2012.COMConnection2012\\CLSID",
        "KelmoradAccessor2012.COMConnection2012\\CLSID [] = {D8DFA2CB-F450-4308-B770-6CCECF732DDE}",
        "KelmoradAccessor2012.COMConnection2012\\CurVer",
        "KelmoradAccessor2012.COMConnection2012\\CurVer [] = KelmoradAccessor2012.COMConnection2012.1",
    };
    // Sorted as DumpClassesRoot sorts, by bytes, so the list above can stay grouped for reading.
    // The version key ending in ".1" comes before "\\CLSID" of the plain name, since '.' is 0x2E
    // and the backslash 0x5C.
    std::sort(lines.begin(), lines.end());
    return lines;
  }();
  return keys;
}

// Registering over an existing registration must change nothing. Removing leaves AppID and CLSID
// themselves, since other programs keep their entries below them.
TEST_F(AutomationRegistrarTest, RegistersExactlyTheListedKeysAndRemovesThemToTheKeptRoots) {
  ASSERT_EQ(Run(true), RegResult::Ok);
  EXPECT_EQ(DumpClassesRoot(), AccessorKeys());
  ASSERT_EQ(Run(true), RegResult::Ok);  // every start registers again
  EXPECT_EQ(DumpClassesRoot(), AccessorKeys());
  ASSERT_EQ(Run(false), RegResult::Ok);
  EXPECT_EQ(DumpClassesRoot(), (std::vector<std::string>{"AppID", "CLSID"}));
  ASSERT_EQ(Run(false), RegResult::Ok);  // removing twice is no failure
}

// Starts from a registry with remains of an older installation and with keys of other programs,
// and checks which of them survive.
TEST_F(AutomationRegistrarTest, ReplacedKeysLoseOldContentAndSharedKeysKeepOthers) {
  // A null value makes a key without a default value. A failed ASSERT ends just the lambda, which
  // must return void for that.
  auto make = [](const char* path, const char* value) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create(HKEY_CLASSES_ROOT, path, key), RegResult::Ok);
    if (value != nullptr) {
      ASSERT_EQ(key.SetString("", value), RegResult::Ok);
    }
  };
  // These two lie below our own class key, which registering replaces as a whole, so they must be
  // gone afterwards.
  make("CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\InprocServer32", "/old/library.so");
  make("CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\Programmable\\Stale", nullptr);
  // These three belong to others. The last lies below our own ProgID key, so unregistering must
  // take away our entries there and still keep that key as the parent of Shell.
  make("CLSID\\{11111111-2222-3333-4444-555555555555}\\LocalServer32", "/usr/bin/other");
  make("AppID\\Other.EXE", "other");
  make("KelmoradAccessor2012.COMConnection2012\\Shell", "kept by its owner");
  ASSERT_EQ(Run(true), RegResult::Ok);
  std::vector<std::string> dump = DumpClassesRoot();
  for (const char* gone : {"InprocServer32", "Stale"}) {
    // Looks for the name anywhere in the dump, which works because no other key or value contains
    // it.
    EXPECT_TRUE(std::none_of(dump.begin(), dump.end(), [&](const std::string& l) { return l.find(gone) != l.npos; }))
        << gone;
  }
  ASSERT_EQ(Run(false), RegResult::Ok);
  EXPECT_EQ(DumpClassesRoot(), (std::vector<std::string>{
                                   "AppID",
                                   "AppID\\Other.EXE",
                                   "AppID\\Other.EXE [] = other",
                                   "CLSID",
                                   "CLSID\\{11111111-2222-3333-4444-555555555555}",
                                   "CLSID\\{11111111-2222-3333-4444-555555555555}\\LocalServer32",
                                   "CLSID\\{11111111-2222-3333-4444-555555555555}\\LocalServer32 [] = /usr/bin/other",
                                   "KelmoradAccessor2012.COMConnection2012",
                                   "KelmoradAccessor2012.COMConnection2012\\Shell",
                                   "KelmoradAccessor2012.COMConnection2012\\Shell [] = kept by its owner",
                               }));
}

// A doubled quote stands for one quote, %% for a percent sign, %WHO% for its replacement, and `d`
// takes decimal or 0x numbers. The root name is accepted in small letters.
TEST_F(AutomationRegistrarTest, ScriptDetails) {
  CRegistrarScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("hkey_current_user { Software { 'It''s' = s '100%% %WHO%' { val Count = d '0x10' "
                           "val Plain = d 42 delete Old } } }",
                           {{"WHO", "me"}}, error))
      << error;
  ASSERT_EQ(script.Register(), RegResult::Ok);
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\It's", key), RegResult::Ok);
  RegValueData value;
  ASSERT_EQ(key.QueryValue("", value), RegResult::Ok);
  // The text is stored with its terminating zero, which counts as part of the data.
  EXPECT_EQ(value.data, std::string("100% me") + '\0');
  ASSERT_EQ(key.QueryValue("Count", value), RegResult::Ok);
  EXPECT_EQ(value.type, static_cast<std::uint32_t>(REG_DWORD));
  // A number is stored as four bytes, lowest first: 0x10 gives 10 00 00 00, and 42 below gives 2A
  // 00 00 00.
  EXPECT_EQ(value.data, std::string("\x10\0\0\0", 4));
  ASSERT_EQ(key.QueryValue("Plain", value), RegResult::Ok);
  EXPECT_EQ(value.data, std::string("\x2A\0\0\0", 4));
  ASSERT_EQ(script.Unregister(), RegResult::Ok);
  EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\It's", key), RegResult::NotFound);

  struct Case {
    const char* script;
    const char* error;
  };
  const Case broken[] = {
      {"HKXX { }", "root"},
      {"HKCR { Key = s 'x'", "missing '}'"},
      {"HKCR { Key = s 'x }", "unclosed quote"},
      {"HKCR { Key = q 'x' }", "unknown value type"},
      {"HKCR { Key = s bare }", "quoted"},
      {"HKCR { Key = d '12x' }", "bad number"},
      {"HKCR { Key = d '4294967296' }", "bad number"},
      {"HKCR { 'a\\b' }", "bad key name"},
      {"HKCR { Key = s '%NOPE%' }", "no replacement"},
      {"HKCR { Key = s '%OPEN' }", "unclosed"},
      {"HKCR {\n val X = s 'y' }", "line 2"},
  };
  for (const Case& c : broken) {
    CRegistrarScript bad;
    std::string why;
    // The list of replacements is empty, so %NOPE% has nothing to stand for.
    EXPECT_FALSE(bad.Parse(c.script, {}, why)) << c.script;
    EXPECT_NE(why.find(c.error), std::string::npos) << c.script << ": " << why;
  }
}

// ---- activation ----------------------------------------------------------

TEST_F(AutomationTest, ProgIdsResolveThroughCurVerAndClassesNeedALocalServer) {
  auto make = [](const std::string& path, const std::string& value) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create(HKEY_CLASSES_ROOT, path, key), RegResult::Ok);
    ASSERT_EQ(key.SetString("", value), RegResult::Ok);
  };
  // The class ids here are in small letters while the keys below CLSID are in capitals, so both
  // lookups need one common spelling. Test.Loop points to itself through CurVer, and resolving it
  // has to end with an error instead of going round for ever.
  make("Test.Direct\\CLSID", "{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}");
  make("Test.Versioned\\CurVer", "Test.Direct");
  make("Test.Loop\\CurVer", "Test.Loop");
  make("Test.Bad\\CLSID", "not a guid");
  make("CLSID\\{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}\\LocalServer32", "/nonexistent/server");
  make("Test.NoServer\\CLSID", "{12345678-1234-1234-1234-123456789ABC}");
  make("Test.True\\CLSID", "{12345678-1234-1234-1234-123456789ABD}");
  make("CLSID\\{12345678-1234-1234-1234-123456789ABD}\\LocalServer32", "/bin/true");
  // A copy of a harmless program which anyone may write to. It would run, so the refusal expected
  // for it comes from its file rights.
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
  // The last row would reach the existing subkey CLSID if the name were used as a path as it
  // stands, so a name with a backslash must be refused.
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
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(clsid, c.clsid) << c.name;
    }
  }

  struct Creation {
    const char* name;
    HRESULT hr;
  };
  // These separate the stages: no such name, a class without a LocalServer32 entry, a program that
  // cannot serve, and a program that is refused.
  const Creation creations[] = {
      {"Test.Missing", CO_E_CLASSSTRING},
      {"Test.NoServer", REGDB_E_CLASSNOTREG},
      {"Test.Direct", CO_E_SERVER_EXEC_FAILURE},  // the program is not there
      {"Test.True", CO_E_SERVER_EXEC_FAILURE},    // it ends without listening
      {"Test.Open", E_ACCESSDENIED},              // anyone could have put something there
  };
  for (const Creation& c : creations) {
    COleDispatchDriver object;
    // Twice the 5 seconds checked below, so a caller that waited for the socket until the bound
    // would fail the test.
    object.SetStartTimeout(10s);
    HRESULT hr = S_OK;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(object.CreateDispatch(c.name, &hr)) << c.name;
    EXPECT_EQ(hr, c.hr) << c.name << ": " << HResultText(hr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << c.name << " should fail without waiting out the bound";
    EXPECT_FALSE(object.IsAttached());
  }
}

// The server writes its own path into LocalServer32. It is compared with the canonical path, as
// the build folder may be reached through a symbolic link.
TEST_F(AutomationTest, ServerRegistersItselfWithItsPath) {
  RegisterCounter();
  std::string path;
  ASSERT_EQ(LocalServerPath(kCounterClsid, path), S_OK);
  EXPECT_EQ(path, fs::canonical(AUTOMATION_TEST_SERVER).string());
  ASSERT_EQ(RunProgram({AUTOMATION_TEST_SERVER, "-UnregServer"}), 0);
  EXPECT_EQ(DumpClassesRoot(), (std::vector<std::string>{"AppID", "CLSID"}));
}

// One server answers the whole sequence, good calls and bad ones mixed, so every error must leave
// the connection fit for the next call.
TEST_F(AutomationTest, CallsByDispidAndByNameWithCoercionsAndErrors) {
  RegisterCounter();
  COleDispatchDriver object;
  Create(object);
  CVariant result;
  // The arguments are converted to what the member declares and the result to the type asked for:
  // "12" and 30 give the number 42, while -2 and 1 asked for as text give "-1".
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_I4, &result, {CVariant("12"), CVariant(30)}), S_OK);
  EXPECT_EQ(result, CVariant(42));
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_BSTR, &result, {CVariant(-2), CVariant(1u)}), S_OK);
  EXPECT_EQ(result, CVariant("-1"));
  EXPECT_EQ(object.InvokeHelper(1, kMethod, VT_BSTR, &result, {CVariant("Stra\xDF" "e \x80")}), S_OK);
  EXPECT_EQ(result, CVariant("Stra\xDF" "e \x80"));
  // Member 1 hands its text back, so here the conversion of the result is tested: " 17" becomes 17
  // and "seventeen" is a type mismatch.
  EXPECT_EQ(object.InvokeHelper(1, kMethod, VT_I4, &result, {CVariant(" 17")}), S_OK);
  EXPECT_EQ(result, CVariant(17));
  EXPECT_EQ(object.InvokeHelper(1, kMethod, VT_I4, &result, {CVariant("seventeen")}), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(object.InvokeHelper(9, kMethod, VT_UI4, &result, {CVariant("3000000000")}), S_OK);
  // The sum wraps at 32 bits: twice 3000000000 is 6000000000, less 4294967296 leaves 1705032704.
  EXPECT_EQ(result, CVariant(static_cast<std::uint32_t>(6000000000ull - 4294967296ull)));

  EXPECT_EQ(object.SetProperty(3, CVariant(77)), S_OK);
  EXPECT_EQ(object.GetProperty(3, VT_BSTR, result), S_OK);
  EXPECT_EQ(result, CVariant("77"));
  EXPECT_EQ(object.GetProperty(3, VT_I4, result), S_OK);
  EXPECT_EQ(result, CVariant(77));

  std::uint32_t argErr = 0;
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_I4, &result, {CVariant(1), CVariant("x")}, &argErr),
            DISP_E_TYPEMISMATCH);
  // Counted from 0: "x" is the second argument.
  EXPECT_EQ(argErr, 1u);
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_I4, &result, {CVariant(1)}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(object.InvokeHelper(0x55, kMethod, VT_I4, &result, {}), DISP_E_MEMBERNOTFOUND);
  // DISPID 4 can be read, as ObjectCount is below, but has no put, and that counts as a member not
  // found.
  EXPECT_EQ(object.InvokeHelper(4, kPut, VT_EMPTY, nullptr, {CVariant(1)}), DISP_E_MEMBERNOTFOUND);

  DISPID dispid = 0;
  EXPECT_EQ(object.GetIDsOfNames("objectcount", dispid), S_OK);
  EXPECT_EQ(dispid, 4);
  EXPECT_EQ(object.GetIDsOfNames("NoSuchMember", dispid), DISP_E_UNKNOWNNAME);
  // By name, as a script calls: text for numbers, another case, and both flags.
  const std::vector<CVariant> args = {CVariant("20"), CVariant("22")};
  EXPECT_EQ(object.InvokeByName("ADD", kMethod | kGet, VT_BSTR, &result, args), S_OK);
  EXPECT_EQ(result, CVariant("42"));
  const std::vector<CVariant> name = {CVariant("M\xFCller")};
  EXPECT_EQ(object.InvokeByName("name", kPut, VT_EMPTY, nullptr, name), S_OK);
  EXPECT_EQ(object.InvokeByName("NAME", kMethod | kGet, VT_BSTR, &result, {}), S_OK);
  EXPECT_EQ(result, CVariant("M\xFC" "ller"));

  // Large results travel; one too large for a frame is refused, not cut.
  EXPECT_EQ(object.InvokeHelper(8, kMethod, VT_BSTR, &result, {CVariant(5u * 1024 * 1024)}), S_OK);
  // 5 MiB is within the frame limit. A text as long as the limit is not, because the other fields
  // of the reply need room too, so the call gets an error code.
  EXPECT_EQ(result.Text().size(), 5u * 1024 * 1024);
  EXPECT_EQ(object.InvokeHelper(8, kMethod, VT_BSTR, &result, {CVariant(static_cast<std::uint32_t>(wire::kMaxFrame))}),
            E_OUTOFMEMORY);
  // An ordinary call after the refused one: the connection must still be in step.
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_I4, &result, {CVariant(1), CVariant(1)}), S_OK);

  // Read before the release, since the pid is needed for the wait after the object has let go of
  // its server.
  const pid_t server = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 10s)) << "the server ends with its last object";
}

// Member 10 is asked to take 600 ms and the caller waits 100. The reply still comes later, ahead
// of the one to the next call, and must not be taken for it: the sum has to be 3.
TEST_F(AutomationTest, CallTimeOutKeepsTheObjectAndSkipsTheLateReply) {
  RegisterCounter();
  COleDispatchDriver object;
  Create(object);
  object.SetCallTimeout(100ms);
  CVariant result;
  EXPECT_EQ(object.InvokeHelper(10, kMethod, VT_UI4, &result, {CVariant(600u)}), RPC_E_TIMEOUT);
  EXPECT_TRUE(object.IsAttached());
  // Has to cover what is left of the slow call as well as the new one.
  object.SetCallTimeout(10s);
  EXPECT_EQ(object.InvokeHelper(2, kMethod, VT_I4, &result, {CVariant(1), CVariant(2)}), S_OK);
  EXPECT_EQ(result, CVariant(3));
  const pid_t server = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 10s));
}

// Member 6 returns at once and something is to happen 20 ms later; member 7 reads 1 when it has.
// The server must get to its own events while it is kept busy with calls.
TEST_F(AutomationTest, ObjectEventsRunBetweenCalls) {
  RegisterCounter();
  COleDispatchDriver object;
  Create(object);
  CVariant fired;
  ASSERT_EQ(object.InvokeHelper(6, kMethod, VT_EMPTY, nullptr, {CVariant(20u)}), S_OK);
  EXPECT_TRUE(WaitFor(
      [&] { return object.GetProperty(7, VT_I4, fired) == S_OK && fired == CVariant(1); }, 10s));
  const pid_t server = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 10s));
}

// State belongs to the object, here its name, while the object count belongs to the server
// process.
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
  ASSERT_EQ(second.GetProperty(4, VT_I4, value), S_OK);
  EXPECT_EQ(value, CVariant(2));
  first.ReleaseDispatch();
  // The server learns of the release by itself, a little later, so the count is polled. An
  // immediate comparison could still read 2.
  EXPECT_TRUE(WaitFor([&] { return second.GetProperty(4, VT_I4, value) == S_OK && value == CVariant(1); }, 10s));
  ASSERT_EQ(second.GetProperty(3, VT_BSTR, value), S_OK);
  EXPECT_EQ(value, CVariant("two"));
  const pid_t server = second.ServerProcessId();
  second.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 10s));
}

// Six callers find no server and race to start one; all must end up on the same process.
TEST_F(AutomationTest, CallersCreatingAtOnceGetOneServer) {
  RegisterCounter();
  constexpr int kCallers = 6;
  // Made in full before the threads start, because they keep references to the elements. Each
  // thread works on its own index, so no lock is needed.
  std::vector<COleDispatchDriver> objects(kCallers);
  std::vector<HRESULT> results(kCallers, E_FAIL);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCallers; ++i) {
    threads.emplace_back([&, i] { objects[i].CreateDispatch(kCounterProgId, &results[i]); });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kCallers; ++i) {
    ASSERT_EQ(results[i], S_OK) << i;
    // These objects are not made through Create, so the pid is noted here by hand.
    m_servers.push_back(objects[i].ServerProcessId());
    EXPECT_EQ(objects[i].ServerProcessId(), objects[0].ServerProcessId());
  }
  const pid_t server = objects[0].ServerProcessId();
  // Destroying the objects releases them, and with the last one the server has to end.
  objects.clear();
  EXPECT_TRUE(WaitGone(server, 10s));
}

// A caller that is killed cannot release its object. The server must notice the closed connection,
// drop that object and go on for the others.
TEST_F(AutomationTest, KilledCallerReleasesItsObjectAndTheServerEndsWithTheLast) {
  RegisterCounter();
  Child caller;
  ASSERT_TRUE(caller.Start({AUTOMATION_AUTOCALL, kCounterProgId, "-"}));
  // The second line proves that the object is held and answers before the caller is killed.
  ASSERT_TRUE(WriteAll(caller.in.Get(), "Name = \"held by the caller\"\nProcessId\n"));
  // The first answer is "OK 0" with an empty text line, as an assignment has no result; the third
  // line begins the answer to ProcessId.
  const std::string answer = caller.ReadLines(3, 10s);  // "OK 0", "", "OK n"...
  ASSERT_NE(answer.find("OK 0\n\nOK "), std::string::npos) << answer;

  COleDispatchDriver object;
  Create(object);
  CVariant value;
  ASSERT_EQ(object.GetProperty(4, VT_I4, value), S_OK);
  // Two objects: the one held by the caller program and ours, both in one server.
  EXPECT_EQ(value, CVariant(2));
  ::kill(caller.pid, SIGKILL);
  EXPECT_EQ(caller.Wait(5s), -1) << "killed, not ended";
  EXPECT_TRUE(WaitFor([&] { return object.GetProperty(4, VT_I4, value) == S_OK && value == CVariant(1); }, 10s));
  const pid_t server = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 10s));
}

TEST_F(AutomationTest, ServerNobodyUsesEndsAfterTheGracePeriod) {
  RegisterCounter();
  ::setenv("KELMORAD_TEST_GRACE_MS", "100", 1);
  // Started by hand without a caller. The grace time of 100 ms set above reaches it through the
  // environment, and TearDown clears it again.
  Child server;
  ASSERT_TRUE(server.Start({AUTOMATION_TEST_SERVER, "-Embedding"}));
  // The server must end by itself with exit code 0; killed after 10 seconds it would give -1.
  EXPECT_EQ(server.Wait(10s), 0);
  // It left no socket behind: the next caller starts a new server.
  COleDispatchDriver object;
  Create(object);
  CVariant value;
  EXPECT_EQ(object.GetProperty(4, VT_I4, value), S_OK);
  const pid_t pid = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(pid, 10s));
}

// `object` is the well-behaved caller: it keeps the server running during the raw connections and
// shows at the end that they did it no harm.
TEST_F(AutomationTest, ServerDropsBrokenCallersAndServesTheOthers) {
  RegisterCounter();
  COleDispatchDriver object;
  Create(object);
  std::filesystem::path folder;
  std::string error;
  // Works from the same environment as the server, so both arrive at the same socket.
  ASSERT_TRUE(AutomationRuntimeFolder(folder, error)) << error;
  const fs::path socket = ServerSocketPath(folder, kCounterClsid);

  // Sends raw bytes past the driver and collects the answer until the server closes. Our sending
  // side is shut first, so the server knows that nothing more will come. False means no
  // connection, a failed send or 10 seconds of silence.
  auto exchange = [&](const std::string& bytes, std::string& reply) {
    UniqueFd fd;
    if (ConnectLocal(socket, fd) != ConnectResult::Ok) return false;
    if (!SendAll(fd.Get(), bytes, std::chrono::steady_clock::now() + 5s)) return false;
    ::shutdown(fd.Get(), SHUT_WR);
    reply.clear();
    char buffer[256];
    for (;;) {  // until the server closes
      pollfd p{fd.Get(), POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return false;
      const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
      // A reset connection counts as closed too, since a server that drops a caller may leave
      // bytes unread.
      if (got <= 0) return true;
      reply.append(buffer, static_cast<std::size_t>(got));
    }
  };
  std::string reply;
  // Read as a length these bytes give 4294967295, far beyond the frame limit.
  EXPECT_TRUE(exchange(std::string("\xFF\xFF\xFF\xFF", 4), reply));
  EXPECT_TRUE(reply.empty()) << "an oversize frame gets no answer";

  // A call before the object is made is refused; the wrong class too.
  wire::Message invoke;
  invoke.type = wire::kInvoke;
  invoke.dispid = 4;
  invoke.flags = kGet;
  EXPECT_TRUE(exchange(wire::EncodeFrame(invoke), reply));
  wire::FrameReader frames;
  frames.Append(reply.data(), reply.size());
  wire::Message answer;
  ASSERT_EQ(frames.Next(answer), wire::FrameReader::Result::Message);
  // A complete frame at the wrong time does get an answer with an error code, unlike the broken
  // one above.
  EXPECT_EQ(answer.hr, E_UNEXPECTED);
  wire::Message create;
  create.type = wire::kCreate;
  create.protocol = wire::kProtocolVersion;
  create.text = "{11111111-2222-3333-4444-555555555555}";
  EXPECT_TRUE(exchange(wire::EncodeFrame(create), reply));
  // A fresh reader, so nothing of the earlier answer can mix with this one.
  frames = wire::FrameReader();
  frames.Append(reply.data(), reply.size());
  ASSERT_EQ(frames.Next(answer), wire::FrameReader::Result::Message);
  EXPECT_EQ(answer.hr, CLASS_E_CLASSNOTAVAILABLE);

  CVariant value;
  ASSERT_EQ(object.GetProperty(4, VT_I4, value), S_OK);
  // Still one object: none of the raw connections has left one behind.
  EXPECT_EQ(value, CVariant(1));
  const pid_t server = object.ServerProcessId();
  object.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 10s));
}

TEST_F(AutomationTest, LostServerGivesDisconnected) {
  RegisterCounter();
  COleDispatchDriver object;
  Create(object);
  ::kill(object.ServerProcessId(), SIGKILL);
  // A killed server that waits for its reaper counts as gone here. The pid can still be read, as
  // the object has not made a call since the kill.
  ASSERT_TRUE(WaitGone(object.ServerProcessId(), 10s));
  CVariant value;
  // The first call after the loss finds it out and detaches the object; later calls must give the
  // same code and not a different one for an unattached object.
  EXPECT_EQ(object.GetProperty(4, VT_I4, value), RPC_E_DISCONNECTED);
  EXPECT_FALSE(object.IsAttached());
  EXPECT_EQ(object.GetProperty(4, VT_I4, value), RPC_E_DISCONNECTED);
  // A new object starts a new server over the dead one's socket file.
  COleDispatchDriver again;
  Create(again);
  const pid_t server = again.ServerProcessId();
  again.ReleaseDispatch();
  EXPECT_TRUE(WaitGone(server, 10s));
}

// The exit code tells the kinds of failure apart: 1 when the call failed, 2 when the object could
// not be created.
TEST_F(AutomationTest, ScriptCallerKeepsOneObjectAcrossCalls) {
  RegisterCounter();
  std::string output;
  ASSERT_EQ(RunProgram({AUTOMATION_AUTOCALL, kCounterProgId, "add", "40", "2"}, &output), 0);
  EXPECT_EQ(output, "42\n");
  ASSERT_EQ(RunProgram({AUTOMATION_AUTOCALL, kCounterProgId, "Add", "x", "2"}, &output), 1);
  ASSERT_EQ(RunProgram({AUTOMATION_AUTOCALL, "KelmoradTest.Nothing", "Add"}, &output), 2);

  // Two layers of escapes: C++ turns \\\" into \" and the script turns that into a quote. Several
  // lines are wrong on purpose, to show that a failed line does not end the script.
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
  ASSERT_EQ(RunProgram({AUTOMATION_AUTOCALL, kCounterProgId, "-"}, &output, script), 0);
  // The number after OK is the length of the result in bytes. The name gives 15: M is 1 byte, the
  // umlaut 2, "ller" 4, comma and blank 2, and Hans in quotes 6. The comment and the empty line
  // give no answer. The broken Echo gives two errors, one for the open quote and one for the rest,
  // which is read as a member of its own. The name read back and the final count of 1 show that
  // one object served the whole script.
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

// ---- a server inside the test process ---------------------------------

// A member that runs a local event loop (as a blocking backend wait does)
// must not let another caller's call run inside it; class locks hold the
// server as objects do.
TEST_F(AutomationTest, InProcessServerRunsOneCallAtATimeAndHonoursLocks) {
  constexpr const char* kClsid = "{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}";
  {
    // The registered program does not exist, so creating an object can succeed only by reaching
    // the server that already listens in this process.
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create(HKEY_CLASSES_ROOT, "Test.InProcess\\CLSID", key), RegResult::Ok);
    ASSERT_EQ(key.SetString("", kClsid), RegResult::Ok);
    ASSERT_EQ(RegistryKey::Create(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kClsid + "\\LocalServer32", key),
              RegResult::Ok);
    ASSERT_EQ(key.SetString("", "/nonexistent/never-started"), RegResult::Ok);
  }
  // Qt keeps references to both, so they have to live as long as the application object.
  int argc = 1;
  char name[] = "platform_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  std::vector<std::string> events;  // touched on the main thread only
  int active = 0;
  int most = 0;
  // Set on the main thread inside a call and read by the callers' thread, which explains the
  // atomic.
  std::atomic<bool> slowRunning{false};
  bool shutDown = false;

  // Both members count themselves in `active` while they run, and `most` keeps the highest count.
  // The lambdas hold references to locals of the test, so those must outlive the object.
  class CProbe : public CDispatchObject {
   public:
    CProbe(std::vector<std::string>& events, int& active, int& most, std::atomic<bool>& slowRunning) {
      m_members.AddMethod(1, "Slow", {}, VT_EMPTY, [&](auto, CVariant&) {
        most = std::max(most, ++active);
        events.push_back("slow begins");
        // Set while Slow is running, so that Fast is sent during its run and not before it.
        slowRunning = true;
        // For 300 ms this inner loop handles events, the arrival of the other caller's message
        // among them. If the server ran that call right away, "fast" would come before "slow ends"
        // and `most` would reach 2.
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        events.push_back("slow ends");
        --active;
        return S_OK;
      });
      m_members.AddMethod(2, "Fast", {}, VT_EMPTY, [&](auto, CVariant&) {
        most = std::max(most, ++active);
        events.push_back("fast");
        --active;
        return S_OK;
      });
    }
  };

  CLocalServer::Options options;
  // Longer than the 20 second bound of the test, so the server cannot end for want of callers.
  options.startGrace = std::chrono::milliseconds(60000);
  CLocalServer server(options);
  server.SetShutdownHandler([&] {
    shutDown = true;
    app.quit();
  });
  std::string error;
  ASSERT_TRUE(server.RegisterClassObject(
      kClsid, [&] { return std::make_unique<CProbe>(events, active, most, slowRunning); }, error))
      << error;
  // Taken before there is any object, so the lock alone must hold the server once both objects are
  // released.
  server.LockServer(true);
  // A normal end leaves the loop with code 0, so code 1 below means the time ran out.
  QTimer::singleShot(20000, &app, [&] { app.exit(1); });  // the bound on the whole test

  std::atomic<int> failures{0};
  // The callers need a thread of their own: their calls block, while the server needs the event
  // loop of the main thread to answer.
  std::thread callers([&] {
    COleDispatchDriver slow;
    COleDispatchDriver fast;
    if (!slow.CreateDispatch("Test.InProcess") || !fast.CreateDispatch("Test.InProcess")) {
      ++failures;
    } else {
      // In a further thread, because Slow blocks its caller and Fast has to be sent in the
      // meantime.
      std::thread slowCall([&] {
        if (slow.InvokeHelper(1, kMethod, VT_EMPTY, nullptr, {}) != S_OK) ++failures;
      });
      while (!slowRunning) std::this_thread::sleep_for(1ms);
      if (fast.InvokeHelper(2, kMethod, VT_EMPTY, nullptr, {}) != S_OK) ++failures;
      slowCall.join();
    }
    slow.ReleaseDispatch();
    fast.ReleaseDispatch();
    // Both objects are gone, but the lock still holds the server.
    std::this_thread::sleep_for(100ms);
    // Queued to the main thread, where `events` and `shutDown` are touched. Dropping the lock
    // there is what lets the server end, and its shutdown handler then leaves the main loop.
    QMetaObject::invokeMethod(&app, [&] {
      events.push_back(shutDown ? "ended early" : "still serving");
      server.LockServer(false);
    }, Qt::QueuedConnection);
  });
  const int code = QCoreApplication::exec();
  // Joined before `failures` is read and before the locals used by the thread go out of scope.
  callers.join();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(shutDown);
  EXPECT_EQ(most, 1);
  // Fast waits for the whole of Slow, and the server is still there after both objects have gone.
  EXPECT_EQ(events, (std::vector<std::string>{"slow begins", "slow ends", "fast", "still serving"}));
  EXPECT_TRUE(server.IsShutDown());
  std::filesystem::path folder;
  ASSERT_TRUE(AutomationRuntimeFolder(folder, error));
  EXPECT_FALSE(fs::exists(ServerSocketPath(folder, kClsid))) << "the socket goes with the server";
}

// ---- the peer check ------------------------------------------------------

TEST(AutomationPeer, OnlyTheSameUserOrRootMayTalk) {
  // The peer comes first, our own user second. Root may talk to anyone's server, but the last row
  // shows that it does not work the other way round: a server run by root refuses an ordinary
  // user.
  EXPECT_TRUE(PeerUidAllowed(1000, 1000));
  EXPECT_TRUE(PeerUidAllowed(0, 1000));
  EXPECT_FALSE(PeerUidAllowed(1001, 1000));
  EXPECT_FALSE(PeerUidAllowed(1000, 0));

  int pair[2];
  // Both ends belong to this process, so the peer is the same user and its pid is our own.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  UniqueFd a(pair[0]);
  UniqueFd b(pair[1]);
  pid_t pid = 0;
  EXPECT_TRUE(CheckSocketPeer(a.Get(), &pid));
  EXPECT_EQ(pid, ::getpid());

  // The rest changes the user of a child, which only root may do.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  // A listener in a folder anyone may enter; a child connects as "nobody".
  const fs::path dir = "/tmp/kap" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The folder, and the socket after its chmod below, are open to all. The other user can connect,
  // so a refusal must come from the peer check and not from file rights.
  fs::permissions(dir, fs::perms::all, fs::perm_options::replace);
  UniqueFd listener;
  std::string error;
  ASSERT_TRUE(ListenLocal(dir / "peer.sock", listener, error)) << error;
  ::chmod((dir / "peer.sock").c_str(), 0777);
  // The child leaves through _exit in every branch, so it runs no further tests and none of the
  // parent's clean-up.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first: after setuid the process no longer has the right to change it. Codes 3
    // and 4 tell which step failed.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    UniqueFd fd;
    if (ConnectLocal(dir / "peer.sock", fd) != ConnectResult::Ok) ::_exit(4);
    // The server side refuses; we only wait for it to close.
    char byte;
    (void)::read(fd.Get(), &byte, 1);
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  pollfd p{listener.Get(), POLLIN, 0};
  // Bounds the wait for the child, as accept alone would block for ever if it never connected.
  ASSERT_EQ(::poll(&p, 1, 10000), 1);
  UniqueFd accepted(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
  ASSERT_TRUE(accepted.Valid());
  EXPECT_FALSE(CheckSocketPeer(accepted.Get()));
  // The child sits in a read until this end closes, so the close must come before waitpid, or both
  // would wait for each other.
  accepted.Reset();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  fs::remove_all(dir);
}

// The folder holds the server sockets, so it has to be a real folder with rights for its owner
// alone.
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
  // lstat looks at the entry itself, so a link would not pass as the folder it leads to.
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Widened rights are taken back; a symbolic link is refused.
  ::chmod(folder.c_str(), 0777);
  // Called with an existing folder at 0777: it must be brought back to 0700 and accepted.
  ASSERT_TRUE(AutomationRuntimeFolder(folder, error)) << error;
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  fs::remove(folder);
  fs::create_directories(dir / "elsewhere");
  // The target is a good folder of the same user, so it is the link itself that must lead to the
  // refusal.
  fs::create_directory_symlink(dir / "elsewhere", folder);
  EXPECT_FALSE(AutomationRuntimeFolder(folder, error));
  ::unsetenv("XDG_RUNTIME_DIR");
  fs::remove_all(dir);
}

// Every spelling of a class id must give the same text, in capitals and with braces, because
// registry keys and the socket path are built from it.
TEST(AutomationPeer, ClassIdsAreNormalised) {
  std::string out;
  EXPECT_TRUE(NormalizeClsid("{d8dfa2cb-f450-4308-b770-6ccecf732dde}", out));
  EXPECT_EQ(out, "{D8DFA2CB-F450-4308-B770-6CCECF732DDE}");
  EXPECT_TRUE(NormalizeClsid("D8DFA2CB-F450-4308-B770-6CCECF732DDE", out));
  // In order: empty, no closing brace, a G which is no hex digit, a hyphen one place too late, and
  // a file path, which must not get into the name of a socket.
  for (const char* bad : {"", "{D8DFA2CB-F450-4308-B770-6CCECF732DDE", "{D8DFA2CB-F450-4308-B770-6CCECF732DDG}",
                          "{D8DFA2CBF-450-4308-B770-6CCECF732DDE}", "../../etc/passwd"}) {
    EXPECT_FALSE(NormalizeClsid(bad, out)) << bad;
  }
}

}  // namespace
}  // namespace platform
