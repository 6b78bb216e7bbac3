/*
 * Drives the install helper through copying, archive extraction, registry records and shortcuts,
 * and compares the file on disk, its mode, the recorded path and the log lines. Archives and
 * resources are registered once during static initialisation and addressed by id. Failure tests
 * put an old file or an obstacle in place first and then check what is left of it. Log texts are
 * compared literally, so a changed wording in the helper shows up here.
 */
#include "foundation/install/InstallHelper.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/install/DesktopEntry.h"
#include "foundation/install/tests/install_support.h"
#include "foundation/RegValue.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "platform/resources/Resources.h"
#include "platform/text/Cp1252.h"

namespace {

namespace fs = std::filesystem;
using installtest::CapturingLog;
using installtest::RawEntry;
using installtest::RawZip;
using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;
using ::testing::ElementsAre;

// The tests pass the short form "Server\\InstalledFiles" to the helper and look the record up
// under this full key, so the product's prefix has to be put in front on the way.
const std::string kServerKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\InstalledFiles";
const std::string kShortcutKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\Shortcuts";

// Resource ids of this file's archives and blocks.
enum : int {
  // The ids count up from here. 4998 and 4999 are used below as ids without a resource, and 6001
  // onwards are handed out at run time, so new entries must stay clear of both ranges.
  kPlainResource = 5001,
  kProgramResource,
  kSingleZip,
  kSecretZip,
  kHelpZip,
  kSecondHelpZip,
  kFolderFirstZip,
  kBigZip,
};

std::string Big(std::size_t size) {
  std::string text(size, 'x');
  // A letter at every 97th place makes the text uneven, so a shifted or wrongly joined copy
  // compares unequal. Offset 0 gets 'a'; offset 97 leaves 19 when divided by 26 and gets 't'.
  for (std::size_t i = 0; i < size; i += 97) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

// Registered once for the whole program.
const bool kResources = [] {
  installtest::AddResource("Binaries", kPlainResource, "plain resource bytes");
  // The literal is split after \x7F because the E is a hex digit and would be taken into the
  // escape. The length 6 counts the four magic bytes and the two after them.
  installtest::AddResource("Binaries", kProgramResource, std::string("\x7F" "ELF\x02\x01", 6) + "program");
  installtest::AddResource("BinariesZipped", kSingleZip, RawZip({{"stored-name.bin", "zipped bytes", 0100755, ""}}));
  // The folder entry in the middle takes index 1, so the two files have the indexes 0 and 2. The
  // tests that look for records named by index depend on this order.
  installtest::AddResource("BinariesZipped", kSecretZip,
                           RawZip({{"secret.txt", "protected bytes", 0100644, "pass-word"},
                                   {"docs/", "", 0, ""},
                                   {"docs/also-secret.txt", "more protected bytes", 0100644, "pass-word"}}));
  // Here the folder comes first, so the files have the indexes 1 and 2. The last entry carries an
  // executable mode to show that modes are taken from the archive.
  installtest::AddResource("BinariesZipped", kHelpZip,
                           RawZip({{"Help/", "", 0, ""},
                                   {"Help/a.htm", "<html>a</html>", 0100644, ""},
                                   {"Help/Tool", "#!/bin/sh\necho tool\n", 0100755, ""}}));
  installtest::AddResource("BinariesZipped", kSecondHelpZip, RawZip({{"b.htm", "<html>b</html>", 0100644, ""}}));
  // Entry zero is a folder, which gives ExtractFile nothing to write.
  installtest::AddResource("BinariesZipped", kFolderFirstZip, RawZip({{"folder/", "", 0, ""}}));
  // 256 KiB, well above the 64 KiB limit of the write error test, so that the write breaks off
  // part-way.
  installtest::AddResource("BinariesZipped", kBigZip, RawZip({{"big.bin", Big(256 * 1024), 0100644, ""}}));
  return true;
}();

// Lowers the largest file this process may write while it lives, so a write
// fails part-way as on a full disk.
class FileSizeLimit {
 public:
  // Going over the limit raises SIGXFSZ, which would end the test program; with the signal
  // ignored, the write fails with an error instead. The limit holds for every file the process
  // writes, so an object of this class should live only around the call under test.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = m_old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without special rights.
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }

 private:
  rlimit m_old{};
};

// Gives every test a fresh helper whose log lines are collected in m_log and whose reported errors
// are collected in m_errors, together with an existing, empty install folder.
class InstallHelperTest : public installtest::PrivateMachineTest {
 protected:
  void SetUp() override {
    // The base class goes first, because m_root, from which the install folder is derived below,
    // belongs to it.
    PrivateMachineTest::SetUp();
    m_helper.SetLogSink(&m_log);
    m_helper.SetErrorReporter([this](const std::string& message) { m_errors.push_back(message); });
    m_install = m_root / "opt/Kelmorad2012";
    fs::create_directories(m_install);
  }

  // Folders are handed over in Windows-1252 with a closing slash. The expected log lines use the
  // same form, since the helper logs a folder the way it was given.
  std::string Folder(const fs::path& path) { return platform::NativeTo1252(path) + "/"; }
  // Files in `folder` whose names start with "." (temporary files left over).
  static std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    // Looks at the folder itself and not at its subfolders, which is enough for temporary files
    // written next to their target.
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().front() == '.') names.push_back(entry.path().filename().string());
    }
    return names;
  }

  CInstallHelper m_helper;
  CapturingLog m_log;
  std::vector<std::string> m_errors;
  fs::path m_install;
};

// --- copying

TEST_F(InstallHelperTest, CopyFileCopiesRecordsAndLogs) {
  Put(m_dir / "medium/dict/Kelmorad2012DE.IDS", "index bytes");
  fs::create_directories(m_install / "Server");
  // Source folder without trailing separator, target with one.
  ASSERT_TRUE(m_helper.CopyFile(platform::NativeTo1252(m_dir / "medium/dict"), Folder(m_install / "Server"),
                                "Kelmorad2012DE.IDS", HKEY_LOCAL_MACHINE, "Server\\InstalledFiles", "DE.IDS"));
  const fs::path target = m_install / "Server/Kelmorad2012DE.IDS";
  EXPECT_EQ(Contents(target), "index bytes");
  EXPECT_EQ(ModeOf(target), 0644u);
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "DE.IDS"), target.string());
  // ElementsAre pins the whole log. The Server folder was made beforehand, so there must be no
  // "Erzeuge Verzeichnis" line here, unlike in the tests where the helper has to create it. The
  // source appears without a closing slash, just as it was passed.
  EXPECT_THAT(m_log.m_lines,
              ElementsAre("Kopiere " + (m_dir / "medium/dict").string() + " auf " + Folder(m_install / "Server") + "...",
                          "Setze Dateiattribute auf normal..."));
}

TEST_F(InstallHelperTest, CopyFileGivesProgramsTheirLinuxNameAndMode) {
  // The medium holds the program under its Linux name; callers name it as always.
  Put(m_dir / "medium/AdminDesk", "not an ELF, but named as a program", 0600);
  ASSERT_TRUE(m_helper.CopyFile(Folder(m_dir / "medium"), Folder(m_install), "AdminDesk.exe", HKEY_LOCAL_MACHINE,
                                "Server\\InstalledFiles", "NWAdminDesk"));
  // The content is no ELF file and the source has mode 0600, so the 0755 can come from the program
  // name alone.
  EXPECT_EQ(ModeOf(m_install / "AdminDesk"), 0755u);
  EXPECT_FALSE(fs::exists(m_install / "AdminDesk.exe"));
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "NWAdminDesk"), (m_install / "AdminDesk").string());
}

TEST_F(InstallHelperTest, InterruptedCopyKeepsTheOldFileAndRecordsNothing) {
  Put(m_dir / "medium/big.dat", Big(1024 * 1024));
  Put(m_install / "big.dat", "the old file", 0444);
  bool copied = true;
  {
    // The block ends the limit before the checks run. The source has 1 MiB, so the copy fails
    // after at most a sixteenth of it. The result variable starts as true, so the false expected
    // below must come from the call.
    FileSizeLimit limit(64 * 1024);
    copied = m_helper.CopyFile(Folder(m_dir / "medium"), Folder(m_install), "big.dat", HKEY_LOCAL_MACHINE,
                               "Server\\InstalledFiles", "big");
  }
  EXPECT_FALSE(copied);
  // The old bytes can survive only if the new ones went to another file first and were to take the
  // target's place once complete. The next check shows that this other file was cleaned up as
  // well.
  EXPECT_EQ(Contents(m_install / "big.dat"), "the old file");
  EXPECT_THAT(Leftovers(m_install), ElementsAre());
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "big"), "<none>");
  ASSERT_FALSE(m_log.m_lines.empty());
  EXPECT_THAT(m_log.m_lines.back(), ::testing::StartsWith("Fehler beim Schreiben: "));
}

TEST_F(InstallHelperTest, MissingSourceFailsAndKeepsTheTarget) {
  Put(m_install / "kept.txt", "old");
  // The medium folder was never made, so the source cannot be opened. The old target must stay as
  // it is, and no record may claim that it was installed.
  EXPECT_FALSE(m_helper.CopyFile(Folder(m_dir / "medium"), Folder(m_install), "kept.txt", HKEY_LOCAL_MACHINE,
                                 "Server\\InstalledFiles", "kept"));
  EXPECT_EQ(Contents(m_install / "kept.txt"), "old");
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "kept"), "<none>");
}

TEST_F(InstallHelperTest, ReadOnlyTargetsAreReplacedByCopiesAndResources) {
  Put(m_dir / "medium/a.txt", "new a");
  Put(m_install / "a.txt", "old a", 0444);
  Put(m_install / "r.bin", "old r", 0444);
  EXPECT_TRUE(m_helper.CopyFile(Folder(m_dir / "medium"), Folder(m_install), "a.txt", HKEY_LOCAL_MACHINE,
                                "Server\\InstalledFiles", "a"));
  EXPECT_TRUE(m_helper.CopyResourceToFile(kPlainResource, "r.bin", Folder(m_install), HKEY_LOCAL_MACHINE,
                                          "Server\\InstalledFiles", "r"));
  EXPECT_EQ(Contents(m_install / "a.txt"), "new a");
  EXPECT_EQ(Contents(m_install / "r.bin"), "plain resource bytes");
  // The old files had mode 0444. A result of 0644 shows that the replacement gets the normal mode
  // and does not inherit the one of the file it replaces.
  EXPECT_EQ(ModeOf(m_install / "a.txt"), 0644u);
  EXPECT_EQ(ModeOf(m_install / "r.bin"), 0644u);
}

TEST_F(InstallHelperTest, CopyMemoryToFileWritesBlocksButNotOverReadOnlyFiles) {
  // The Server folder does not exist yet. The helper creates it itself, which explains the
  // "Erzeuge Verzeichnis" line expected in the log.
  ASSERT_TRUE(m_helper.CopyMemoryToFile("selection block", "Kelmorad2012DE.DIC", Folder(m_install / "Server"),
                                        HKEY_LOCAL_MACHINE, "Server\\InstalledFiles", "DE.DIC"));
  const fs::path dic = m_install / "Server/Kelmorad2012DE.DIC";
  EXPECT_EQ(Contents(dic), "selection block");
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "DE.DIC"), dic.string());
  EXPECT_THAT(m_log.m_lines, ElementsAre("Kopiere Speicherbereich auf " + Folder(m_install / "Server") +
                                             "Kelmorad2012DE.DIC...",
                                         "Erzeuge Verzeichnis " + Folder(m_install / "Server") + " ...",
                                         "Schreibe Datei..."));

  // A file made read-only on purpose is not overwritten by a block.
  Put(m_install / "locked.DIC", "locked", 0444);
  m_log.m_lines.clear();
  EXPECT_FALSE(m_helper.CopyMemoryToFile("other", "locked.DIC", Folder(m_install), HKEY_LOCAL_MACHINE,
                                         "Server\\InstalledFiles", "locked"));
  EXPECT_EQ(Contents(m_install / "locked.DIC"), "locked");
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "locked"), "<none>");
  // The list also covers the successful first call, so a size of one means that success reported
  // nothing and the refusal was reported exactly once.
  ASSERT_EQ(m_errors.size(), 1u);
  EXPECT_THAT(m_log.m_lines.back(), ::testing::MatchesRegex("Fehler beim Schreiben: .*Permission denied \\.\\.\\."));
}

TEST_F(InstallHelperTest, CopyResourceToFileLogsAndFailsForAMissingResource) {
  // No resource has the id 4999. The helper logs the copy before it looks the resource up, so the
  // announcement is followed by the message about 0 bytes, and neither a file nor a record
  // appears.
  EXPECT_FALSE(m_helper.CopyResourceToFile(4999, "none.bin", Folder(m_install), HKEY_LOCAL_MACHINE,
                                           "Server\\InstalledFiles", "none"));
  EXPECT_FALSE(fs::exists(m_install / "none.bin"));
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "none"), "<none>");
  EXPECT_THAT(m_log.m_lines, ElementsAre("Kopiere none.bin auf " + Folder(m_install) + "...",
                                         "Ressource mit 0 Bytes nicht geladen..."));

  m_log.m_lines.clear();
  ASSERT_TRUE(m_helper.CopyResourceToFile(kProgramResource, "SvcRestart.exe", Folder(m_install / "Server"),
                                          HKEY_LOCAL_MACHINE, "Server\\InstalledFiles", "SvcRestart"));
  EXPECT_EQ(ModeOf(m_install / "Server/SvcRestart"), 0755u);
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "SvcRestart"), (m_install / "Server/SvcRestart").string());
  // The log keeps the caller's name with ".exe", while the file and the record use the Linux name.
  // The 13 bytes are the 6 of the ELF start plus the 7 of "program".
  EXPECT_THAT(m_log.m_lines, ElementsAre("Kopiere SvcRestart.exe auf " + Folder(m_install / "Server") + "...",
                                         "Ressource mit 13 Bytes erfolgreich geladen...",
                                         "Erzeuge Verzeichnis " + Folder(m_install / "Server") + " ...",
                                         "Schreibe Datei..."));
}

TEST_F(InstallHelperTest, CopyFilesKeepsStructureAndCountsFromZeroInEveryCall) {
  Put(m_dir / "medium/DOCU/sub/a.txt", "a");
  Put(m_dir / "medium/DOCU/b.txt", "b");
  Put(m_dir / "medium/DOCU/c.txt", "c");
  // The target folder exists and is given without a trailing separator.
  fs::create_directories(m_install / "Help");
  ASSERT_TRUE(m_helper.CopyFiles(Folder(m_dir / "medium/DOCU"), platform::NativeTo1252(m_install / "Help"), "*.*",
                                 CInstallHelper::COPY_SUBFOLDERS, HKEY_LOCAL_MACHINE, "Server\\InstalledFiles"));
  EXPECT_THAT(FilesBelow(m_install / "Help"), ElementsAre("b.txt", "c.txt", "sub/a.txt"));
  EXPECT_THAT(ValueNames(HKEY_LOCAL_MACHINE, kServerKey), ElementsAre("FileCopied0", "FileCopied1", "FileCopied2"));
  // Numbers follow the order of copying, and subfolders are handled before the files beside them.
  // That is why sub/a.txt gets 0, ahead of b.txt with 1 and c.txt with 2.
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "FileCopied0"), (m_install / "Help/sub/a.txt").string());
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "FileCopied1"), (m_install / "Help/b.txt").string());
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "FileCopied2"), (m_install / "Help/c.txt").string());
  ASSERT_GE(m_log.m_lines.size(), 2u);
  EXPECT_EQ(m_log.m_lines[0], "Kopiere *.* von " + Folder(m_dir / "medium/DOCU") + " auf " +
                                  platform::NativeTo1252(m_install / "Help") + "...");
  EXPECT_EQ(m_log.m_lines[1], "Kopiere sub/a.txt auf " + (m_install / "Help/sub/").string() + "...");

  // A second copy into the same key numbers on, so no earlier record is lost.
  Put(m_dir / "medium/more/z.txt", "z");
  ASSERT_TRUE(m_helper.CopyFiles(Folder(m_dir / "medium/more"), Folder(m_install / "More"), "*.txt", 0,
                                 HKEY_LOCAL_MACHINE, "Server\\InstalledFiles"));
  // The second call finds the numbers 0 to 2 taken and records its file as FileCopied3, so the
  // uninstaller can still find what the first call copied.
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "FileCopied0"), (m_install / "Help/sub/a.txt").string());
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "FileCopied3"), (m_install / "More/z.txt").string());
}

TEST_F(InstallHelperTest, CopyFilesStopsAtTheFirstFailure) {
  Put(m_dir / "medium/a/x.txt", "x");
  Put(m_dir / "medium/b.txt", "b");
  // A plain file sits where the subfolder has to be created. Because subfolders come before files,
  // the copy fails there and b.txt is not reached, although nothing would prevent copying it.
  Put(m_install / "Web/a", "a file where the folder a should be");
  EXPECT_FALSE(m_helper.CopyFiles(Folder(m_dir / "medium"), Folder(m_install / "Web"), "*.*",
                                  CInstallHelper::COPY_SUBFOLDERS, HKEY_LOCAL_MACHINE, "Server\\InstalledFiles"));
  EXPECT_FALSE(fs::exists(m_install / "Web/b.txt"));
  EXPECT_THAT(ValueNames(HKEY_LOCAL_MACHINE, kServerKey), ElementsAre());
  // The folder failure must be the last line, so nothing was attempted after it.
  EXPECT_EQ(m_log.m_lines.back(), "CreateDirectorySafe(" + Folder(m_install / "Web") + "a/) failed");
}

// --- archives

TEST_F(InstallHelperTest, ExtractFileWritesEntryZeroUnderTheGivenName) {
  ASSERT_TRUE(m_helper.ExtractFile(kSingleZip, "DictHost.exe", Folder(m_install / "Server"), HKEY_LOCAL_MACHINE,
                                   "Server\\InstalledFiles", "NWServer"));
  const fs::path target = m_install / "Server/DictHost";
  // The archive holds this entry as "stored-name.bin". The stored name is ignored and the caller's
  // name decides, with ".exe" dropped as for copied programs.
  EXPECT_EQ(Contents(target), "zipped bytes");
  EXPECT_EQ(ModeOf(target), 0755u);  // from the entry
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "NWServer"), target.string());
  // The size is taken from the registered bytes, so the test does not depend on how long the built
  // archive is. \xD6 is the capital O umlaut in Windows-1252; its literal is split because the
  // following f would be read as a hex digit.
  EXPECT_THAT(m_log.m_lines,
              ElementsAre("Entpacke DictHost.exe auf " + Folder(m_install / "Server") + "...",
                          "Ressource mit " + std::to_string(platform::FindResource("BinariesZipped", kSingleZip)->size()) +
                              " Bytes erfolgreich geladen...",
                          "\xD6" "ffne Archiv...", "Extrahiere Datei...",
                          "Erzeuge Verzeichnis " + Folder(m_install / "Server") + " ...", "Schreibe Datei..."));
}

TEST_F(InstallHelperTest, ExtractFileReadsProtectedEntriesWithThePassword) {
  // Three calls follow on one helper: before a password is set, with a wrong one and with the
  // right one. The first two must leave neither file nor record, so the success at the end owes
  // nothing to them.
  EXPECT_FALSE(m_helper.ExtractFile(kSecretZip, "secret.txt", Folder(m_install), HKEY_LOCAL_MACHINE,
                                    "Server\\InstalledFiles", "secret"));
  EXPECT_EQ(m_log.m_lines.back(), "Das Extrahieren ist fehlgeschlagen!");
  m_helper.SetArchivePassword("wrong");
  EXPECT_FALSE(m_helper.ExtractFile(kSecretZip, "secret.txt", Folder(m_install), HKEY_LOCAL_MACHINE,
                                    "Server\\InstalledFiles", "secret"));
  EXPECT_FALSE(fs::exists(m_install / "secret.txt"));
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "secret"), "<none>");

  m_helper.SetArchivePassword("pass-word");
  ASSERT_TRUE(m_helper.ExtractFile(kSecretZip, "secret.txt", Folder(m_install), HKEY_LOCAL_MACHINE,
                                   "Server\\InstalledFiles", "secret"));
  EXPECT_EQ(Contents(m_install / "secret.txt"), "protected bytes");
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "secret"), (m_install / "secret.txt").string());
  // The log was not cleared between the calls, so this searches the lines of the failed attempts
  // as well as those of the successful one.
  for (const std::string& line : m_log.m_lines) EXPECT_EQ(line.find("pass-word"), std::string::npos) << line;
}

TEST_F(InstallHelperTest, ExtractFileFailsForMissingResourcesAndFolderEntries) {
  EXPECT_FALSE(m_helper.ExtractFile(4998, "x", Folder(m_install), HKEY_LOCAL_MACHINE, "Server\\InstalledFiles", "x"));
  EXPECT_FALSE(m_helper.ExtractFile(kFolderFirstZip, "x", Folder(m_install), HKEY_LOCAL_MACHINE,
                                    "Server\\InstalledFiles", "x"));
  EXPECT_FALSE(fs::exists(m_install / "x"));
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "x"), "<none>");
}

TEST_F(InstallHelperTest, ExtractFileWriteErrorKeepsTheOldFile) {
  Put(m_install / "big.bin", "old big");
  bool extracted = true;
  {
    // The entry unpacks to 256 KiB and the limit is 64 KiB, so reading the archive succeeds and
    // the failure comes from writing.
    FileSizeLimit limit(64 * 1024);
    extracted = m_helper.ExtractFile(kBigZip, "big.bin", Folder(m_install), HKEY_LOCAL_MACHINE,
                                     "Server\\InstalledFiles", "big");
  }
  EXPECT_FALSE(extracted);
  EXPECT_EQ(Contents(m_install / "big.bin"), "old big");
  EXPECT_THAT(Leftovers(m_install), ElementsAre());
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kServerKey, "big"), "<none>");
  ASSERT_GE(m_log.m_lines.size(), 2u);
  EXPECT_EQ(m_log.m_lines[m_log.m_lines.size() - 2], "Fehler!");
  // This is the system's text for the error that the size limit causes. The failure takes two log
  // lines but is reported to the user once.
  EXPECT_THAT(m_log.m_lines.back(), ::testing::HasSubstr("File too large"));
  EXPECT_EQ(m_errors.size(), 1u);
}

TEST_F(InstallHelperTest, ExtractArchiveRecordsFilesByEntryIndex) {
  const std::string help = Folder(m_install / "Help/Server");
  ASSERT_TRUE(m_helper.ExtractArchive(kHelpZip, help, HKEY_LOCAL_MACHINE, "\\Server\\HelpInstalledFiles\\"));
  const std::string key = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\HelpInstalledFiles";
  // Index 0 belongs to the folder "Help/". Folders use up an index but get no record, so the names
  // start at Zip1. The key was passed with outer backslashes and still leads to the plain key.
  EXPECT_THAT(ValueNames(HKEY_LOCAL_MACHINE, key), ElementsAre("Zip1", "Zip2"));
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, key, "Zip1"), (m_install / "Help/Server/Help/a.htm").string());
  EXPECT_EQ(Contents(m_install / "Help/Server/Help/a.htm"), "<html>a</html>");
  EXPECT_EQ(ModeOf(m_install / "Help/Server/Help/a.htm"), 0644u);
  EXPECT_EQ(ModeOf(m_install / "Help/Server/Help/Tool"), 0755u);
  EXPECT_THAT(m_log.m_lines, ::testing::Contains("Erzeuge Unterverzeichnis Help/ ..."));
  EXPECT_THAT(m_log.m_lines, ::testing::Contains("Extrahiere Datei Help/a.htm ..."));
  EXPECT_EQ(m_log.m_lines.front(), "Entpacke Archiv auf " + help + "...");

  // A second archive under the same key replaces the values of its numbers.
  ASSERT_TRUE(m_helper.ExtractArchive(kSecondHelpZip, help, HKEY_LOCAL_MACHINE, "Server\\HelpInstalledFiles"));
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, key, "Zip0"), (m_install / "Help/Server/b.htm").string());
  // The second archive has a single entry, b.htm at index 0, so it writes Zip0 alone. Zip1 of the
  // first archive stays because no entry with that index came along to replace it.
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, key, "Zip1"), (m_install / "Help/Server/Help/a.htm").string());
}

TEST_F(InstallHelperTest, ExtractArchiveReadsProtectedEntries) {
  m_helper.SetArchivePassword("pass-word");
  ASSERT_TRUE(m_helper.ExtractArchive(kSecretZip, Folder(m_install / "Data"), HKEY_LOCAL_MACHINE,
                                      "Server\\InstalledFiles"));
  EXPECT_EQ(Contents(m_install / "Data/docs/also-secret.txt"), "more protected bytes");
  // Entry 1 is the folder "docs/", which leaves a gap between the two recorded files.
  EXPECT_THAT(ValueNames(HKEY_LOCAL_MACHINE, kServerKey), ElementsAre("Zip0", "Zip2"));

  m_helper.SetArchivePassword("");
  // Removes the files of the first run, so that the check after the second call can see only what
  // that call wrote.
  fs::remove_all(m_install / "Data");
  EXPECT_FALSE(m_helper.ExtractArchive(kSecretZip, Folder(m_install / "Data"), platform::HKEY_CURRENT_USER,
                                       "Other"));
  EXPECT_THAT(FilesBelow(m_install / "Data"), ElementsAre());
}

TEST_F(InstallHelperTest, ExtractArchiveRefusesEntriesThatLeaveTheTarget) {
  // A link inside the target that points outside it, made before the extraction.
  fs::create_directories(m_dir / "outside");
  fs::create_directories(m_install / "Web");
  // An entry below "out/" has a harmless looking name, but writing it would follow the link and
  // end outside the target. The helper therefore has to look at what is on disk and not just at
  // the name.
  fs::create_symlink(m_dir / "outside", m_install / "Web/out");
  const struct {
    const char* name;
    // The Unix mode of the entry. 0100644 is a regular file and 0120777 a symbolic link, whose
    // content is the path it points to.
    std::uint32_t mode;
  } bad[] = {
      {"../evil.txt", 0100644},         {"sub/../../evil.txt", 0100644}, {"/tmp/evil-absolute.txt", 0100644},
      {"sub\\..\\..\\evil.txt", 0100644}, {"..\\evil.txt", 0100644},       {"C:\\evil.txt", 0100644},
      {"\\evil.txt", 0100644},          {"link", 0120777},               {"out/evil.txt", 0100644},
  };
  // Counted up before use, so the archives get the ids from 6001 on, a separate one for each case.
  int id = 6000;
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    // The good entry comes first and the bad one second, with indexes 0 and 1. As content the bad
    // one carries a path outside the target, which matters for the case that is a link.
    installtest::AddResource("BinariesZipped", ++id,
                             RawZip({{"good.txt", "good", 0100644, ""}, {b.name, m_dir.string() + "/outside", b.mode, ""}}));
    m_log.m_lines.clear();
    EXPECT_FALSE(m_helper.ExtractArchive(id, Folder(m_install / "Web"), HKEY_LOCAL_MACHINE, "Server\\Web"));
    // Entries are handled in order and there is no rollback: what was extracted before the refused
    // entry stays on disk and keeps its record, so that an uninstaller can remove it.
    EXPECT_EQ(Contents(m_install / "Web/good.txt"), "good");
    const std::string key = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\Web";
    EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, key, "Zip1"), "<none>");
    EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, key, "Zip0"), (m_install / "Web/good.txt").string());
    EXPECT_THAT(m_log.m_lines, ::testing::Contains("Das Extrahieren hat fehlgeschlagen!"));
    EXPECT_THAT(FilesBelow(m_dir / "outside"), ElementsAre());
    EXPECT_FALSE(fs::exists(m_dir / "evil.txt"));
    // Seen from the Web folder, "../evil.txt" and "sub/../../evil.txt" both lead here: the second
    // one enters sub, returns to Web and then leaves it.
    EXPECT_FALSE(fs::exists(m_install / "evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/evil-absolute.txt"));
    EXPECT_FALSE(fs::is_symlink(m_install / "Web/link"));
  }
}

// --- records

TEST_F(InstallHelperTest, NoRootWritesNoRecord) {
  Put(m_dir / "medium/a.txt", "a");
  Put(m_dir / "medium/docs/b.txt", "b");
  m_helper.SetArchivePassword("pass-word");
  // The calls below still pass a key and a value name, so it is the root alone that turns
  // recording off. The work itself must succeed as usual.
  const auto none = CInstallHelper::kNoRecord;
  EXPECT_TRUE(m_helper.CopyFile(Folder(m_dir / "medium"), Folder(m_install), "a.txt", none, "Server", "a"));
  EXPECT_TRUE(m_helper.CopyMemoryToFile("m", "m.bin", Folder(m_install), none, "Server", "m"));
  EXPECT_TRUE(m_helper.CopyResourceToFile(kPlainResource, "r.bin", Folder(m_install), none, "Server", "r"));
  EXPECT_TRUE(m_helper.CopyFiles(Folder(m_dir / "medium"), Folder(m_install / "All"), "*.*",
                                 CInstallHelper::COPY_SUBFOLDERS, none, "Server"));
  EXPECT_TRUE(m_helper.ExtractFile(kSingleZip, "z.bin", Folder(m_install), none, "Server", "z"));
  EXPECT_TRUE(m_helper.ExtractArchive(kHelpZip, Folder(m_install / "Help"), none, "Server"));
  EXPECT_EQ(m_helper.CreateRecordedAllUsersShortcut(Folder(m_install) + "a.txt", "A.lnk", "A", "", none, "Server",
                                                    "A", 0),
            platform::S_OK);
  EXPECT_EQ(m_helper.CreateRecordedUrlShortcut("http://example.org/", "Site.url", "", "", none, "Server", "S"),
            platform::S_OK);
  EXPECT_TRUE(fs::exists(m_root / "usr/local/share/applications/A.desktop"));
  // Nothing opened a hive at all.
  EXPECT_THAT(FilesBelow(m_dir / "registry"), ElementsAre());
}

TEST_F(InstallHelperTest, RecordKeysIgnoreDoubledAndOuterBackslashes) {
  ASSERT_TRUE(m_helper.CopyMemoryToFile("1", "one", Folder(m_install), HKEY_LOCAL_MACHINE, "\\Server\\Shortcuts",
                                        "one"));
  ASSERT_TRUE(m_helper.CopyMemoryToFile("2", "two", Folder(m_install), HKEY_LOCAL_MACHINE, "Server\\Shortcuts\\",
                                        "two"));
  ASSERT_TRUE(m_helper.CopyMemoryToFile("3", "three", Folder(m_install), HKEY_LOCAL_MACHINE,
                                        "Server\\\\Shortcuts", "three"));
  // The three spellings, with a leading, a trailing and a doubled backslash, must meet in one key.
  // Otherwise an uninstaller that reads this key would miss some of the records. The written files
  // serve only to produce a record each.
  EXPECT_THAT(ValueNames(HKEY_LOCAL_MACHINE, kShortcutKey), ElementsAre("one", "two", "three"));
}

// --- folders and names

TEST_F(InstallHelperTest, CreateDirectorySafeTakesExistingFoldersAsSuccess) {
  // The first call makes three levels at once, the second finds them all present, and the third
  // adds a closing slash to the name of an existing folder.
  EXPECT_TRUE(m_helper.CreateDirectorySafe(platform::NativeTo1252(m_install / "a/b/c")));
  EXPECT_TRUE(m_helper.CreateDirectorySafe(platform::NativeTo1252(m_install / "a/b/c")));
  EXPECT_TRUE(m_helper.CreateDirectorySafe(Folder(m_install / "a")));
  Put(m_install / "file", "x");
  // Something with that name exists, but it is a file. Success here would let a caller go on to
  // write into a folder that is not there.
  EXPECT_FALSE(m_helper.CreateDirectorySafe(platform::NativeTo1252(m_install / "file")));
  EXPECT_FALSE(m_helper.CreateDirectorySafe(platform::NativeTo1252(m_install / "file/below")));
  EXPECT_EQ(m_log.m_lines.front(), "Erzeuge Verzeichnis " + (m_install / "a/b/c").string() + " ...");
  EXPECT_TRUE(CInstallHelper::FileExists(platform::NativeTo1252(m_install / "file")));
  EXPECT_FALSE(CInstallHelper::FileExists(platform::NativeTo1252(m_install / "nothing")));
}

// Needs no fixture, since the function is static and works on the name alone. Backslashes become
// slashes and the ending is compared without regard to case. Only the last ending counts:
// "Name.lnk.txt" does not end in ".lnk", so ".desktop" is added and nothing removed.
TEST(InstallHelperNames, LinkFileNames) {
  const struct {
    const char* link;
    const char* file;
  } cases[] = {
      {"Deinstallieren.lnk", "Deinstallieren.desktop"},
      {"Online Update.url", "Online Update.desktop"},
      {"Server\\Hilfe zur Serverapplikation.LNK", "Server/Hilfe zur Serverapplikation.desktop"},
      {"KELMORAD 2012 Netzwerk\\www.example.com.url", "KELMORAD 2012 Netzwerk/www.example.com.desktop"},
      {"Plain", "Plain.desktop"},
      {"Already.desktop", "Already.desktop"},
      {"Name.lnk.txt", "Name.lnk.txt.desktop"},
  };
  for (const auto& c : cases) EXPECT_EQ(CInstallHelper::LinkFileName(c.link), c.file) << c.link;
}

TEST_F(InstallHelperTest, SpecialFoldersAreTheXdgFolders) {
  EXPECT_EQ(CInstallHelper::GetProgramsFolder(), (m_home / ".local/share/applications").string());
  EXPECT_EQ(CInstallHelper::GetSpecialFolder(CInstallHelper::CSIDL_STARTUP), (m_home / ".config/autostart").string());
  // The folders for all users lie below m_root, the personal ones below m_home, so neither kind
  // reaches the real system.
  EXPECT_EQ(CInstallHelper::GetSpecialFolder(CInstallHelper::CSIDL_COMMON_PROGRAMS),
            (m_root / "usr/local/share/applications").string());
  EXPECT_EQ(CInstallHelper::GetSpecialFolder(CInstallHelper::CSIDL_COMMON_STARTUP),
            (m_root / "etc/xdg/autostart").string());
  // The helper has no folder for this number and answers with an empty text.
  // NoFolderIsAFailureNotASuccess uses the same number to make a shortcut fail.
  EXPECT_EQ(CInstallHelper::GetSpecialFolder(26), "");
  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  // With both variables gone there is nothing to derive a personal folder from, so the answer is
  // empty and not a path relative to the current folder.
  EXPECT_EQ(CInstallHelper::GetProgramsFolder(), "");
}

}  // namespace

// --- shortcuts

namespace {

// desktop-file-validate's verdict on a file: "" when it accepts it.
std::string Validate(const fs::path& file) {
  // The single quotes keep a path with blanks in one piece for the shell. Complaints sent to the
  // error stream are joined into the output, so they show up in the failed test's message.
  const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // A nonzero exit without any text must not look like acceptance, which callers recognise by
    // the empty string.
    if (::pclose(pipe) != 0 && output.empty()) output = "failed";
  }
  return output;
}

std::vector<std::string> ExecOf(const fs::path& file) {
  std::string text;
  std::string exec;
  std::vector<std::string> argv;
  std::ifstream in(file);
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // EXPECT is used because an ASSERT can stand only in functions that return nothing. When a check
  // fails, the caller still gets a vector, possibly an empty one, and the test is marked as
  // failed.
  EXPECT_TRUE(GetDesktopEntryValue(text, "Exec", exec)) << text;
  EXPECT_TRUE(ParseExecLine(exec, argv)) << exec;
  return argv;
}

std::string ValueOf(const fs::path& file, const char* key) {
  std::ifstream in(file);
  // The extra brackets around the first iterator keep the line from being read as the declaration
  // of a function.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string value;
  // The marker tells a missing key from one with an empty value. Values come back unescaped, so a
  // caller can compare them with the text it passed in, line breaks included.
  return GetDesktopEntryValue(text, key, value) ? value : "<none>";
}

}  // namespace

TEST_F(InstallHelperTest, ShortcutsAreValidDesktopEntriesWhateverTheirTexts) {
  // Without the validator the main point of the test cannot be checked, so it is skipped and does
  // not fail.
  if (std::system("desktop-file-validate --help >/dev/null 2>&1") != 0) GTEST_SKIP() << "no desktop-file-validate";
  const struct {
    const char* program;      // below the install folder
    const char* arguments;    // nullptr: none
    const char* description;
    // The arguments as a launcher must see them after parsing. Quoted words stay together: "two
    // words" is one argument, and the percent and dollar signs come back unchanged.
    std::vector<std::string> args;
  } cases[] = {
      {"Server/AdminDesk.exe", "-RUN MINIMIZED", "KELMORAD 2012 Netzwerk Administration", {"-RUN", "MINIMIZED"}},
      {"With Space/100% \"sure\" $HOME `x`.exe", nullptr, "Line one\nLine two; Key=injected", {}},
      {"Back\\slash/Tool.exe", "\"two words\" 50% $PATH a\\b", "  leading blanks \\ and tab\t",
       {"two words", "50%", "$PATH", "a\\b"}},
      {"Umlaut \xC4rger/Gr\xFC\xDF" "e.exe", "-x", "Beschreibung mit \xDC" "berl\xE4nge", {"-x"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string target = Folder(m_install) + c.program;
    const std::string link = "Case " + std::to_string(++n) + ".lnk";
    // For a null pointer the call leaves the last parameter out, so the shorter form that callers
    // use is tested as well.
    const platform::HRESULT hr =
        c.arguments ? m_helper.CreateAllUsersShortcut(target, link, c.description, "", HKEY_LOCAL_MACHINE,
                                                      "Server\\Shortcuts", link, 0, c.arguments)
                    : m_helper.CreateAllUsersShortcut(target, link, c.description, "", HKEY_LOCAL_MACHINE,
                                                      "Server\\Shortcuts", link, 0);
    ASSERT_EQ(hr, platform::S_OK);
    const fs::path file = m_root / "usr/local/share/applications" / ("Case " + std::to_string(n) + ".desktop");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(Validate(file), "") << Contents(file);
    std::vector<std::string> expected{
        platform::Cp1252ToUtf8((m_install.string() + "/" + platform::ProgramFileName(c.program)))};
    // Backslashes in the target path separate folders, so "Back\\slash/Tool.exe" is expected as
    // Back/slash/Tool below the install folder. The arguments are added after this loop because a
    // backslash in them, as in a\b, has to stay.
    for (char& ch : expected[0]) {
      if (ch == '\\') ch = '/';
    }
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(ExecOf(file), expected) << Contents(file);
    EXPECT_EQ(ValueOf(file, "Comment"), platform::Cp1252ToUtf8(c.description));
    EXPECT_EQ(ValueOf(file, "Name"), "Case " + std::to_string(n));
    EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kShortcutKey, link), file.string());
  }
  // The description's newline did not add a key.
  EXPECT_EQ(ValueOf(m_root / "usr/local/share/applications/Case 2.desktop", "Key"), "<none>");
}

TEST_F(InstallHelperTest, DocumentsAndAddressesOpenWithTheDesktopsHandler) {
  if (std::system("desktop-file-validate --help >/dev/null 2>&1") != 0) GTEST_SKIP() << "no desktop-file-validate";
  Put(m_install / "Help/Server/Index.htm", "<html/>");
  // An .htm file cannot be started itself, so the entry must call xdg-open with its path. The
  // backslashes in the link name turn into folders below the applications folder.
  ASSERT_EQ(m_helper.CreateRecordedAllUsersShortcut(Folder(m_install) + "Help\\Server\\Index.htm",
                                                    "KELMORAD 2012 Netzwerk\\Server\\Hilfe zur Serverapplikation.lnk",
                                                    "Server\\Hilfe zur Serverapplikation", "", HKEY_LOCAL_MACHINE,
                                                    "Server\\Shortcuts", "ServerHelp", 0),
            platform::S_OK);
  const fs::path help =
      m_root / "usr/local/share/applications/KELMORAD 2012 Netzwerk/Server/Hilfe zur Serverapplikation.desktop";
  EXPECT_EQ(Validate(help), "");
  EXPECT_THAT(ExecOf(help), ElementsAre("xdg-open", (m_install / "Help/Server/Index.htm").string()));

  // The address has characters that are special in an Exec line. Its "%41" must come back as these
  // three characters, neither decoded nor taken for a field code.
  const std::string url = "http://update.example.com/check?VERSION=502&TYPE=NW&LANGUAGE=DE&x=%41";
  ASSERT_EQ(m_helper.CreateRecordedUrlShortcut(url, "KELMORAD 2012 Netzwerk\\Online Update.url", "", "",
                                               HKEY_LOCAL_MACHINE, "Server\\Shortcuts", "Update"),
            platform::S_OK);
  const fs::path update = m_root / "usr/local/share/applications/KELMORAD 2012 Netzwerk/Online Update.desktop";
  EXPECT_EQ(Validate(update), "");
  EXPECT_THAT(ExecOf(update), ElementsAre("xdg-open", url));
  // An empty description leaves the key out altogether. The log line still ends with the blank
  // that would precede it.
  EXPECT_EQ(ValueOf(update, "Comment"), "<none>");
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kShortcutKey, "Update"), update.string());
  EXPECT_THAT(m_log.m_lines, ::testing::Contains("Erzeuge Link auf " + url +
                                                 " unter KELMORAD 2012 Netzwerk\\Online Update.url mit Beschreibung "));
  EXPECT_EQ(m_log.m_lines.back(), "Erzeugen des Shortcuts ok");
}

TEST_F(InstallHelperTest, RecordedShortcutReplacesTheOldOneEvenUnderAnotherName) {
  const std::string target = Folder(m_install) + "Server\\AdminDesk.exe";
  ASSERT_EQ(m_helper.CreateRecordedAllUsersShortcut(target, "Group\\Old name.lnk", "d", "", HKEY_LOCAL_MACHINE,
                                                    "Server\\Shortcuts", "AdminDesk", 0),
            platform::S_OK);
  // The value name "AdminDesk" is the same as before while group and link name differ. The helper
  // can know the old file only from the record, so it must read that before overwriting it.
  ASSERT_EQ(m_helper.CreateRecordedAllUsersShortcut(target, "Other group\\New name.lnk", "d", "", HKEY_LOCAL_MACHINE,
                                                    "Server\\Shortcuts", "AdminDesk", 0),
            platform::S_OK);
  const fs::path apps = m_root / "usr/local/share/applications";
  EXPECT_THAT(FilesBelow(apps), ElementsAre("Other group/New name.desktop"));
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kShortcutKey, "AdminDesk"), (apps / "Other group/New name.desktop").string());

  // The per-user form and the client's quick-search entry in autostart.
  ASSERT_EQ(m_helper.CreateUserShortcut(target, "Mine.lnk", "d", "", HKEY_CURRENT_USER, "", "Mine", 0),
            platform::S_OK);
  EXPECT_TRUE(fs::exists(m_home / ".local/share/applications/Mine.desktop"));
  // Both a folder text and a folder number are passed here. The entry ends up in autostart, so the
  // text takes precedence over the number for the programs folder.
  ASSERT_EQ(m_helper.CreateRecordedShortcut(Folder(m_install) + "Client\\KelmoradQuickSearch.exe",
                                            "KELMORAD Quick Search.lnk", "KELMORAD Quick Search",
                                            CInstallHelper::GetSpecialFolder(CInstallHelper::CSIDL_STARTUP),
                                            HKEY_CURRENT_USER, "", "QuickSearch", 0, CInstallHelper::CSIDL_PROGRAMS),
            platform::S_OK);
  const fs::path autostart = m_home / ".config/autostart/KELMORAD Quick Search.desktop";
  EXPECT_THAT(ExecOf(autostart), ElementsAre((m_install / "Client/KelmoradQuickSearch").string()));
  // An empty subkey puts the value directly into the product's own key.
  EXPECT_EQ(Recorded(HKEY_CURRENT_USER, "Software\\Dravelmonsen\\Kelmorad\\2012", "QuickSearch"), autostart.string());
}

TEST_F(InstallHelperTest, RecordedPathsAreDeletedOnlyWhenTheyAreShortcutFiles) {
  const std::string target = Folder(m_install) + "Server\\AdminDesk.exe";
  const fs::path apps = m_root / "usr/local/share/applications";
  // A folder whose name ends like a shortcut file, with a file inside. Checking the name alone
  // would not be enough to protect it.
  fs::create_directories(m_dir / "victim.desktop");
  Put(m_dir / "victim.desktop/inside", "kept");
  Put(m_dir / "data.txt", "kept");
  Put(m_dir / "pointed-at.desktop", "kept");
  fs::create_symlink(m_dir / "pointed-at.desktop", m_dir / "link.desktop");
  const struct {
    fs::path recorded;
    bool removed;
  } cases[] = {
      {m_dir / "victim.desktop", false},  // a folder
      {m_dir / "data.txt", false},        // not a shortcut file
      {m_dir / "vanished.desktop", false},
      {m_dir / "link.desktop", true},     // the link goes, not what it points to
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recorded.string());
    // Plants a record as if an earlier setup had written it. The call that follows uses the same
    // value name and therefore tries to remove the planted path first.
    CRegValue(HKEY_LOCAL_MACHINE, "Server\\Shortcuts", "Uninstall").SetString(c.recorded.string());
    ASSERT_EQ(m_helper.CreateRecordedAllUsersShortcut(target, "Uninstall.lnk", "d", "", HKEY_LOCAL_MACHINE,
                                                      "Server\\Shortcuts", "Uninstall", 0),
              platform::S_OK);
    // symlink_status looks at the link itself, so link.desktop counts as gone even though the file
    // it pointed to remains. vanished.desktop never existed and has to be allowed for separately.
    EXPECT_EQ(fs::symlink_status(c.recorded).type() == fs::file_type::not_found,
              c.removed || c.recorded.filename() == "vanished.desktop");
    EXPECT_TRUE(fs::exists(apps / "Uninstall.desktop"));
    // The new path replaces the planted one even when the old file was left alone, so the next run
    // starts from a correct record.
    EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kShortcutKey, "Uninstall"), (apps / "Uninstall.desktop").string());
  }
  EXPECT_EQ(Contents(m_dir / "victim.desktop/inside"), "kept");
  EXPECT_EQ(Contents(m_dir / "data.txt"), "kept");
  EXPECT_EQ(Contents(m_dir / "pointed-at.desktop"), "kept");
}

TEST_F(InstallHelperTest, NoFolderIsAFailureNotASuccess) {
  // A negative result means failure. The number has no folder, and the log must stop at that
  // message without claiming that a shortcut was made.
  EXPECT_LT(m_helper.CreateShortcut("/bin/true", "x.lnk", "d", "", HKEY_LOCAL_MACHINE, "Server\\Shortcuts", "x", 0, 26),
            0);
  EXPECT_THAT(m_log.m_lines, ElementsAre("Erzeuge Link auf /bin/true unter x.lnk mit Beschreibung d",
                                         "SHGetSpecialFolderLocation fehlgeschlagen"));
  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_LT(m_helper.CreateUserShortcut("/bin/true", "x.lnk", "d", "", HKEY_LOCAL_MACHINE, "Server\\Shortcuts", "x", 0),
            0);
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kShortcutKey, "x"), "<none>");
  // The folder for all users is still available, so here it is the empty target that makes the
  // call fail.
  EXPECT_LT(m_helper.CreateAllUsersShortcut("", "y.lnk", "d", "", HKEY_LOCAL_MACHINE, "Server\\Shortcuts", "y", 0), 0);
  EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, kShortcutKey, "y"), "<none>");
}

TEST_F(InstallHelperTest, SetShortcutTargetChangesOnlyTheCommand) {
  const std::string target = Folder(m_install) + "Server\\AdminDesk.exe";
  ASSERT_EQ(m_helper.CreateAllUsersShortcut(target, "Admin.lnk", "desc", "", CInstallHelper::kNoRecord, "", "", 0,
                                            "-RUN MINIMIZED"),
            platform::S_OK);
  const fs::path file = m_root / "usr/local/share/applications/Admin.desktop";
  // Keys the helper does not write survive.
  Put(file, Contents(file) + "Icon=kelmorad\nActions=Extra;\n\n[Desktop Action Extra]\nName=Extra\nExec=/bin/false\n");
  m_log.m_lines.clear();
  const std::string moved = Folder(m_install) + "New Place\\AdminDesk.exe";
  ASSERT_TRUE(m_helper.SetShortcutTarget(platform::NativeTo1252(file), moved));
  // The call passed no arguments, so the old ones are kept and just the program path changes.
  EXPECT_THAT(ExecOf(file), ElementsAre((m_install / "New Place/AdminDesk").string(), "-RUN", "MINIMIZED"));
  EXPECT_EQ(ValueOf(file, "Icon"), "kelmorad");
  EXPECT_EQ(ValueOf(file, "Comment"), "desc");
  // The second group has an Exec line of its own, which must not be mistaken for the one of the
  // entry.
  EXPECT_THAT(Contents(file), ::testing::HasSubstr("[Desktop Action Extra]\nName=Extra\nExec=/bin/false\n"));
  EXPECT_THAT(m_log.m_lines, ElementsAre("Setze Target des Links " + platform::NativeTo1252(file) + " auf " + moved,
                                         "\xC4" "ndern des Shortcuts ok"));

  // Given arguments replace the old ones; the caller's ".lnk" name finds the file.
  ASSERT_TRUE(m_helper.SetShortcutTarget(Folder(file.parent_path()) + "Admin.lnk", moved, "-other"));
  // The folder was given with the name "Admin.lnk", so the helper turned it into Admin.desktop
  // before it opened the file.
  EXPECT_THAT(ExecOf(file), ElementsAre((m_install / "New Place/AdminDesk").string(), "-other"));
  // Just this one check needs the validator, so it is left out where the tool is missing and the
  // rest of the test still runs.
  if (std::system("desktop-file-validate --help >/dev/null 2>&1") == 0) {
    EXPECT_EQ(Validate(file), "");
  }

  EXPECT_FALSE(m_helper.SetShortcutTarget(Folder(m_install) + "missing.desktop", moved));
  // The file exists but has no entry group, so there is no command to change. This must fail like
  // a missing file does, and the log names the failure as its last line.
  Put(m_install / "not-a-link.desktop", "just text\n");
  EXPECT_FALSE(m_helper.SetShortcutTarget(Folder(m_install) + "not-a-link.desktop", moved));
  EXPECT_EQ(m_log.m_lines.back(), "Queryinterface(iPersistFile...) fehlgeschlagen");
}
