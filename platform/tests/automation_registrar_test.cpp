// Registration scripts: the keys a server writes and removes.
#include "platform/tests/automation_support.h"

namespace platform {
namespace {

using namespace automation_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// ---- registration --------------------------------------------------------

class AutomationRegistrarTest : public AutomationTest {
 protected:
  // Reads the registration script from the source tree.
  static std::string Script(const char* name) {
    return ReadFile(fs::path(KELMORAD_SOURCE_DIR) / "platform/tests/data/automation" / name);
  }
  // Registers or unregisters the application first and the class second, and skips the class if
  // the application fails. The result is that of the last script run.
  RegResult Run(bool reg) {
    // Stands in for %MODULE% and comes back as the LocalServer32 value in AccessorKeys.
    // Registration only writes the path, so no program has to be there.
    const std::map<std::string, std::string> module = {{"MODULE", "/opt/kelmorad/Server/KelmoradAccessor"}};
    std::string error;
    RegResult result = RunRegistrarScript(Script("accessor_app.rgs"), module, reg, error);
    EXPECT_EQ(result, RegResult::Ok) << error;
    if (result == RegResult::Ok) result = RunRegistrarScript(Script("accessor_class.rgs"), module, reg, error);
    EXPECT_EQ(result, RegResult::Ok) << error;
    return result;
  }
};

// The complete content expected after registration, in the form DumpClassesRoot gives: a key as
// its path, a value as path [name] = data, with empty brackets for the default value. Built once,
// at the first call.
const std::vector<std::string>& AccessorKeys() {
  static const std::vector<std::string> keys = [] {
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
    // Sorted by bytes to match the dump, which differs from the reading order above: "2012.1"
    // comes before "2012\CLSID" because a dot (0x2E) is less than a backslash (0x5C).
    std::sort(lines.begin(), lines.end());
    return lines;
  }();
  return keys;
}

TEST_F(AutomationRegistrarTest, RegistersExactlyTheListedKeysAndRemovesThemToTheKeptRoots) {
  ASSERT_EQ(Run(true), RegResult::Ok);
  // The whole list is compared, so a key too many fails the test just as a missing one does.
  EXPECT_EQ(DumpClassesRoot(), AccessorKeys());
  ASSERT_EQ(Run(true), RegResult::Ok);  // every start registers again
  EXPECT_EQ(DumpClassesRoot(), AccessorKeys());
  ASSERT_EQ(Run(false), RegResult::Ok);
  // The scripts leave the two shared roots in place even when nothing remains below them.
  EXPECT_EQ(DumpClassesRoot(), (std::vector<std::string>{"AppID", "CLSID"}));
  ASSERT_EQ(Run(false), RegResult::Ok);  // removing twice is no failure
}

TEST_F(AutomationRegistrarTest, ReplacedKeysLoseOldContentAndSharedKeysKeepOthers) {
  // A null value makes the key alone, without a default value.
  auto make = [](const char* path, const char* value) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create(HKEY_CLASSES_ROOT, path, key), RegResult::Ok);
    if (value != nullptr) {
      ASSERT_EQ(key.SetString("", value), RegResult::Ok);
    }
  };
  // This key and the next lie inside the class's own key, so registering must clear them away. The
  // three after them belong to others and must survive both registering and unregistering.
  make("CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\InprocServer32", "/old/library.so");
  make("CLSID\\{D8DFA2CB-F450-4308-B770-6CCECF732DDE}\\Programmable\\Stale", nullptr);
  make("CLSID\\{11111111-2222-3333-4444-555555555555}\\LocalServer32", "/usr/bin/other");
  make("AppID\\Other.EXE", "other");
  make("KelmoradAccessor2012.COMConnection2012\\Shell", "kept by its owner");
  ASSERT_EQ(Run(true), RegResult::Ok);
  std::vector<std::string> dump = DumpClassesRoot();
  for (const char* gone : {"InprocServer32", "Stale"}) {
    // Looks for the name anywhere in a line, so a leftover key, subkey or value would each be
    // noticed.
    EXPECT_TRUE(std::none_of(dump.begin(), dump.end(), [&](const std::string& l) { return l.find(gone) != l.npos; }))
        << gone;
  }
  ASSERT_EQ(Run(false), RegResult::Ok);
  // The version-independent name keeps its key only because Shell lies below it; its own default
  // value, CLSID and CurVer are gone.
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

TEST_F(AutomationRegistrarTest, RegisteringAgainNeverHidesTheClassFromACaller) {
  // Every start of a server registers again; a caller looking the class up
  // meanwhile must always find it, whether the registration is unchanged or
  // moves the server to another path.
  ASSERT_EQ(Run(true), RegResult::Ok);
  std::atomic<bool> done{false};
  std::atomic<int> misses{0};
  std::atomic<int> lookups{0};
  std::thread caller([&] {
    while (!done) {
      std::string clsid, path;
      // Follows the lookups a caller makes, from name to class id to server path. An empty path is
      // a miss too, since it would mean a key seen before its value was written.
      if (CLSIDFromProgID("KelmoradAccessor2012.COMConnection2012", clsid) != S_OK ||
          LocalServerPath(clsid, path) != S_OK || path.empty()) {
        ++misses;
      }
      ++lookups;
    }
  });
  const std::string script = Script("accessor_class.rgs");
  for (int i = 0; i < 60; ++i) {
    // The paths run A, A, B, A, A, B: round 1 repeats the registration unchanged, round 2 moves
    // the server away and round 3 moves it back, so the caller meets each kind of change many
    // times.
    const std::map<std::string, std::string> module = {
        {"MODULE", i % 3 == 2 ? "/opt/other/KelmoradAccessor" : "/opt/kelmorad/Server/KelmoradAccessor"}};
    std::string error;
    EXPECT_EQ(RunRegistrarScript(script, module, true, error), RegResult::Ok) << error;
  }
  // The rounds may be over before the thread has had a turn, and without a single lookup zero
  // misses would prove nothing.
  ASSERT_TRUE(WaitFor([&] { return lookups > 0; }, 60s));
  done = true;
  caller.join();
  EXPECT_EQ(misses, 0) << "of " << lookups << " lookups";
}

TEST_F(AutomationRegistrarTest, ScriptDetails) {
  CRegistrarScript script;
  std::string error;
  // One script for many rules: the long root name in lower case, '' for a quote inside quotes, %%
  // for a percent sign, a replacement by name, and numbers in hex or decimal, quoted or bare.
  ASSERT_TRUE(script.Parse("hkey_current_user { Software { 'It''s' = s '100%% %WHO%' { val Count = d '0x10' "
                           "val Plain = d 42 delete Old } } }",
                           {{"WHO", "me"}}, error))
      << error;
  ASSERT_EQ(script.Register(), RegResult::Ok);
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\It's", key), RegResult::Ok);
  RegValueData value;
  ASSERT_EQ(key.QueryValue("", value), RegResult::Ok);
  // The stored text includes its closing zero byte, so the data is one byte longer than what is
  // seen.
  EXPECT_EQ(value.data, std::string("100% me") + '\0');
  ASSERT_EQ(key.QueryValue("Count", value), RegResult::Ok);
  EXPECT_EQ(value.type, static_cast<std::uint32_t>(REG_DWORD));
  // 0x10 as four bytes, lowest first. The length must be given, because the literal would
  // otherwise end at its first zero byte; 42 below is 0x2A in the same form.
  EXPECT_EQ(value.data, std::string("\x10\0\0\0", 4));
  ASSERT_EQ(key.QueryValue("Plain", value), RegResult::Ok);
  EXPECT_EQ(value.data, std::string("\x2A\0\0\0", 4));
  ASSERT_EQ(script.Unregister(), RegResult::Ok);
  EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\It's", key), RegResult::NotFound);

  struct Case {
    const char* script;
    const char* error;
  };
  // Each script breaks one rule, and the second text is a part of the message expected for it.
  // 4294967296 is 2^32, one more than a REG_DWORD can hold, and the last case checks that the
  // message names the line, counted from 1.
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
    // Parsed with no replacements at all, so %NOPE% is unknown. Parse alone must refuse these
    // scripts; Register is never called, so nothing is written.
    EXPECT_FALSE(bad.Parse(c.script, {}, why)) << c.script;
    EXPECT_NE(why.find(c.error), std::string::npos) << c.script << ": " << why;
  }
}


}  // namespace
}  // namespace platform
