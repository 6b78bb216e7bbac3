/*
 * Checks CRegValue on a temporary registry from two sides: through its own reads, and through
 * RegistryKey, which shows the type and bytes that really lie under a key. An object combines a
 * root, a base path, a subkey and a value name, and many calls can name another subkey or value
 * for that one call. The default base path is shared by the whole process, so the fixture sets it
 * before and after each test. The time tests add a fixed time zone on top.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <atomic>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/RegValue.h"
#include "foundation/tests/TempRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/strings/StringTable.h"

namespace {

using platform::RegistryKey;
using platform::RegResult;
using platform::RegValueData;

class RegValueTest : public TempRegistryTest {
 protected:
  void SetUp() override {
    TempRegistryTest::SetUp();
    InitDefaultRegistryBase("Software\\ZQV\\");
  }
  void TearDown() override {
    // BaseIsTakenWhenMadeAndCanBeReplaced leaves another default base behind, so it is put back
    // here for whatever runs next in the process.
    InitDefaultRegistryBase("Software\\ZQV\\");
    TempRegistryTest::TearDown();
  }

  // The stored value, read past the value classes.
  static bool Raw(platform::RegRoot root, const char* key, const char* name, RegValueData& out) {
    RegistryKey k;
    return RegistryKey::Open(root, key, k) == RegResult::Ok && k.QueryValue(name, out) == RegResult::Ok;
  }
  // Stores the bytes exactly as given: a text gets no terminating NUL unless the caller appends
  // one. A failed ASSERT leaves only this helper, not the calling test.
  static void PutRaw(platform::RegRoot root, const char* key, const char* name, std::uint32_t type,
                     const std::string& bytes) {
    RegistryKey k;
    ASSERT_EQ(RegistryKey::Create(root, key, k), RegResult::Ok);
    ASSERT_EQ(k.SetValue(name, type, bytes), RegResult::Ok);
  }
  static bool KeyExists(platform::RegRoot root, const char* key) {
    RegistryKey k;
    return RegistryKey::Open(root, key, k) == RegResult::Ok;
  }
};

// The nullptr subkey means the object's own "Client", while the value name is replaced for the one
// call. An empty name is not a missing one: it addresses the key's default value.
TEST_F(RegValueTest, EveryTypeIsStoredAsItsTypeAndReadsBack) {
  CRegValue value(HKEY_CURRENT_USER, "Client", "x");
  ASSERT_TRUE(value.WriteString("Stra\xDF" "e", nullptr, "Text"));
  ASSERT_TRUE(value.WriteDWord(0x12345678, nullptr, "Number"));
  ASSERT_TRUE(value.WriteBinaryDWord(1, nullptr, "Switch"));
  ASSERT_TRUE(value.WriteString("default", nullptr, ""));

  struct Case {
    const char* name;
    std::uint32_t type;
    std::string bytes;
  };
  // Lengths are given because the bytes contain NULs. REG_SZ counts its terminator, so six
  // characters make 7 bytes; a number lies low byte first, so 0x12345678 begins with 0x78, under
  // REG_BINARY as well.
  const Case cases[] = {
      {"Text", platform::REG_SZ, std::string("Stra\xDF" "e\0", 7)},
      {"Number", platform::REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
      {"Switch", platform::REG_BINARY, std::string("\x01\x00\x00\x00", 4)},
      {"", platform::REG_SZ, std::string("default\0", 8)},
  };
  for (const Case& c : cases) {
    RegValueData raw;
    ASSERT_TRUE(Raw(HKEY_CURRENT_USER, "Software\\ZQV\\Client", c.name, raw)) << c.name;
    EXPECT_EQ(raw.type, c.type) << c.name;
    EXPECT_EQ(raw.data, c.bytes) << c.name;
  }
  EXPECT_EQ(value.ReadString("-", nullptr, "Text"), "Stra\xDF" "e");
  EXPECT_EQ(value.ReadDWord(0, nullptr, "Number"), 0x12345678u);
  EXPECT_EQ(value.ReadDWord(0, nullptr, "Switch"), 1u);
  EXPECT_EQ(value.ReadString(nullptr, nullptr, ""), "default");
}

TEST_F(RegValueTest, SetOperationsWriteAtTheStoredPlace) {
  CRegValue value(HKEY_LOCAL_MACHINE, "Server", "enableUserWords");
  std::uint32_t flag = 1;
  EXPECT_EQ(&value.SetFlag(flag), &flag);
  EXPECT_EQ(value.GetDWord(), 1u);
  EXPECT_EQ(value.GetLong(), 1);
  value.SetKey(HKEY_LOCAL_MACHINE, "Server", "Contact");
  EXPECT_EQ(value.SetString("info@example.org"), "info@example.org");
  EXPECT_EQ(value.GetString(), "info@example.org");
  EXPECT_EQ(value.StoreWindowText("Fenster"), "Fenster");
  EXPECT_EQ(value.GetString(), "Fenster");
  value.SetLocation("Client", "Zoom");
  EXPECT_EQ(value.SetDouble(1.5), 1.5);
  EXPECT_EQ(value.GetString(), "1.500000");
  EXPECT_EQ(value.GetDouble(), 1.5);
  // SetLocation changes the subkey and value name but keeps the root, so the write lands under the
  // machine root.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\ZQV\\Client"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\ZQV\\Client"));
}

TEST_F(RegValueTest, ReadsDoNotCareAboutTheStoredType) {
  struct Case {
    const char* name;
    std::uint32_t type;
    std::string bytes;
    std::uint32_t dword;   // ReadDWord with default 99
    const char* text;      // ReadString with default "-"
  };
  // ReadDWord takes up to four bytes, low byte first, and fills missing ones with zero: 34 12
  // gives 0x1234, and the text "12" with its NUL gives 0x3231, not twelve. Five or more bytes give
  // the default; no bytes give 0, not the default. ReadString ends at a NUL or at the end of the
  // data.
  const Case cases[] = {
      {"dword", platform::REG_DWORD, std::string("\x41\x42\x43\x00", 4), 0x00434241, "ABC"},
      {"binary", platform::REG_BINARY, std::string("\x05\x00\x00\x00", 4), 5, "\x05"},
      {"short", platform::REG_BINARY, std::string("\x34\x12", 2), 0x1234, "\x34\x12"},
      {"five", platform::REG_BINARY, std::string("\x01\x02\x03\x04\x05", 5), 99, "\x01\x02\x03\x04\x05"},
      {"text", platform::REG_SZ, std::string("12\0", 3), 0x3231, "12"},
      {"long text", platform::REG_SZ, std::string("12345\0", 6), 99, "12345"},
      {"no nul", platform::REG_SZ, std::string("abc"), 0x636261, "abc"},
      {"empty", platform::REG_BINARY, std::string(), 0, ""},
  };
  for (const Case& c : cases) PutRaw(HKEY_CURRENT_USER, "Software\\ZQV\\T", c.name, c.type, c.bytes);
  CRegValue value(HKEY_CURRENT_USER, "T", "");
  for (const Case& c : cases) {
    EXPECT_EQ(value.ReadDWord(99, nullptr, c.name), c.dword) << c.name;
    EXPECT_EQ(value.ReadString("-", nullptr, c.name), c.text) << c.name;
  }
  EXPECT_EQ(value.ReadDWord(99, nullptr, "missing"), 99u);
  EXPECT_EQ(value.ReadString("-", nullptr, "missing"), "-");
  EXPECT_EQ(value.ReadString(nullptr, nullptr, "missing"), "");
}

TEST_F(RegValueTest, TextsLongerThanTheReadLimitGiveTheDefault) {
  // The limit counts the terminating NUL. "fits" has kMaxReadBytes - 1 characters plus NUL,
  // exactly the limit; "over" has one byte more and yields the default, not a cut text.
  std::string big(CRegValue::kMaxReadBytes, 'x');
  PutRaw(HKEY_CURRENT_USER, "Software\\ZQV\\Big", "fits", platform::REG_SZ, big.substr(1) + '\0');
  PutRaw(HKEY_CURRENT_USER, "Software\\ZQV\\Big", "over", platform::REG_SZ, big + '\0');
  CRegValue value(HKEY_CURRENT_USER, "Big", "fits");
  EXPECT_EQ(value.GetString().size(), CRegValue::kMaxReadBytes - 1);
  EXPECT_EQ(value.ReadString("default", nullptr, "over"), "default");
}

TEST_F(RegValueTest, ReadingCreatesTheKeyButDeleteValueDoesNot) {
  CRegValue value(HKEY_CURRENT_USER, "Settings", "language");
  // The value is absent, so the default comes back, yet the read leaves the key behind.
  EXPECT_EQ(value.ReadString("EN"), "EN");
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\ZQV\\Settings"));

  EXPECT_FALSE(value.DeleteValue("Nowhere", "x"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\ZQV\\Nowhere"));
  ASSERT_TRUE(value.WriteString("DE"));
  EXPECT_TRUE(value.DeleteValue());
  EXPECT_FALSE(value.DeleteValue());
  EXPECT_EQ(value.ReadString("gone"), "gone");

  std::vector<std::string> names{"kept"};
  // A key without values counts as failure, and the list keeps what it held. The enumeration
  // creates the key just as a read does.
  EXPECT_FALSE(value.EnumValueNames(names, "Empty"));
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\ZQV\\Empty"));
}

TEST_F(RegValueTest, KeysAreBasePlusSubkeyWithEmptyPartsDropped) {
  struct Case {
    const char* base;  // nullptr: the default base
    const char* subKey;
    const char* fullKey;
  };
  // Base and subkey are joined with single backslashes: leading and trailing ones vanish and
  // doubled ones collapse. An empty subkey addresses the base key itself, and an empty base makes
  // the subkey start at the root.
  const Case cases[] = {
      {nullptr, "\\Settings\\", "Software\\ZQV\\Settings"},
      {nullptr, "Settings", "Software\\ZQV\\Settings"},
      {nullptr, "", "Software\\ZQV"},
      {"Software\\X", "Client", "Software\\X\\Client"},
      {"Software\\X\\", "\\\\Client\\\\Window", "Software\\X\\Client\\Window"},
      {"", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
  };
  for (const Case& c : cases) {
    CRegValue value = c.base == nullptr ? CRegValue(HKEY_CURRENT_USER, c.subKey, "v")
                                        : CRegValue::CRegValueWithBase(HKEY_CURRENT_USER, c.base, 0xF003F, c.subKey, "v");
    EXPECT_EQ(value.GetFullKey(), c.fullKey) << c.subKey;
    ASSERT_TRUE(value.SetString(c.subKey) == c.subKey);
    RegValueData raw;
    EXPECT_TRUE(Raw(HKEY_CURRENT_USER, c.fullKey, "v", raw)) << c.fullKey;
  }
  // GetBasePath ends in a backslash, added when the given base lacks it, but an empty base stays
  // empty.
  EXPECT_EQ(CRegValue::CRegValueWithBase(HKEY_CURRENT_USER, "Software\\X", 0x20019, "", "").GetBasePath(),
            "Software\\X\\");
  EXPECT_EQ(CRegValue::CRegValueWithBase(HKEY_CURRENT_USER, "", 0x20019, "", "").GetBasePath(), "");
}

TEST_F(RegValueTest, BaseIsTakenWhenMadeAndCanBeReplaced) {
  CRegValue before(HKEY_CURRENT_USER, "Settings", "v");
  InitDefaultRegistryBase("Software\\Dravelmonsen\\Kelmorad\\2012\\");
  CRegValue after(HKEY_CURRENT_USER, "Settings", "v");
  EXPECT_EQ(before.GetBasePath(), "Software\\ZQV\\");
  EXPECT_EQ(after.GetBasePath(), "Software\\Dravelmonsen\\Kelmorad\\2012\\");
  before.SetBasePath("Software\\Other");
  before.SetString("moved");
  RegValueData raw;
  EXPECT_TRUE(Raw(HKEY_CURRENT_USER, "Software\\Other\\Settings", "v", raw));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\ZQV\\Settings"));
}

TEST_F(RegValueTest, ToggleWritesZeroOnlyAfterOne) {
  struct Case {
    const char* stored;  // nullptr: no value
    std::uint32_t written;
  };
  // Only a stored 1 turns into 0. Anything else turns into 1, so 5 gives 1 although it is not
  // zero.
  const Case cases[] = {{"1", 0}, {"0", 1}, {nullptr, 1}, {"5", 1}};
  CRegValue value(HKEY_CURRENT_USER, "Switches", "s");
  for (const Case& c : cases) {
    value.DeleteValue();
    if (c.stored != nullptr) {
      ASSERT_TRUE(value.WriteDWord(static_cast<std::uint32_t>(std::atoi(c.stored))));
    }
    EXPECT_EQ(value.Toggle(), c.written) << (c.stored ? c.stored : "none");
    RegValueData raw;
    ASSERT_TRUE(Raw(HKEY_CURRENT_USER, "Software\\ZQV\\Switches", "s", raw));
    EXPECT_EQ(raw.type, platform::REG_BINARY);
    EXPECT_EQ(value.GetDWord(), c.written);
  }
}

TEST_F(RegValueTest, ColoursParseThreeNumbers) {
  struct Case {
    const char* text;
    ColourValue colour;
  };
  // A colour is red + green * 256 + blue * 65536, and 7 is the default that marks rejected text.
  // Three comma-separated numbers are needed; blanks before them and a fourth number are ignored.
  // A part keeps its low byte, so 256 becomes 0.
  const Case cases[] = {
      {"200,100,50", 200 + 100 * 256 + 50 * 65536},
      {"200,100", 7},
      {"", 7},
      {" 1, 2, 3", 1 + 2 * 256 + 3 * 65536},
      {"256,0,0", 0},       // low bytes only
      {"1;2;3", 7},
      {"1,2,3,4", 1 + 2 * 256 + 3 * 65536},
  };
  CRegValue value(HKEY_CURRENT_USER, "Colours", "c");
  for (const Case& c : cases) {
    ASSERT_TRUE(value.WriteString(c.text));
    EXPECT_EQ(value.ReadColor(7), c.colour) << c.text;
  }
  ASSERT_TRUE(value.WriteColor(200 + 100 * 256 + 50 * 65536));
  EXPECT_EQ(value.GetString(), "200,100,50");
}

// Runs the time tests in a fixed zone, one hour ahead of UTC and two in summer, so the expected
// hours do not depend on the machine. TZ belongs to the process, so its earlier state is restored.
class RegValueTimeTest : public RegValueTest {
 protected:
  void SetUp() override {
    RegValueTest::SetUp();
    const char* tz = std::getenv("TZ");
    // Copied at once, because setenv may invalidate the pointer from getenv. The optional keeps an
    // unset TZ apart from an empty one.
    m_tz = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // no time-zone files needed
    ::tzset();
  }
  void TearDown() override {
    if (m_tz) {
      ::setenv("TZ", m_tz->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
    RegValueTest::TearDown();
  }
  static std::tm Local(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
  }
  std::optional<std::string> m_tz;
};

TEST_F(RegValueTimeTest, TimeTextsReadAsLocalTimes) {
  const std::time_t now = std::time(nullptr);
  const std::tm today = Local(now);
  struct Case {
    const char* text;
    int day, month, year, hour, minute, second;  // day 0: today
  };
  // The two-digit years 99 and 05 mean 1999 and 2005. Years are held to 1971 through 2037, and
  // text without a usable date or time gives 1.1.1971 at midnight. A time alone is placed on the
  // current day; a date alone means midnight.
  const Case cases[] = {
      {"24.12.99,18:30:00", 24, 12, 1999, 18, 30, 0},
      {"24.12.05", 24, 12, 2005, 0, 0, 0},
      {"1.7.2010,12:00:30", 1, 7, 2010, 12, 0, 30},  // summer time
      {"1.1.2050", 1, 1, 2037, 0, 0, 0},
      {"1.1.1900", 1, 1, 1971, 0, 0, 0},
      {"garbage", 1, 1, 1971, 0, 0, 0},
      {"", 1, 1, 1971, 0, 0, 0},
      {"18:30", 0, 0, 0, 18, 30, 0},
      {"7:05:09", 0, 0, 0, 7, 5, 9},
  };
  CRegValue value(HKEY_CURRENT_USER, "Times", "t");
  for (const Case& c : cases) {
    ASSERT_TRUE(value.WriteString(c.text));
    const std::tm tm = Local(value.GetTime());
    const bool isToday = c.day == 0;
    EXPECT_EQ(tm.tm_mday, isToday ? today.tm_mday : c.day) << c.text;
    EXPECT_EQ(tm.tm_mon + 1, isToday ? today.tm_mon + 1 : c.month) << c.text;
    EXPECT_EQ(tm.tm_year + 1900, isToday ? today.tm_year + 1900 : c.year) << c.text;
    EXPECT_EQ(tm.tm_hour, c.hour) << c.text;
    EXPECT_EQ(tm.tm_min, c.minute) << c.text;
    EXPECT_EQ(tm.tm_sec, c.second) << c.text;
  }
}

TEST_F(RegValueTimeTest, SetTimeWritesTheTextFormAndClampsTheYear) {
  CRegValue value(HKEY_CURRENT_USER, "Times", "t");
  std::tm tm{};
  tm.tm_mday = 24;
  tm.tm_mon = 11;
  tm.tm_year = 99;
  tm.tm_hour = 18;
  tm.tm_min = 30;
  tm.tm_sec = 5;
  // -1 lets mktime find out whether summer time applies.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  EXPECT_EQ(value.SetTime(t), t);
  // The written form has no leading zeros, so 5 seconds give ":5", which GetTime must still read
  // back.
  EXPECT_EQ(value.GetString(), "24.12.1999,18:30:5");
  EXPECT_EQ(value.GetTime(), t);
  value.SetTime(0);  // 1970
  // Time 0 is 1.1.1970, 1:00 in this zone. Only the year is raised to 1971; day and hour stay.
  EXPECT_EQ(value.GetString(), "1.1.1971,1:0:0");
}

TEST_F(RegValueTest, EnumerationsAppendInOrder) {
  CRegValue value(HKEY_LOCAL_MACHINE, "Setup\\InstalledFiles", "");
  // Written from File119 down to File0, so the expected order is that of writing; a sorted list
  // would start with File0.
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(value.WriteString("f", nullptr, "File" + std::to_string(119 - i)));
  std::vector<std::string> names;
  ASSERT_TRUE(value.EnumValueNames(names));
  ASSERT_EQ(names.size(), 120u);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(names[i], "File" + std::to_string(119 - i));

  for (const char* sub : {"Web", "client", "Server"}) ASSERT_TRUE(value.WriteDWord(1, std::string("Setup\\") + sub, "x"));
  std::vector<std::string> keys{"first"};
  ASSERT_TRUE(value.EnumSubKeys(keys, "Setup"));
  // Subkeys come sorted without regard to case, unlike values, and are appended after what the
  // list already held.
  EXPECT_EQ(keys, (std::vector<std::string>{"first", "client", "InstalledFiles", "Server", "Web"}));
}

TEST_F(RegValueTest, NamesFromTheStringTable) {
  static const platform::StringTableEntry kTable[] = {{10500, "Client\\Window"}, {10501, "Colour"}};
  platform::ClearStringTable();
  platform::RegisterStringTable(kTable);
  CRegValue value(HKEY_CURRENT_USER, "", "");
  // The first id gives the subkey, the second the value name. 0x0000FF has only its low byte set,
  // which is red.
  ASSERT_TRUE(value.WriteColorById(0x0000FF, 10500, 10501));
  EXPECT_EQ(value.ReadStringById("-", 10500, 10501), "255,0,0");
  ASSERT_TRUE(value.WriteStringById("t", 10500, 10501));
  value.SetLocationByIds(10500, 10501);
  EXPECT_EQ(value.GetString(), "t");
  value.SetLocationById(10500, "Other");
  EXPECT_EQ(value.GetValueName(), "Other");
  EXPECT_EQ(value.GetSubKey(), "Client\\Window");
  std::vector<std::string> list{"x"};
  // Unlike the enumerations, GetList empties the list even when it finds nothing.
  EXPECT_EQ(value.GetList(list), 0);
  EXPECT_TRUE(list.empty());
  platform::ClearStringTable();
}

// Reads on several threads at once each get their own value (no buffer is
// shared between calls), including texts stored without a NUL.
TEST_F(RegValueTest, ConcurrentReadsGetTheirOwnValues) {
  PutRaw(HKEY_CURRENT_USER, "Software\\ZQV\\Mix", "long", platform::REG_SZ, std::string(5000, 'L') + '\0');
  PutRaw(HKEY_CURRENT_USER, "Software\\ZQV\\Mix", "short", platform::REG_SZ, "s");
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      // Every thread has its own object, so only state shared between objects could mix the long
      // text with the short one.
      CRegValue value(HKEY_CURRENT_USER, "Mix", t % 2 == 0 ? "long" : "short");
      const std::string expected = t % 2 == 0 ? std::string(5000, 'L') : "s";
      for (int i = 0; i < 50; ++i) {
        if (value.GetString() != expected) ++wrong;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A machine hive the user may only read: values still read, writes fail.
TEST_F(RegValueTest, HiveThatCannotBeWrittenStillReads) {
  CRegValue value(HKEY_LOCAL_MACHINE, "Server", "RootDir");
  ASSERT_TRUE(value.WriteString("/opt/kelmorad"));
  ASSERT_TRUE(value.WriteBinaryDWord(1, nullptr, "enableUserWords"));
  // Root ignores permission bits, so as root the files keep their usual modes and the child gives
  // up root instead. Otherwise the write bits are removed from the folder and the hive.
  const bool root = ::geteuid() == 0;
  ::chmod(m_dir.c_str(), root ? 0755 : 0555);
  ::chmod((m_dir / "machine.registry").c_str(), root ? 0644 : 0444);
  // The child leaves by _exit, so the fixture's TearDown runs only in the parent, and its exit
  // code tells which step failed. Dropping root happens there too, because it cannot be undone.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group must change first; after setuid the process no longer has the right to do it.
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    CRegValue reader(HKEY_LOCAL_MACHINE, "Server", "RootDir");
    if (reader.GetString() != "/opt/kelmorad") ::_exit(1);
    if (reader.ReadDWord(7, nullptr, "enableUserWords") != 1) ::_exit(2);
    if (reader.WriteString("/tmp")) ::_exit(3);
    // The second argument is the subkey: this key is missing and cannot be created here, and the
    // read must still give the default.
    if (reader.ReadString("default", "Missing") != "default") ::_exit(4);
    std::vector<std::string> names;
    if (!reader.EnumValueNames(names) || names.size() != 2) ::_exit(5);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
