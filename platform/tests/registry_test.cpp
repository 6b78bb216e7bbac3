/*
 * Exercises the file-backed registry through RegistryKey handles, on hive files in a private
 * folder that the fixture names in KELMORAD_REGISTRY_DIR. As the location travels in the
 * environment, forked children and the spawned kelmorad-reg tool work on the same hives as the
 * test itself. Tests often write through one handle and read through another, because a handle has
 * to look its key up again and so notice what others wrote or deleted. The later tests turn to
 * damaged and unwritable hives, to several processes writing at once, and to the tool's exit codes
 * and messages.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/Registry.h"

// posix_spawn does not take over the environment by itself; RunTool passes this one on, and with
// it the folder of the test hives.
extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// String values are stored with their terminating NUL, so the expected data is one byte longer
// than the text: "one" becomes 4 bytes.
std::string Sz(std::string_view text) { return std::string(text) + '\0'; }

// Gives each test an empty hive folder of its own and takes folder and variable away afterwards,
// so no test sees the keys of another.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests apart that run at the same time in several
    // processes.
    m_dir = fs::temp_directory_path() / ("kelmorad-reg-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so a folder left by an aborted run is cleared first; its
    // old keys would upset the checks.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    ::setenv("KELMORAD_REGISTRY_DIR", m_dir.c_str(), 1);
  }
  void TearDown() override {
    // RunWithoutWriteAccess may have taken the write permission from the folder, and without it
    // the files inside could not be removed.
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(m_dir);
    ::unsetenv("KELMORAD_REGISTRY_DIR");
  }

  // Uses EXPECT because a fatal ASSERT can only stand in a function that returns void. After a
  // failure the test goes on with the key as Create left it.
  static RegistryKey MustCreate(RegRoot root, std::string_view path) {
    RegistryKey key;
    EXPECT_EQ(RegistryKey::Create(root, path, key), RegResult::Ok) << path;
    return key;
  }

  fs::path m_dir;
};

TEST_F(RegistryTest, AnotherUsersHiveIsOpenedInHisHomeAndNothingIsMadeThere) {
  // His hive, written as his programs write it.
  const fs::path home = m_dir / "anna";
  {
    // The old values are copied into strings, since a pointer from getenv may no longer hold once
    // the variable is changed.
    const std::string ownHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string ownConfig = config != nullptr ? config : "";
    ::unsetenv("KELMORAD_REGISTRY_DIR");
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    // With the registry folder and XDG_CONFIG_HOME both unset, HOME alone decides, and the result
    // must be the same file that UserHiveFileIn names for that home.
    EXPECT_EQ(RegistryHiveFile(HKEY_CURRENT_USER), UserHiveFileIn(home));
    EXPECT_EQ(MustCreate(HKEY_CURRENT_USER, "Software\\Tool").SetString("Path", "/home/anna/tool"), RegResult::Ok);
    ::setenv("HOME", ownHome.c_str(), 1);
    // XDG_CONFIG_HOME is already unset at this point, so only a value it had before needs putting
    // back.
    if (config != nullptr) ::setenv("XDG_CONFIG_HOME", ownConfig.c_str(), 1);
    ::setenv("KELMORAD_REGISTRY_DIR", m_dir.c_str(), 1);
  }

  RegistryKey his;
  // The fixture's environment is back in force, so his hive can now be reached only through its
  // file name.
  ASSERT_EQ(RegistryKey::OpenInUserHiveFile(UserHiveFileIn(home), "Software\\Tool", his), RegResult::Ok);
  RegValueData value;
  ASSERT_EQ(his.QueryValue("Path", value), RegResult::Ok);
  EXPECT_EQ(value.data, Sz("/home/anna/tool"));
  // The handle is good for writing as well: the deletion goes to his hive file.
  ASSERT_EQ(his.DeleteValue("Path"), RegResult::Ok);
  // This process's own hive is another.
  RegistryKey own;
  EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\Tool", own), RegResult::NotFound);

  // A missing key, a missing hive and a link in the hive's place: nothing
  // opened and nothing made.
  EXPECT_EQ(RegistryKey::OpenInUserHiveFile(UserHiveFileIn(home), "Software\\Other", his), RegResult::NotFound);
  const fs::path nobody = m_dir / "nobody";
  EXPECT_EQ(RegistryKey::OpenInUserHiveFile(UserHiveFileIn(nobody), "Software\\Tool", his), RegResult::NotFound);
  EXPECT_FALSE(fs::exists(nobody));
  const fs::path linked = m_dir / "linked";
  fs::create_directories(UserHiveFileIn(linked).parent_path());
  // The link leads to a hive that still holds Software\Tool, so following it would give Ok.
  // NotFound shows that the link itself is turned down.
  fs::create_symlink(UserHiveFileIn(home), UserHiveFileIn(linked));
  EXPECT_EQ(RegistryKey::OpenInUserHiveFile(UserHiveFileIn(linked), "Software\\Tool", his), RegResult::NotFound);
  // The handle was open on his key before these calls; a failed open must leave it closed and not
  // on the earlier key.
  EXPECT_FALSE(his.IsOpen());
}

TEST_F(RegistryTest, SetValuesWritesAllInPlaceOrNoneWhenTheKeyIsGone) {
  RegistryKey key = MustCreate(HKEY_CURRENT_USER, "Software\\Batch");
  ASSERT_EQ(key.SetString("b", "old"), RegResult::Ok);
  // "B" meets the existing "b" because names ignore case, so this batch replaces one value and
  // adds two, which makes the 3 counted below.
  const std::vector<RegValueData> values = {
      {"a", REG_SZ, Sz("one")}, {"B", REG_SZ, Sz("two")}, {"c", REG_DWORD, std::string("\x05\x00\x00\x00", 4)}};
  ASSERT_EQ(key.SetValues(values), RegResult::Ok);
  std::vector<RegValueData> stored;
  ASSERT_EQ(key.EnumValues(stored), RegResult::Ok);
  ASSERT_EQ(stored.size(), 3u);
  // "b" keeps its place and first spelling; the others follow in order.
  EXPECT_EQ(stored[0].name, "b");
  EXPECT_EQ(stored[0].data, Sz("two"));
  EXPECT_EQ(stored[1].name, "a");
  EXPECT_EQ(stored[2].type, REG_DWORD);
  // An empty batch on an existing key is a success and changes nothing.
  EXPECT_EQ(key.SetValues({}), RegResult::Ok);

  RegistryKey parent = MustCreate(HKEY_CURRENT_USER, "Software");
  ASSERT_EQ(parent.DeleteTree("Batch"), RegResult::Ok);
  // The handle still carries the path Software\Batch, but a write through it must not create the
  // key again, not even for part of the batch.
  EXPECT_EQ(key.SetValues(values), RegResult::NotFound);
  RegistryKey gone;
  EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\Batch", gone), RegResult::NotFound);
}

TEST_F(RegistryTest, EveryTypeRoundTrips) {
  struct Case {
    const char* name;
    std::uint32_t type;
    std::string data;
  };
  // The type has to be stored apart from the data: "Switch" holds four bytes like a DWORD and must
  // still come back as REG_BINARY. "Blob" has NULs inside, "Nothing" has no bytes at all, and the
  // empty name is the key's default value.
  const Case cases[] = {
      {"Text", REG_SZ, Sz("Stra\xDF" "e \x80 5")},
      {"Empty", REG_SZ, Sz("")},
      {"Number", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
      {"Switch", REG_BINARY, std::string("\x01\x00\x00\x00", 4)},
      {"Blob", REG_BINARY, std::string("\x00\xFF\x00\x7F\x80", 5)},
      {"Nothing", REG_BINARY, std::string()},
      {"", REG_SZ, Sz("the default value")},
      {"\xC4nderung", REG_SZ, Sz("1252 name")},
  };
  RegistryKey key = MustCreate(HKEY_CURRENT_USER, "Software\\Test");
  for (const Case& c : cases) ASSERT_EQ(key.SetValue(c.name, c.type, c.data), RegResult::Ok) << c.name;
  // Reading goes through a second handle, so the result cannot rest on anything kept in the first.
  RegistryKey again;
  ASSERT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\Test", again), RegResult::Ok);
  for (const Case& c : cases) {
    RegValueData v;
    ASSERT_EQ(again.QueryValue(c.name, v), RegResult::Ok) << c.name;
    EXPECT_EQ(v.name, c.name);
    EXPECT_EQ(v.type, c.type) << c.name;
    EXPECT_EQ(v.data, c.data) << c.name;
  }
  // A number is stored as four bytes with the lowest first, so 7 is read back as 07 00 00 00.
  ASSERT_EQ(key.SetDWord("Number", 7), RegResult::Ok);
  RegValueData v;
  ASSERT_EQ(again.QueryValue("Number", v), RegResult::Ok);
  EXPECT_EQ(v.data, std::string("\x07\x00\x00\x00", 4));
  // Writing to an existing name replaces the type along with the data; a REG_DWORD turns into a
  // REG_SZ here.
  ASSERT_EQ(key.SetString("Number", "now text"), RegResult::Ok);
  ASSERT_EQ(again.QueryValue("Number", v), RegResult::Ok);
  EXPECT_EQ(v.type, REG_SZ);
  EXPECT_EQ(v.data, Sz("now text"));
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  RegistryKey key = MustCreate(HKEY_CURRENT_USER, "Software\\\xC4rger\\Mixed");
  // The literal is split after \xDF because a hex escape takes in all hex digits that follow, and
  // "e" is one.
  ASSERT_EQ(key.SetString("Gr\xF6\xDF" "e", "one"), RegResult::Ok);
  ASSERT_EQ(key.SetString("GR\xD6\xDF" "E", "two"), RegResult::Ok);

  RegistryKey other;
  // \xC4 and \xE4 are the capital and small form of one letter in Windows-1252. A comparison that
  // folds only ASCII would miss this key.
  ASSERT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "SOFTWARE\\\xE4RGER\\mixed", other), RegResult::Ok);
  std::vector<RegValueData> values;
  ASSERT_EQ(other.EnumValues(values), RegResult::Ok);
  ASSERT_EQ(values.size(), 1u);
  // The second write found the first value and changed only its data; the name keeps the spelling
  // of the first write.
  EXPECT_EQ(values[0].name, "Gr\xF6\xDF" "e");
  EXPECT_EQ(values[0].data, Sz("two"));

  RegistryKey parent;
  ASSERT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "software", parent), RegResult::Ok);
  std::vector<std::string> keys;
  ASSERT_EQ(parent.EnumKeys(keys), RegResult::Ok);
  EXPECT_EQ(keys, std::vector<std::string>{"\xC4rger"});
}

TEST_F(RegistryTest, PathsDropEmptyComponents) {
  // The leading, doubled and trailing backslashes each make an empty component. Once those are
  // dropped, three names remain, and Path() gives back this shortened form.
  RegistryKey key = MustCreate(HKEY_CURRENT_USER, "\\Software\\\\ZQV\\Settings\\");
  ASSERT_EQ(key.SetString("language", "DE"), RegResult::Ok);
  EXPECT_EQ(key.Path(), "Software\\ZQV\\Settings");
  RegistryKey same;
  ASSERT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\ZQV\\Settings", same), RegResult::Ok);
  RegValueData v;
  EXPECT_EQ(same.QueryValue("language", v), RegResult::Ok);
}

TEST_F(RegistryTest, OpenNeedsTheKeyAndCreateMakesTheWholeChain) {
  RegistryKey key;
  EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\A\\B\\C", key), RegResult::NotFound);
  EXPECT_FALSE(key.IsOpen());
  ASSERT_EQ(RegistryKey::Create(HKEY_LOCAL_MACHINE, "Software\\A\\B\\C", key), RegResult::Ok);
  // Create made each missing key on the way down, so every prefix of the path can be opened by
  // itself.
  for (const char* path : {"Software", "Software\\A", "Software\\A\\B", "Software\\A\\B\\C"}) {
    RegistryKey k;
    EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, path, k), RegResult::Ok) << path;
  }
  // The hives are separate.
  EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\A", key), RegResult::NotFound);
  RegValueData v;
  RegistryKey c;
  ASSERT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\A\\B\\C", c), RegResult::Ok);
  // A missing value in an existing key gives the same NotFound as a missing key.
  EXPECT_EQ(c.QueryValue("missing", v), RegResult::NotFound);
}

TEST_F(RegistryTest, ValuesEnumerateInWriteOrderAndKeysSorted) {
  RegistryKey key = MustCreate(HKEY_LOCAL_MACHINE, "Software\\Install");
  // The names are neither in alphabetical nor in numeric order, so an enumeration that sorts
  // values would be noticed.
  const char* names[] = {"zeta", "alpha", "File10", "File2", "mid"};
  for (const char* n : names) ASSERT_EQ(key.SetString(n, n), RegResult::Ok);
  ASSERT_EQ(key.SetString("ALPHA", "rewritten"), RegResult::Ok);  // keeps its place
  ASSERT_EQ(key.DeleteValue("File10"), RegResult::Ok);
  ASSERT_EQ(key.SetString("File10", "back"), RegResult::Ok);  // goes to the end
  std::vector<RegValueData> values;
  ASSERT_EQ(key.EnumValues(values), RegResult::Ok);
  std::vector<std::string> order;
  for (const RegValueData& v : values) order.push_back(v.name);
  // File10 left the third place when it was deleted and came back as the last; rewriting alpha
  // moved nothing.
  EXPECT_EQ(order, (std::vector<std::string>{"zeta", "alpha", "File2", "mid", "File10"}));
  EXPECT_EQ(values[1].data, Sz("rewritten"));

  // Created out of order and in mixed case: a plain byte comparison would put "Delta" before
  // "beta", while the expected order ignores case.
  for (const char* sub : {"beta", "Alpha", "gamma", "Delta"}) {
    RegistryKey k;
    ASSERT_EQ(key.CreateSubKey(sub, k), RegResult::Ok);
  }
  std::vector<std::string> keys;
  ASSERT_EQ(key.EnumKeys(keys), RegResult::Ok);
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma"}));
  std::string name;
  // The index counts from 0 in the same sorted order, so 2 is "Delta". With four keys, index 4 is
  // the first one past the end and ends an enumeration with NotFound.
  EXPECT_EQ(key.EnumKey(2, name), RegResult::Ok);
  EXPECT_EQ(name, "Delta");
  EXPECT_EQ(key.EnumKey(4, name), RegResult::NotFound);
  RegValueData v;
  EXPECT_EQ(key.EnumValue(0, v), RegResult::Ok);
  EXPECT_EQ(v.name, "zeta");
  // Five values are left after the deletion and the new write, so 5 is one past the last.
  EXPECT_EQ(key.EnumValue(5, v), RegResult::NotFound);
}

TEST_F(RegistryTest, DeleteValueKeyAndTree) {
  RegistryKey product = MustCreate(HKEY_LOCAL_MACHINE, "Software\\Maker\\Product");
  RegistryKey server = MustCreate(HKEY_LOCAL_MACHINE, "Software\\Maker\\Product\\Server\\Deep");
  ASSERT_EQ(server.SetString("x", "1"), RegResult::Ok);
  RegistryKey client = MustCreate(HKEY_LOCAL_MACHINE, "Software\\Maker\\Product\\Client");
  ASSERT_EQ(client.SetString("y", "2"), RegResult::Ok);

  EXPECT_EQ(client.DeleteValue("y"), RegResult::Ok);
  EXPECT_EQ(client.DeleteValue("y"), RegResult::NotFound);
  // DeleteKey takes only a key without subkeys, and Server still holds Deep. Values do not stand
  // in the way: Deep has the value "x" and can be deleted by the next call.
  EXPECT_EQ(product.DeleteKey("Server"), RegResult::HasSubKeys);
  EXPECT_EQ(product.DeleteKey("Server\\Deep"), RegResult::Ok);
  EXPECT_EQ(product.DeleteKey("Server\\Deep"), RegResult::NotFound);

  // Deep was deleted above, so this creates it anew on the way to Deeper and gives DeleteTree more
  // than one level to clear.
  server = MustCreate(HKEY_LOCAL_MACHINE, "Software\\Maker\\Product\\Server\\Deep\\Deeper");
  ASSERT_EQ(server.SetString("x", "1"), RegResult::Ok);
  // The name is found without regard to case, and the neighbour Client must survive.
  ASSERT_EQ(product.DeleteTree("SERVER"), RegResult::Ok);
  RegistryKey k;
  EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Maker\\Product\\Server", k), RegResult::NotFound);
  EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Maker\\Product\\Client", k), RegResult::Ok);
  // A handle to a deleted key neither reads nor brings the key back.
  RegValueData v;
  EXPECT_EQ(server.QueryValue("x", v), RegResult::NotFound);
  EXPECT_EQ(server.SetString("x", "2"), RegResult::NotFound);
  EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Maker\\Product\\Server", k), RegResult::NotFound);

  // An empty path clears the key but keeps it.
  ASSERT_EQ(product.SetString("v", "1"), RegResult::Ok);
  ASSERT_EQ(product.DeleteTree(""), RegResult::Ok);
  std::vector<std::string> keys;
  std::vector<RegValueData> values;
  ASSERT_EQ(product.EnumKeys(keys), RegResult::Ok);
  ASSERT_EQ(product.EnumValues(values), RegResult::Ok);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(values.empty());
}

TEST_F(RegistryTest, ClassesRootLivesInTheMachineHive) {
  RegistryKey cls = MustCreate(HKEY_CLASSES_ROOT, "Kelmorad.Connection\\CLSID");
  ASSERT_EQ(cls.SetString("", "{1234}"), RegResult::Ok);
  // HKEY_CLASSES_ROOT is a view into Software\Classes of the machine hive. Path() reports the path
  // below the root that was asked for, without that prefix.
  EXPECT_EQ(cls.Path(), "Kelmorad.Connection\\CLSID");
  RegistryKey machine;
  ASSERT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Classes\\kelmorad.connection\\clsid", machine),
            RegResult::Ok);
  RegValueData v;
  ASSERT_EQ(machine.QueryValue("", v), RegResult::Ok);
  EXPECT_EQ(v.data, Sz("{1234}"));
  EXPECT_TRUE(fs::exists(m_dir / "machine.registry"));
  // Nothing here touched the user hive, so its file must not have come into being.
  EXPECT_FALSE(fs::exists(m_dir / "user.registry"));
}

TEST_F(RegistryTest, ReadsAreNotCached) {
  RegistryKey reader = MustCreate(HKEY_CURRENT_USER, "Software\\Shared");
  RegistryKey writer = MustCreate(HKEY_CURRENT_USER, "Software\\Shared");
  RegValueData v;
  // The miss comes first, so that a remembered NotFound would show up just like a stale number.
  EXPECT_EQ(reader.QueryValue("n", v), RegResult::NotFound);
  ASSERT_EQ(writer.SetDWord("n", 1), RegResult::Ok);
  ASSERT_EQ(reader.QueryValue("n", v), RegResult::Ok);
  ASSERT_EQ(writer.SetDWord("n", 2), RegResult::Ok);
  ASSERT_EQ(reader.QueryValue("n", v), RegResult::Ok);
  // The lowest byte comes first, so data[0] holds the whole of a small number.
  EXPECT_EQ(v.data[0], 2);
}

TEST_F(RegistryTest, HiveFilesFollowTheEnvironment) {
  EXPECT_EQ(RegistryHiveFile(HKEY_CURRENT_USER), m_dir / "user.registry");
  EXPECT_EQ(RegistryHiveFile(HKEY_LOCAL_MACHINE), m_dir / "machine.registry");
  EXPECT_EQ(RegistryHiveFile(HKEY_CLASSES_ROOT), m_dir / "machine.registry");
  ::unsetenv("KELMORAD_REGISTRY_DIR");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
  // Without KELMORAD_REGISTRY_DIR the user hive lies in a folder of the product's own below
  // XDG_CONFIG_HOME, not directly in it.
  EXPECT_EQ(RegistryHiveFile(HKEY_CURRENT_USER), m_dir / "kelmorad" / "user.registry");
  if (old != nullptr) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

// The hive names are remembered between calls; every change of the
// variables they come from must still be followed at once, in either order.
TEST_F(RegistryTest, HiveFilesFollowEnvironmentChangesBetweenCalls) {
  // The flag keeps an unset variable apart from an empty one, so that it is unset again at the end
  // and not set to an empty text.
  struct Saved {
    const char* name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved;
  for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
  }
  struct Case {
    const char* registryDir;  // nullptr: unset
    const char* xdg;
    const char* home;
    fs::path user, machine;  // machine empty: not checked (depends on the file system)
  };
  // Each row changes one variable against the row before, so a remembered name that overlooks that
  // variable fails in that row. The rows also show the order of precedence: the registry folder,
  // then XDG_CONFIG_HOME, then HOME. Only names are compared; no hive is opened.
  const Case cases[] = {
      {"/r1", "/x", "/h", "/r1/user.registry", "/r1/machine.registry"},
      {"/r2", "/x", "/h", "/r2/user.registry", "/r2/machine.registry"},
      {nullptr, "/x", "/h", "/x/kelmorad/user.registry", {}},
      {nullptr, "/y", "/h", "/y/kelmorad/user.registry", {}},
      {nullptr, nullptr, "/h", "/h/.config/kelmorad/user.registry", {}},
      {nullptr, nullptr, "/g", "/g/.config/kelmorad/user.registry", {}},
      {"/r1", nullptr, "/g", "/r1/user.registry", "/r1/machine.registry"},
  };
  auto put = [](const char* name, const char* value) {
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user.string());
    put("KELMORAD_REGISTRY_DIR", c.registryDir);
    put("XDG_CONFIG_HOME", c.xdg);
    put("HOME", c.home);
    EXPECT_EQ(RegistryHiveFile(HKEY_CURRENT_USER), c.user);
    EXPECT_EQ(RegistryHiveFile(HKEY_CURRENT_USER), c.user);  // the remembered answer
    if (!c.machine.empty()) {
      EXPECT_EQ(RegistryHiveFile(HKEY_LOCAL_MACHINE), c.machine);
    }
  }
  // The saved variables go back before the last check, which then shows that the fixture's folder
  // is followed again after all these changes.
  for (const Saved& s : saved) put(s.name, s.had ? s.value.c_str() : nullptr);
  ::setenv("KELMORAD_REGISTRY_DIR", m_dir.c_str(), 1);
  EXPECT_EQ(RegistryHiveFile(HKEY_CURRENT_USER), m_dir / "user.registry");
}

TEST_F(RegistryTest, DamagedHiveIsReportedAndKept) {
  const std::string garbage(4096, 'x');
  {
    FILE* f = std::fopen((m_dir / "user.registry").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(garbage.data(), 1, garbage.size(), f);
    std::fclose(f);
  }
  RegistryKey key;
  // Create must not take the unreadable file for an empty hive and start afresh. Failed is kept
  // apart from NotFound, so a caller can tell a damaged hive from a missing key.
  EXPECT_EQ(RegistryKey::Create(HKEY_CURRENT_USER, "Software\\X", key), RegResult::Failed);
  EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\X", key), RegResult::Failed);
  EXPECT_FALSE(key.IsOpen());
  // The unchanged size shows that neither call emptied or replaced the file.
  EXPECT_EQ(fs::file_size(m_dir / "user.registry"), garbage.size());
  // The other hive is not affected.
  EXPECT_EQ(RegistryKey::Create(HKEY_LOCAL_MACHINE, "Software\\X", key), RegResult::Ok);
}

// Runs `check` in a child that cannot write the hive: as root the child
// drops to an unprivileged user (root writes any file); otherwise the file
// and its folder lose their write permission.
int RunWithoutWriteAccess(const fs::path& dir, const std::function<int()>& check) {
  // Both branches change the permissions of machine.registry, so the caller must have created that
  // hive beforehand.
  if (::geteuid() != 0) {
    fs::permissions(dir / "machine.registry", fs::perms::owner_read | fs::perms::group_read);
    // The folder loses its write permission too, so that no file can be created or renamed beside
    // the hive. Read and execute stay, because the child still has to reach it.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  } else {
    // Here the child will be neither owner nor group, so the rights of others decide: they may
    // enter the folder and read the hive but change neither.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir / "machine.registry",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  }
  // Giving up root cannot be taken back within a process, so it happens in a child and the test
  // keeps its rights for the clean-up.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group has to change first, as after setuid the process may no longer do so. 90 here and
    // 99 below stay clear of the small numbers the checks return. The child leaves through _exit,
    // which skips the exit handlers it inherited from the test program.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Every operation on a handle first finds its key: while the key is there it
// works, once the key is deleted under the handle it answers NotFound and
// brings nothing back.
TEST_F(RegistryTest, EveryOperationFindsItsKeyFirst) {
  // The same call is run twice on one handle, first with its key in place, then after the key was
  // deleted; whilePresent is the answer expected the first time.
  struct Case {
    const char* name;
    std::function<RegResult(RegistryKey&)> run;
    RegResult whilePresent;
  };
  const Case cases[] = {
      {"QueryValue", [](RegistryKey& k) { RegValueData v; return k.QueryValue("V", v); }, RegResult::Ok},
      {"QueryValue missing", [](RegistryKey& k) { RegValueData v; return k.QueryValue("w", v); }, RegResult::NotFound},
      {"SetString", [](RegistryKey& k) { return k.SetString("w", "new"); }, RegResult::Ok},
      {"SetValues", [](RegistryKey& k) { return k.SetValues({{"w", REG_SZ, Sz("a")}, {"v", REG_SZ, Sz("b")}}); },
       RegResult::Ok},
      {"DeleteValue", [](RegistryKey& k) { return k.DeleteValue("v"); }, RegResult::Ok},
      {"DeleteValue missing", [](RegistryKey& k) { return k.DeleteValue("w"); }, RegResult::NotFound},
      {"DeleteKey", [](RegistryKey& k) { return k.DeleteKey("Sub"); }, RegResult::Ok},
      {"DeleteKey with subkeys", [](RegistryKey& k) { return k.DeleteKey("Deep"); }, RegResult::HasSubKeys},
      {"DeleteTree", [](RegistryKey& k) { return k.DeleteTree(""); }, RegResult::Ok},
      {"EnumKeys", [](RegistryKey& k) { std::vector<std::string> n; return k.EnumKeys(n); }, RegResult::Ok},
      {"EnumValues", [](RegistryKey& k) { std::vector<RegValueData> v; return k.EnumValues(v); }, RegResult::Ok},
  };
  // This handle stands one level higher, so it can delete Key while the other handle still refers
  // to it.
  RegistryKey parent = MustCreate(HKEY_CURRENT_USER, "Software\\Table");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row ends by deleting Key, so each starts by building it again: "v" exists, "w" does
    // not, Sub is empty and Deep has a subkey. This lets the rows stand in any order.
    RegistryKey key = MustCreate(HKEY_CURRENT_USER, "Software\\Table\\Key");
    ASSERT_EQ(key.SetString("v", "old"), RegResult::Ok);
    MustCreate(HKEY_CURRENT_USER, "Software\\Table\\Key\\Sub");
    MustCreate(HKEY_CURRENT_USER, "Software\\Table\\Key\\Deep\\Deeper");
    EXPECT_EQ(c.run(key), c.whilePresent);

    ASSERT_EQ(parent.DeleteTree("Key"), RegResult::Ok);
    // NotFound now takes the place of any other answer, also of HasSubKeys and of the Ok that the
    // writing calls gave before.
    EXPECT_EQ(c.run(key), RegResult::NotFound);
    RegistryKey gone;
    // The writing rows matter most here: a SetString or SetValues that created its key on demand
    // would bring it back.
    EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\Table\\Key", gone), RegResult::NotFound);
  }
}

TEST_F(RegistryTest, HiveThatCannotBeWrittenIsStillRead) {
  {
    RegistryKey key = MustCreate(HKEY_LOCAL_MACHINE, "Software\\Maker\\Server");
    ASSERT_EQ(key.SetDWord("enableUserWords", 1), RegResult::Ok);
    ASSERT_EQ(key.SetString("RootDir", "/opt/kelmorad"), RegResult::Ok);
  }
  // Each check returns its own number, because a gtest failure recorded in the child would be lost
  // with it. The number arrives as the exit status and tells which step failed.
  const int code = RunWithoutWriteAccess(m_dir, [] {
    RegistryKey key;
    // The key exists: create-style opening works without writing.
    if (RegistryKey::Create(HKEY_LOCAL_MACHINE, "Software\\Maker\\Server", key) != RegResult::Ok) return 1;
    RegValueData v;
    if (key.QueryValue("RootDir", v) != RegResult::Ok || v.data != Sz("/opt/kelmorad")) return 2;
    if (key.QueryValue("enableUserWords", v) != RegResult::Ok || v.data[0] != 1) return 3;
    // The refusal comes at the write, not at the opening, and the next check makes sure the stored
    // text is still the old one.
    if (key.SetString("RootDir", "/tmp") != RegResult::NotWritable) return 4;
    if (key.QueryValue("RootDir", v) != RegResult::Ok || v.data != Sz("/opt/kelmorad")) return 5;
    RegistryKey missing;
    // Creating a key that is missing has to write and is refused, whereas Open for the same path
    // only reads and so reports NotFound.
    if (RegistryKey::Create(HKEY_LOCAL_MACHINE, "Software\\Maker\\New", missing) != RegResult::NotWritable)
      return 6;
    if (RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Maker\\New", missing) != RegResult::NotFound) return 7;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(RegistryTest, FourProcessesWritingAtOnceLoseNothing) {
  constexpr int kProcesses = 4;
  // Values run from 0 to 199 and so fit in one byte, which lets the comparison of data[0] at the
  // end check each number in full.
  constexpr int kValues = 200;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kValues; ++i) {
        RegistryKey key;
        // Every process also creates a key of its own and shares one.
        const std::string own = "Software\\Load\\P" + std::to_string(p) + "\\K" + std::to_string(i % 7);
        // The shared key is asked for in every round, so the processes also compete in creating it
        // at the start.
        if (RegistryKey::Create(HKEY_LOCAL_MACHINE, "Software\\Load\\Shared", key) != RegResult::Ok ||
            key.SetDWord("p" + std::to_string(p) + "v" + std::to_string(i), static_cast<std::uint32_t>(i)) !=
                RegResult::Ok) {
          ++failures;
        }
        // The key of its own runs through K0 to K6, so the first seven rounds create keys and the
        // later ones find them in place.
        RegistryKey mine;
        if (RegistryKey::Create(HKEY_LOCAL_MACHINE, own, mine) != RegResult::Ok ||
            mine.SetString("v" + std::to_string(i), "x") != RegResult::Ok) {
          ++failures;
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    // Only the parent gets here, as the child leaves through _exit above.
    ASSERT_GT(pid, 0);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegistryKey shared;
  ASSERT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Load\\Shared", shared), RegResult::Ok);
  std::vector<RegValueData> values;
  ASSERT_EQ(shared.EnumValues(values), RegResult::Ok);
  // If one process wrote back a state read before another's change, values would go missing; all 4
  // * 200 = 800 must be there.
  EXPECT_EQ(values.size(), static_cast<std::size_t>(kProcesses * kValues));
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kValues; ++i) {
      RegValueData v;
      ASSERT_EQ(shared.QueryValue("p" + std::to_string(p) + "v" + std::to_string(i), v), RegResult::Ok);
      EXPECT_EQ(static_cast<unsigned char>(v.data[0]), i);
    }
  }
}

TEST_F(RegistryTest, CommandLineToolSetsGetsListsAndDeletes) {
  const std::string tool = std::string(KELMORAD_BINARY_DIR) + "/tools/regedit/kelmorad-reg";
  if (!fs::exists(tool)) GTEST_SKIP() << "kelmorad-reg is not built";
  // The command line goes through a shell, so callers put paths in single quotes; without them the
  // shell would take the backslashes away.
  auto run = [&](const std::string& args, std::string* out = nullptr) {
    FILE* pipe = ::popen((tool + " " + args + " 2>/dev/null").c_str(), "r");
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    const int status = ::pclose(pipe);
    if (out != nullptr) *out = text;
    return WEXITSTATUS(status);
  };
  // The tool takes its arguments as UTF-8: the two bytes C3 9F are one letter, which the check
  // below finds in the hive as the single byte DF.
  EXPECT_EQ(run("set 'HKCU\\Software\\T' Name sz 'Stra\xC3\x9F" "e'"), 0);
  EXPECT_EQ(run("set 'HKCU\\Software\\T\\Sub' Count dword 0x10"), 0);
  EXPECT_EQ(run("set 'HKLM\\Software\\T' Flag binary 01000000"), 0);
  // Binary data is given as plain hex digits, as in the line above; the 0x form is refused with
  // exit code 2.
  EXPECT_EQ(run("set 'HKLM\\Software\\T' Flag binary 0x1"), 2);

  // Reading through the library checks what the tool really stored, apart from the way the tool
  // prints it.
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\T", key), RegResult::Ok);
  RegValueData v;
  ASSERT_EQ(key.QueryValue("name", v), RegResult::Ok);
  EXPECT_EQ(v.data, Sz("Stra\xDF" "e"));

  std::string out;
  EXPECT_EQ(run("get 'HKCU\\Software\\T\\Sub' count", &out), 0);
  // 0x10 was written above, so the number is printed in both forms, with eight hex digits and as
  // decimal 16.
  EXPECT_EQ(out, "0x00000010 (16)\n");
  EXPECT_EQ(run("list HKCU", &out), 0);
  // The list starts at the root and goes down into the subkeys, with the short HKCU written out in
  // full.
  EXPECT_NE(out.find("HKEY_CURRENT_USER\\Software\\T\\Sub\n    Count    REG_DWORD"), std::string::npos) << out;
  EXPECT_EQ(run("delete 'HKCU\\Software\\T' Name"), 0);
  EXPECT_EQ(run("delete 'HKCU\\Software\\T' Name"), 1);
  EXPECT_EQ(run("delete-tree 'HKCU\\Software\\T'"), 0);
  // Sub went with the tree of its parent, so the answer is 1, as for the value deleted twice
  // above.
  EXPECT_EQ(run("get 'HKCU\\Software\\T\\Sub' Count"), 1);
}

// Runs kelmorad-reg with `args` (no shell): its exit status and what it wrote
// on standard error.
struct ToolRun {
  // Stays -1 when the tool could not be started or did not end by a normal exit, so it cannot be
  // mistaken for an exit code.
  int status = -1;
  std::string errors;
};
ToolRun RunTool(const std::vector<std::string>& args) {
  const std::string tool = std::string(KELMORAD_BINARY_DIR) + "/tools/regedit/kelmorad-reg";
  // The array only points into tool and args, which must stay unchanged until the spawn. The casts
  // are needed because posix_spawn takes char* without const.
  std::vector<char*> argv{const_cast<char*>(tool.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int err[2];
  if (::pipe(err) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard error goes into the pipe, the read end is closed and standard output is
  // discarded, so only error messages are collected.
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(err[1]);
  ToolRun run;
  char buffer[512];
  // The loop ends when the tool does: the parent's write end is already closed, and while one
  // stayed open read would go on waiting. Reading comes before waitpid because a tool that fills
  // the pipe would block and never exit.
  for (ssize_t n; spawned == 0 && (n = ::read(err[0], buffer, sizeof buffer)) > 0;) run.errors.append(buffer, n);
  ::close(err[0]);
  int status = 0;
  if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

TEST_F(RegistryTest, CommandLineToolExitsWithItsCodesAndSaysWhy) {
  if (!fs::exists(std::string(KELMORAD_BINARY_DIR) + "/tools/regedit/kelmorad-reg")) {
    GTEST_SKIP() << "kelmorad-reg is not built";
  }
  // The key has to exist, so that the rows asking for "Other" fail on the value and not on the
  // key.
  ASSERT_EQ(RunTool({"set", "HKCU\\Software\\T", "N", "dword", "1"}).status, 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // Exit code 2 stands for a wrong command line, which includes an unknown root and a number with
  // a stray letter; 1 stands for something not found. The message names the key alone when the key
  // is missing, and the value after it when only the value is.
  const std::vector<Case> cases = {
      {{}, 2, "usage:"},
      {{"frobnicate", "HKCU\\Software"}, 2, "usage:"},
      {{"get", "HKXX\\Software", "N"}, 2, "usage:"},
      {{"set", "HKCU\\Software\\T", "N", "dword", "12x"}, 2, "usage:"},
      {{"get", "HKCU\\Software\\Missing", "N"}, 1, "HKEY_CURRENT_USER\\Software\\Missing: not found"},
      {{"get", "HKCU\\Software\\T", "Other"}, 1, "HKEY_CURRENT_USER\\Software\\T Other: not found"},
      {{"delete", "HKCU\\Software\\T", "Other"}, 1, "not found"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
  }

  // A hive that cannot be read: a damaged file, then a folder in its place.
  const fs::path hive = m_dir / "user.registry";
  fs::remove(hive);
  { std::ofstream(hive, std::ios::binary) << std::string(4096, 'x'); }
  // The first round meets the damaged file. Its end puts a folder in the file's place for the
  // second round, and the folder made after that one is removed below the loop.
  for (int round = 0; round < 2; ++round) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"get", "HKCU\\Software\\T", "N"}, {"set", "HKCU\\Software\\T", "N", "dword", "2"}}) {
      const ToolRun run = RunTool(args);
      // Reading and writing both give 4: set must not start a new hive in place of one it cannot
      // read.
      EXPECT_EQ(run.status, 4) << args[0] << ": " << run.errors;
      EXPECT_NE(run.errors.find("the hive " + hive.string() + " cannot be opened or read"), std::string::npos)
          << run.errors;
    }
    fs::remove_all(hive);
    // The subfolder makes the hive's place a folder that is not empty, which a plain remove could
    // not clear away.
    fs::create_directories(hive / "sub");
  }
  fs::remove_all(hive);

  // A hive that can be read but not written.
  ASSERT_EQ(RunTool({"set", "HKLM\\Software\\T", "N", "dword", "1"}).status, 0);
  const std::string machineHive = (m_dir / "machine.registry").string();
  // The tool is started from within the restricted child and takes over its rights. A refused
  // write must give 3, while get on the same hive still gives 0.
  const int code = RunWithoutWriteAccess(m_dir, [&] {
    const ToolRun run = RunTool({"set", "HKLM\\Software\\T", "N", "dword", "2"});
    if (run.status != 3) return 1;
    if (run.errors.find("the hive " + machineHive + " cannot be written") == std::string::npos) return 2;
    return RunTool({"get", "HKLM\\Software\\T", "N"}).status == 0 ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(RegistryTest, AHiveThatCannotBeReadIsReportedOnceUntilItIsReadAgain) {
  std::vector<fs::path> reports;
  // The handler holds a reference to the local vector, so it has to be taken off again before the
  // test ends.
  SetRegistryFailureHandler([&](const fs::path& hive) { reports.push_back(hive); });
  const fs::path hive = m_dir / "user.registry";
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before the next call opens it.
  auto damage = [&] { std::ofstream(hive, std::ios::binary | std::ios::trunc) << std::string(4096, 'x'); };
  RegistryKey key;
  damage();
  // Three rounds of Open and Create make six failures in a row on the same hive, but only the
  // first is reported.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\X", key), RegResult::Failed);
    EXPECT_EQ(RegistryKey::Create(HKEY_CURRENT_USER, "Software\\X", key), RegResult::Failed);
  }
  EXPECT_EQ(reports, std::vector<fs::path>{hive});
  // A missing key is no failure of the hive; a repaired hive ends the row.
  fs::remove(hive);
  // A hive file that is not there counts as an empty hive, so this call ends the row of failures
  // and the next damage is reported anew.
  EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\X", key), RegResult::NotFound);
  damage();
  EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\X", key), RegResult::Failed);
  EXPECT_EQ(reports, (std::vector<fs::path>{hive, hive}));
  SetRegistryFailureHandler(nullptr);
  // The caller gets the failure as its result even when no handler is set.
  EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, "Software\\X", key), RegResult::Failed);
  EXPECT_EQ(reports.size(), 2u);
}

}  // namespace
}  // namespace platform
