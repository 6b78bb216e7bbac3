// The client setup's parts in process: the command line and the install
// root, the slots and their defaults, the checks of the connection
// templates, and the install steps with small programs of the test's own in
// place of the carried ones (here an accessor whose registration fails).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "foundation/deployslots/SlotPatcher.h"
#include "foundation/RegValue.h"
#include "platform/fs/Locations.h"
#include "platform/resources/Resources.h"
#include "platform/zip/ZipWriter.h"
#include "setup/client/deploy/ClientDeployCommandLineInfo.h"
#include "setup/client/deploy/ClientDeployDlg.h"
#include "setup/client/deploy/tests/deploy_support.h"
#include "setup/common/tests/setup_support.h"

namespace {

namespace fs = std::filesystem;
using clientdeploy::SlotReading;
using ::testing::HasSubstr;

TEST(ClientDeployCommandLine, TargetDecidesTheRootAndIsNormalised) {
  struct Case {
    std::vector<const char*> args;
    std::string root;
  };
  // The value after -TARGET is taken even when it starts with a slash, while a later "/other"
  // counts as a switch. Quotes are dropped, backslashes become slashes, one closing slash is
  // ensured, and the last -TARGET wins: "\srv\Apps\Dict\" gives "/srv/Apps/Dict/".
  const Case cases[] = {
      {{}, "/default/"},
      {{"-TARGET", "\"/srv/Apps/Dict\""}, "/srv/Apps/Dict/"},
      {{"/target", "D:/Apps/Dict"}, "D:/Apps/Dict/"},
      {{"-Target", "\\srv\\Apps\\Dict\\"}, "/srv/Apps/Dict/"},
      {{"-TARGET", "/a", "-TARGET", "/b/"}, "/b/"},
      {{"-TARGET", "/srv/K", "/other"}, "/srv/K/"},  // "/other" is a switch
      {{"-TARGET", "\"\""}, "/default/"},  // nothing left: not the file system's root
      {{"-TARGET"}, "/default/"},
      {{"-OTHER", "/x", "/y"}, "/default/"},
  };
  for (const Case& c : cases) {
    // The program's name takes the first place, as in a real argument vector, so the arguments
    // under test start at index 1.
    std::vector<const char*> argv{"ClientDeploy"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CClientDeployCommandLineInfo commandLine("/default/");
    commandLine.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(commandLine.GetInstallRoot(), c.root) << ::testing::PrintToString(c.args);
  }
}

TEST(ClientDeployCommandLine, DefaultRootComesFromAWrittenInstallPathSlotOnly) {
  // Moves the platform root, so the fallback folder is known: "/tmp/r" gives
  // "/tmp/r/opt/Kelmorad2012/".
  setup_test::ScopedEnv root("KELMORAD_PLATFORM_ROOT", "/tmp/r");
  EXPECT_EQ(DefaultInstallRoot({true, "/data/Kelmorad"}), "/data/Kelmorad/");
  // A slot that was written but left empty falls back just like an unwritten one. In the next line
  // the flag decides, and the marker text must not be taken for a path.
  EXPECT_EQ(DefaultInstallRoot({true, ""}), "/tmp/r/opt/Kelmorad2012/");
  EXPECT_EQ(DefaultInstallRoot({false, "CDCDCDCDinstallpath"}), "/tmp/r/opt/Kelmorad2012/");
}

TEST(ClientDeploySlots, UnwrittenSlotsGiveTheDefaults) {
  struct Case {
    ClientDeploySlotReadings readings;
    std::string appname, language;
    int version;
  };
  const SlotReading unwritten{false, "CDCDCDCDx"};
  // Unwritten and empty differ for the name and the language: an unwritten slot gives the default,
  // a written empty one stays empty. The version is read up to the first character that is no
  // digit, so "5abc" gives 5 and "x1" gives 0.
  const Case cases[] = {
      {{unwritten, unwritten, unwritten, unwritten, unwritten}, "KELMORAD 2012", "DE", 0},
      {{{true, "2"}, {true, "0"}, {true, "KELMORAD 2012 Netzwerk"}, {true, "EN"}, {true, ""}},
       "KELMORAD 2012 Netzwerk", "EN", 2},
      {{{true, "5abc"}, {}, {true, ""}, {true, ""}, {}}, "", "", 5},
      {{{true, "x1"}, {}, {}, {}, {}}, "KELMORAD 2012", "DE", 0},
  };
  for (const Case& c : cases) {
    CClientDeployDlg setup(c.readings);
    EXPECT_EQ(setup.GetAppName(), c.appname);
    EXPECT_EQ(setup.GetLanguageCode(), c.language);
    EXPECT_EQ(setup.GetVersion(), c.version);
  }
}

// The connection template as ClientDeploy carries it, written by the
// slot writer with `server` and `port`.
std::string PatchedConnection(const std::string& server, int port, bool* accepted = nullptr) {
  std::string xml = "<xml>\r\n<connection>\r\n  <type port=" KELMORAD_SLOT_PORT " server=" KELMORAD_SLOT_SERVER
                    ">socket</type>\r\n</connection>\r\n</xml>\r\n";
  CSlotPatcher::SlotValues values;
  std::string reason;
  // Only the server and the port occur in this template; the remaining arguments just have to be
  // acceptable to the writer.
  const bool ok = CSlotPatcher::PrepareSlotValues(server, port, 2, 0, "A", "F", "D", "DE", "", values, reason);
  if (accepted != nullptr) *accepted = ok;
  // Values that the writer refuses leave the slots unwritten. A case that expects a complaint
  // about the address therefore also shows that the writer let that address through, since the
  // complaint would otherwise be about the placeholder.
  if (ok) CSlotPatcher::ReplaceSlots(xml, values);
  return xml;
}

std::string PatchedWorkstation(const std::string& fullappname) {
  std::string xml = "<xml>\r\n<server>\r\n<fullappname>" KELMORAD_SLOT_FULLAPPNAME
                    "</fullappname>\r\n<dicname>" KELMORAD_SLOT_DICNAME "</dicname>\r\n</server>\r\n</xml>\r\n";
  CSlotPatcher::SlotValues values;
  std::string reason;
  // The dictionary name holds an ampersand, so each accepted workstation case also shows that
  // escaped text in an element is allowed.
  if (CSlotPatcher::PrepareSlotValues("s", 1, 1, 0, "A", fullappname, "Dict & Co", "DE", "", values, reason)) {
    CSlotPatcher::ReplaceSlots(xml, values);
  }
  return xml;
}

TEST(ClientDeployTemplates, UnwrittenSlotsAndUnsafeAddressesAreRefused) {
  struct Case {
    std::string xml;
    int resource;
    std::string problem;  // "" accepted; else the start of the reason
  };
  std::string foreignQuote = PatchedConnection("host.example", 4711);
  // Replaces the six characters "host.e" in the finished template, which leaves ho"stxample: a raw
  // quote inside the attribute that the writer itself would have escaped.
  foreignQuote.replace(foreignQuote.find("host.example"), 6, "ho\"st");  // a writer that does not escape
  // A writer that lets a NUL through.
  std::string foreignNul = PatchedConnection("host.example", 4711);
  // Offset 4 is the dot behind "host". The string keeps its length, so a check that stopped at the
  // NUL would miss what follows it.
  foreignNul[foreignNul.find("host.example") + 4] = '\0';
  // The client's and the accessor's templates (132 and 135) go through the same address check. An
  // ampersand is refused there even as part of an entity, while the workstation's names (136) may
  // hold escaped characters.
  const Case cases[] = {
      {PatchedConnection("dict.example.org", 4711), 132, ""},
      {PatchedConnection("10.1.2.3", 1), 135, ""},
      {PatchedConnection("a&b", 4711), 135, "ung\xFCltige Serveradresse"},
      {PatchedConnection("evil\"><x", 4711), 132, "ung\xFCltige Serveradresse"},
      {foreignQuote, 132, "ung\xFCltige Serveradresse"},
      {foreignNul, 135, "ung\xFCltige Serveradresse"},
      {PatchedConnection("host\nother", 4711), 135, "ung\xFCltige Serveradresse"},
      {PatchedConnection("host\r", 4711), 132, "ung\xFCltige Serveradresse"},
      {PatchedConnection("host\tname", 4711), 132, "ung\xFCltige Serveradresse"},
      {"<xml><type port=" KELMORAD_SLOT_PORT " server=" KELMORAD_SLOT_SERVER ">socket</type></xml>", 132,
       "Platzhalter <type port= nicht gef\xFCllt"},
      {"<xml></xml>", 135, "kein Feld <type port="},
      {PatchedWorkstation("KELMORAD Workstation V. 2012"), 136, ""},
      {PatchedWorkstation("M\xFCller <b>"), 136, ""},  // escaped by the writer
      {"<fullappname>" KELMORAD_SLOT_FULLAPPNAME "</fullappname>", 136, "Platzhalter <fullappname> nicht"},
  };
  for (const Case& c : cases) {
    const std::string problem = CClientDeployDlg::TemplateProblem(c.xml, c.resource);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "") << c.xml;
    } else {
      // Compares only the start of the reason; what follows it is left open.
      EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem << "\n" << c.xml;
    }
  }
}

TEST(ClientDeployTemplates, TheApplicationNameMustBeAPlainFolderName) {
  // Three dots are an ordinary folder name, unlike one or two, and the empty name is accepted as
  // well.
  for (const std::string name : {"KELMORAD 2012 Netzwerk", "KELMORAD 2012", "M\xFCller's Dictionary", "...", ""}) {
    EXPECT_EQ(CClientDeployDlg::AppNameProblem(name), "") << name;
  }
  for (const std::string& name :
       std::vector<std::string>{"..", ".", "../../etc", "a/b", "..\\..\\x", "Name\nX", std::string("A\0B", 3)}) {
    EXPECT_NE(CClientDeployDlg::AppNameProblem(name), "") << name;
    // The reason ends up in the log, so a line break or NUL from the name must not be carried into
    // it. The explicit length 2 keeps the NUL in the searched set.
    EXPECT_EQ(CClientDeployDlg::AppNameProblem(name).find_first_of(std::string("\n\0", 2)), std::string::npos);
  }
}

// Resources of this test program: programs that are small scripts, the
// sort rules, a help archive and patched templates.
std::deque<std::string>& Storage() {
  // A deque does not move its elements when one is appended, so the addresses handed out by
  // Register stay valid. In a vector, growth would move the strings, and short ones hold their
  // bytes inside the object.
  static std::deque<std::string> storage;
  return storage;
}

void Register(const char* type, int id, std::string bytes) {
  // The bytes must be stored before their addresses are taken: the registration gets a begin and
  // an end pointer into this kept string.
  const std::string& kept = Storage().emplace_back(std::move(bytes));
  const auto* begin = reinterpret_cast<const unsigned char*>(kept.data());
  platform::RegisterResource(type, id, begin, begin + kept.size());
}

std::string Zip(const std::string& name, const std::string& data, std::uint32_t mode) {
  platform::ZipWriter writer;
  platform::ZipEntryOptions options;
  // The mode travels inside the archive. The scripts need 0755 to be started after extraction, the
  // data files get 0644.
  options.unixMode = mode;
  writer.AddEntry(name, data, options);
  std::string archive;
  writer.WriteToMemory(archive);
  return archive;
}

TEST(ClientDeploySteps, AnAccessorThatFailsToRegisterLeavesRootAndEditionUnwritten) {
  Register("BinariesZipped", 129, Zip("Kelmorad.exe", "#!/bin/sh\nexit 0\n", 0755));
  Register("BinariesZipped", 139, Zip("ClientRemoval.exe", "#!/bin/sh\nexit 0\n", 0755));
  // This accessor ends with 3 at once, so the registration fails on its exit code and not on the
  // time limit.
  Register("BinariesZipped", 130, Zip("KelmoradAccessor.exe", "#!/bin/sh\nexit 3\n", 0755));
  Register("BinariesZipped", 145, Zip("SortWord.Ini", "[sort]\n", 0644));
  // The help archive and the template 135 are those of the network edition, which the version slot
  // "2" below selects.
  Register("BinariesZipped", 141, Zip("Index.htm", "<html></html>", 0644));
  Register("Binaries", 132, PatchedConnection("127.0.0.1", 4711));
  Register("Binaries", 135, PatchedConnection("127.0.0.1", 4711));

  setup_test::TempFolder temp("clientdeploy-steps");
  setup_test::IsolatedMachine machine(temp.Path());
  // The program's main does this before anything else. A test that calls the setup in process has
  // to do it itself, before Install writes its first record.
  InitDefaultRegistryBase("Software\\Dravelmonsen\\Kelmorad\\2012\\");
  // Install expects a folder that ends in a slash, as it appends the relative names directly.
  const std::string root = (machine.Root() / "opt/K").string() + "/";
  CClientDeployDlg setup({{true, "2"}, {true, "0"}, {true, "App"}, {true, "DE"}, {true, ""}});
  EXPECT_FALSE(setup.Install(root));
  EXPECT_EQ(setup.GetFailedStep(), "Registrierung von KelmoradAccessor");
  const std::string log = setup_test::ReadFile(root + "clientdeploy.log");
  EXPECT_THAT(log, HasSubstr("Register COM " + root + "Server/KelmoradAccessor ...\r\n"));
  // The exit code of the script appears in the log, followed by the failed step as the closing
  // line.
  EXPECT_THAT(log, HasSubstr("KelmoradAccessor endete mit 3\r\n"));
  EXPECT_THAT(log, HasSubstr("Installation fehlgeschlagen: Registrierung von KelmoradAccessor\r\n"));
  // The old clients' uninstallers are missing here: logged, and the install went on.
  EXPECT_THAT(log, HasSubstr("Komprimierte Datei ClientRemoval2003.exe konnte nicht dekomprimiert werden!"));
  EXPECT_TRUE(fs::exists(root + "Server/KelmoradAccessor.xml"));
  // Root and edition come after the registration, so they are missing although the files are
  // already in place.
  EXPECT_EQ(deploy_test::RecordValues("Client").count("RootDir"), 0u);
  EXPECT_EQ(deploy_test::AppVersion(), -1);
  // The shortcuts are made before the accessor is registered and stay when that fails, unlike
  // after the failures that stop the install earlier.
  EXPECT_EQ(deploy_test::RecordValues("Client\\Shortcuts").size(), 4u);  // the uninstaller's with its polkit action
}

}  // namespace
