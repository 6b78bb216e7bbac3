// The real ClientDeploy, patched as the console and the server setup patch
// it, installing each edition into a private platform root: the files and
// their records, the shortcuts, the stored root and edition, and the
// registered accessor answering a lookup (against DictHost on loopback, or
// with the engine in the accessor for the workstation edition).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "foundation/deployslots/ClientDeploySlots.h"
#include "platform/automation/OleDispatchDriver.h"
#include "setup/client/deploy/ClientDeployDlg.h"
#include "setup/client/deploy/tests/deploy_support.h"
#include "setup/common/tests/setup_support.h"
#include "testing/ProcessSupport.h"
#include "testing/ServerSupport.h"

namespace {

namespace fs = std::filesystem;
using deploy_test::PatchValues;
using ::testing::HasSubstr;
using ::testing::Not;

// Looked up by the lookups after an install, so CreateDispatch succeeds on the fresh machine only
// when the accessor's registration took effect.
constexpr const char* kProgId = "KelmoradAccessor2012.COMConnection2012";

class ClientDeployTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  // A new machine (the cases of a table each get one).
  void Fresh() {
    // The machine is built on the temp folder's path, so it goes first and the folder after it.
    // Both are gone before the new pair is made, so nothing of the old case is shared with the
    // next one.
    m_machine.reset();
    m_temp.reset();
    m_temp = std::make_unique<setup_test::TempFolder>("clientdeploy");
    m_machine = std::make_unique<setup_test::IsolatedMachine>(m_temp->Path());
  }
  // The same place that the default install root gives below this platform root, so a run without
  // -TARGET and one with it can be checked with the same paths.
  fs::path Root() const { return m_machine->Root() / "opt/Kelmorad2012"; }
  fs::path Menu() const { return m_machine->Root() / "usr/local/share/applications"; }
  // The patched copy lies directly in the temp folder. The install looks for Kelmorad.key beside
  // the program, so a test decides about the key by writing it to this folder or leaving it out.
  fs::path Program() const { return m_temp->Path() / "ClientDeploy"; }

  // Declared before the machine, so that it is destroyed after it: the machine works inside this
  // folder.
  std::unique_ptr<setup_test::TempFolder> m_temp;
  std::unique_ptr<setup_test::IsolatedMachine> m_machine;
};

// Every file below `root` is recorded, and every record names a file.
void ExpectRecordsMatch(const fs::path& root) {
  // Collects the recorded paths for the second half of the check. A path that appears under
  // several names counts once here.
  std::set<std::string> recorded;
  for (const char* key : {"Client\\InstalledFiles", "Client\\HelpInstalledFiles", "Client\\Shortcuts"}) {
    for (const auto& [name, path] : deploy_test::RecordValues(key)) {
      EXPECT_TRUE(fs::exists(path)) << key << " " << name << " " << path;
      recorded.insert(path);
    }
  }
  // Only the install root is searched this way round. The shortcuts lie in the menu folder outside
  // it, so for them the check is just that their recorded files exist.
  for (const std::string& file : deploy_test::FilesBelow(root)) {
    EXPECT_TRUE(recorded.count(file)) << "not recorded: " << file;
  }
}

// Logs in through the registered accessor and looks up "Haus".
void ExpectLookupThroughTheAccessor(const std::string& login) {
  COleDispatchDriver object;
  // Declared after the object it refers to, so it is destroyed first, while the object still
  // exists.
  accessor_test::ServerReaper reaper(object);
  platform::HRESULT hr = 0;
  // A failed ASSERT leaves only this helper, not the test that called it. The callers therefore
  // make it their last step.
  ASSERT_TRUE(object.CreateDispatch(kProgId, &hr)) << platform::HResultText(hr);
  reaper.Watch(object.ServerProcessId());
  // The empty text only says that the login was started. Its end is awaited through LoginFinished,
  // and IsConnected then tells whether it succeeded; the search follows the same pattern with
  // SearchFinished.
  EXPECT_EQ(accessor_test::CallText(object, "Login", {login}), "");
  ASSERT_TRUE(accessor_test::WaitFlag(object, "LoginFinished"));
  ASSERT_EQ(accessor_test::CallInt(object, "IsConnected"), 1) << accessor_test::CallText(object, "GetLastError");
  EXPECT_EQ(accessor_test::CallText(object, "Search", {"DE", "Haus", "", "up", "", "", "10"}), "");
  ASSERT_TRUE(accessor_test::WaitFlag(object, "SearchFinished"));
  // Asks for the translation itself and not just for a hit, so the entry text must have been
  // decoded, which needs the dictionaries' key.
  EXPECT_THAT(accessor_test::CallText(object, "GetSearchResult", {"macro"}), HasSubstr("<part>house</part>"))
      << accessor_test::CallText(object, "GetSearchResult", {""});
}

// Runs the patched program as a process of its own for editions 1, 2 and 3, and checks the files,
// records, log and menu before the lookup.
TEST_F(ClientDeployTest, EachEditionInstallsRegistersTheAccessorAndAnswersALookup) {
  struct Case {
    int version;
    const char* appname;
    const char* language;
    bool defaultRoot;  // no -TARGET: the program folder of the platform root
    std::vector<std::string> shortcuts;  // below the all-users menu folder
    std::vector<std::string> noShortcuts;
  };
  // Edition 1 has its help directly beside the program's entry and no Client folder. Editions 2
  // and 3 put the uninstaller and the help into Client. The language picks the names: DE gives
  // Hilfe and Deinstallieren, EN gives Help and Uninstall.
  const Case cases[] = {
      {1, "KELMORAD 2012 Einzelplatz", "DE", true,
       {"KELMORAD 2012 Einzelplatz/KELMORAD 2012 Einzelplatz.desktop", "KELMORAD 2012 Einzelplatz/Hilfe.desktop"},
       {"KELMORAD 2012 Einzelplatz/Client"}},
      {2, "KELMORAD 2012 Network", "EN", false,
       {"KELMORAD 2012 Network/KELMORAD 2012 Network.desktop", "KELMORAD 2012 Network/Client/Uninstall.desktop",
        "KELMORAD 2012 Network/Client/Help.desktop"},
       {"KELMORAD 2012 Network/Help.desktop"}},
      {3, "KELMORAD 2012 Intranet", "DE", false,
       {"KELMORAD 2012 Intranet/KELMORAD 2012 Intranet.desktop",
        "KELMORAD 2012 Intranet/Client/Deinstallieren.desktop", "KELMORAD 2012 Intranet/Client/Hilfe.desktop"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // Records and menu entries of the case before would otherwise satisfy the existence checks, or
    // break the checks for shortcuts that must be missing.
    Fresh();
    // Lives outside the branch below because the lookup at the end of the iteration still needs
    // the running host. It ends with the iteration, before the next Fresh removes the folder it
    // works in.
    std::unique_ptr<server_test::DictHostProcess> host;
    PatchValues values;
    values.version = c.version;
    values.appname = c.appname;
    values.language = c.language;
    if (c.version != 1) {
      // One free port serves both sides: the host listens on it and the patched templates carry it
      // to the client and the accessor.
      values.port = server_test::FreePort();
      fs::create_directories(m_temp->Path() / "host");
      host = std::make_unique<server_test::DictHostProcess>(m_temp->Path() / "host", values.port);
      ASSERT_TRUE(host->Start()) << host->ErrorOutput();
      // The client setup lies in the server's folder, beside the server's key.
      fs::copy_file(m_temp->Path() / "host/Kelmorad.key", m_temp->Path() / "Kelmorad.key");
      // The source key is set to 0640, without read access for others. When the installed key
      // turns out to be 0644 further down, the install must have set that mode and cannot have
      // copied it.
      fs::permissions(m_temp->Path() / "Kelmorad.key", fs::perms::owner_read | fs::perms::owner_write |
                                                           fs::perms::group_read);
    } else {
      // The workstation's key, beside the program as on the setup medium.
      setup_test::WriteFile(m_temp->Path() / "Kelmorad.key", "ContentKey=workstation\n");
    }
    // All values must be set by now, as this writes the program that is run, with the slots filled
    // from them.
    ASSERT_TRUE(deploy_test::PatchClientDeploy(Program(), values));
    // The target opens with a double quote that is not closed. The files must still arrive in
    // Root(), so a stray quote must not become part of the folder name.
    const std::vector<std::string> args =
        c.defaultRoot ? std::vector<std::string>{} : std::vector<std::string>{"-TARGET", "\"" + Root().string()};
    const deploy_test::RunResult run = deploy_test::Run(Program(), args);
    // Demanding 0 also rules out the warning code 2, so the key was found beside the program in
    // this edition.
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput << setup_test::ReadFile(Root() / "clientdeploy.log");

    for (const char* file : {"Client/Kelmorad", "Client/ClientRemoval", "Client/SortWord.Ini", "Client/Kelmorad.xml",
                             "Server/KelmoradAccessor", "Server/SortWord.Ini", "Server/KelmoradAccessor.xml",
                             "Help/Client/Index.htm", "clientdeploy.log"}) {
      EXPECT_TRUE(fs::exists(Root() / file)) << file;
    }
    // The old clients' uninstallers are written into the root only to be run, so nothing of them
    // may remain.
    EXPECT_FALSE(fs::exists(Root() / "ClientRemoval2003"));
    EXPECT_FALSE(fs::exists(Root() / "ClientRemoval2006"));
    const std::string accessorXml = setup_test::ReadFile(Root() / "Server/KelmoradAccessor.xml");
    if (c.version == 1) {
      // A short value is filled up with blanks so that the slot keeps its width: the name has 28
      // characters, and with 98 blanks that makes 126.
      EXPECT_THAT(accessorXml, HasSubstr("<fullappname>KELMORAD Workstation V. 2012" + std::string(98, ' ')));
    } else {
      const std::string port = "port=\"" + std::to_string(values.port) + "\"";
      EXPECT_THAT(accessorXml, HasSubstr(port));
      EXPECT_THAT(setup_test::ReadFile(Root() / "Client/Kelmorad.xml"), HasSubstr(port));
      // The blanks stand behind the closing quote, so the attribute holds exactly 127.0.0.1. The
      // quoted address has 11 characters, and with 113 blanks the field is 124 wide up to the
      // closing bracket of the tag.
      EXPECT_THAT(accessorXml, HasSubstr("server=\"127.0.0.1\"" + std::string(113, ' ') + ">socket</type>"));
    }
    for (const std::string& link : c.shortcuts) EXPECT_TRUE(fs::exists(Menu() / link)) << link;
    for (const std::string& link : c.noShortcuts) EXPECT_FALSE(fs::exists(Menu() / link)) << link;
    // The root is stored with its closing slash, although the target was given without one.
    EXPECT_EQ(deploy_test::RecordValues("Client")["RootDir"], Root().string() + "/");
    EXPECT_EQ(deploy_test::AppVersion(), c.version);
    // Must run before the dictionaries are compiled into the Server folder below: those files come
    // from the test and have no record, so they would be reported.
    ExpectRecordsMatch(Root());
    const std::string log = setup_test::ReadFile(Root() / "clientdeploy.log");
    EXPECT_THAT(log, HasSubstr("Erzeuge Shortcuts...\r\n"));
    EXPECT_THAT(log, HasSubstr("Register COM " + Root().string() + "/Server/KelmoradAccessor ...\r\n"));
    EXPECT_THAT(log, HasSubstr("Installation ok\r\n"));

    if (c.version == 1) {
      // What the server setup installs beside: the workstation's dictionaries.
      ASSERT_TRUE(server_test::CompileFixtureSet(Root() / "Server"));
    } else {
      // The server's key, readable by every user of this machine.
      EXPECT_EQ(setup_test::ReadFile(Root() / "Server/Kelmorad.key"),
                setup_test::ReadFile(m_temp->Path() / "host/Kelmorad.key"));
      // The mask drops special bits such as set-user-ID, so just the nine access bits are
      // compared; the expected value is 0644.
      EXPECT_EQ(fs::status(Root() / "Server/Kelmorad.key").permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
      EXPECT_EQ(deploy_test::RecordValues("Client\\InstalledFiles")["AccessorKey"],
                (Root() / "Server/Kelmorad.key").string());
    }
    // Comes last because it needs everything set up before: the registered accessor, the key, and
    // either the running host or the dictionaries compiled just now.
    ExpectLookupThroughTheAccessor(c.version == 1 ? "book" : "BOOK");
  }
}

// Both runs use the same machine and root without a Fresh between them, so the second one meets
// the files, records and menu entries of the first.
TEST_F(ClientDeployTest, ASecondRunReplacesEverythingAndKeepsOneShortcutEach) {
  PatchValues values;
  ASSERT_TRUE(deploy_test::PatchClientDeploy(Program(), values));
  setup_test::WriteFile(m_temp->Path() / "Kelmorad.key", "ContentKey=network\n");
  ASSERT_EQ(deploy_test::Run(Program(), {"-TARGET", Root().string()}).exitCode, 0);
  // Records and menu files are kept apart: a duplicate entry could show up as a file without a
  // record or as a record without a file in the menu folder.
  const auto firstShortcuts = deploy_test::RecordValues("Client\\Shortcuts");
  const auto firstFiles = deploy_test::FilesBelow(Menu());
  // The client, its help and its uninstaller, which starts through pkexec
  // with its polkit action beside it.
  ASSERT_EQ(firstShortcuts.size(), 4u);
  // Makes sure that the at() call for the policy below finds its entry and does not throw.
  ASSERT_EQ(firstShortcuts.count("ClientRemovalPolicy"), 1u);
  const std::string uninstall = setup_test::ReadFile(firstShortcuts.at("ClientRemoval"));
  // The line breaks on both sides pin the whole line, so the key cannot be the tail of another one
  // and no further argument can follow the path.
  EXPECT_THAT(uninstall, HasSubstr("\nExec=pkexec " + Root().string() + "/Client/ClientRemoval\n"));
  EXPECT_THAT(uninstall, HasSubstr("\nTryExec=pkexec\n"));
  // pkexec picks the action whose annotated path equals the program it is asked to start, so this
  // path must match the one in the Exec line.
  EXPECT_THAT(setup_test::ReadFile(firstShortcuts.at("ClientRemovalPolicy")),
              HasSubstr("<annotate key=\"org.freedesktop.policykit.exec.path\">" + Root().string() +
                        "/Client/ClientRemoval</annotate>"));
  const deploy_test::RunResult second = deploy_test::Run(Program(), {"-TARGET", Root().string()});
  ASSERT_EQ(second.exitCode, 0) << second.errorOutput;
  // Compares names and paths, not contents. A shortcut added under a changed name would make one
  // of the two comparisons fail.
  EXPECT_EQ(deploy_test::RecordValues("Client\\Shortcuts"), firstShortcuts);
  EXPECT_EQ(deploy_test::FilesBelow(Menu()), firstFiles);
  ExpectRecordsMatch(Root());
}

TEST_F(ClientDeployTest, WithoutTheKeyBesideItTheInstallEndsWithAWarningThatSaysWhereTheKeyGoes) {
  PatchValues values;
  values.version = 2;
  ASSERT_TRUE(deploy_test::PatchClientDeploy(Program(), values));
  // Run from a UTF-8 terminal: it reads UTF-8, the log holds Windows-1252.
  setup_test::ScopedEnv all("LC_ALL", std::nullopt);
  setup_test::ScopedEnv ctype("LC_CTYPE", std::nullopt);
  // LANG decides the codeset only while LC_ALL and LC_CTYPE are unset, since both take precedence
  // over it; that is why they are removed first.
  setup_test::ScopedEnv lang("LANG", std::string("C.UTF-8"));
  const deploy_test::RunResult run = deploy_test::Run(Program(), {"-TARGET", Root().string()});
  EXPECT_EQ(run.exitCode, CClientDeployDlg::kExitInstalledWithWarning) << run.errorOutput;
  const std::string log = setup_test::ReadFile(Root() / "clientdeploy.log");
  const std::string place = Root().string() + "/Server/Kelmorad.key";
  // These parts are plain ASCII and have the same bytes in both codesets, so one loop can check
  // the log and standard error. The lines with umlauts are compared separately below.
  for (const std::string& told : {log, run.errorOutput}) {
    EXPECT_THAT(told, HasSubstr("Warnung: Kein Kelmorad.key in " + m_temp->Path().string() + "/ gefunden"));
    EXPECT_THAT(told, HasSubstr("Installation mit Warnung beendet: Kelmorad.key fehlt in " + Root().string() +
                                "/Server/"));
  }
  EXPECT_THAT(log, HasSubstr("kann der Client die \xDC" "bersetzungen nicht"));
  EXPECT_THAT(log, HasSubstr("nach " + place + ", lesbar f\xFCr alle Benutzer"));
  // The same umlaut as in the log, here as two UTF-8 bytes. The literal is split because the b and
  // e that follow are hexadecimal digits and would be read as part of the escape.
  EXPECT_THAT(run.errorOutput, HasSubstr("kann der Client die \xC3\x9C" "bersetzungen nicht"));
  EXPECT_THAT(run.errorOutput, HasSubstr("nach " + place + ", lesbar f\xC3\xBCr alle Benutzer"));
  EXPECT_THAT(log, Not(HasSubstr("Installation ok")));
  // Everything else is installed and stored, so the key is all that is missing.
  EXPECT_TRUE(fs::exists(Root() / "Client/Kelmorad"));
  EXPECT_FALSE(fs::exists(place));
  EXPECT_EQ(deploy_test::RecordValues("Client")["RootDir"], Root().string() + "/");
  EXPECT_EQ(deploy_test::AppVersion(), 2);
  // Also shows that no AccessorKey record was made, as it would name a file that does not exist.
  ExpectRecordsMatch(Root());
}

TEST_F(ClientDeployTest, FailuresEndWithExitCodeOneAndTheLogNamesTheStep) {
  struct Case {
    const char* name;
    std::function<bool()> prepare;  // writes Program(); false on failure
    std::string target;
    std::string logLine;             // "" when no log can be written
    std::string errorLine;
    bool programsWritten = false;  // the failure came after the programs
  };
  // An ordinary file used as a parent folder. No folder can be created below it, not even by root,
  // whom permission bits would not stop.
  const fs::path blocker = m_temp->Path() / "a-file";
  // The cases fail at different depths: the first at the target folder, the three template cases
  // after the programs were written, and the application name before anything is installed.
  const Case cases[] = {
      {"unwritable target",
       [&] {
         setup_test::WriteFile(blocker, "x");
         return deploy_test::PatchClientDeploy(Program(), {});
       },
       (blocker / "Kelmorad2012").string(), "", "Installation fehlgeschlagen: Zielordner"},
      {"unpatched template slot",
       [&] { return fs::copy_file(KELMORAD_CLIENTDEPLOY, Program(), fs::copy_options::overwrite_existing); },
       Root().string(), "Vorlage 132 abgelehnt (Platzhalter <type port= nicht gef\xFCllt)",
       "Installation fehlgeschlagen: Kelmorad.xml", true},
      {"server address breaking out of its attribute",
       [&] {
         PatchValues values;
         // Refused in either form: raw, the double quote would end the attribute; escaped, the
         // ampersand of the entity is what the check finds.
         values.server = "evil\"><x";
         return deploy_test::PatchClientDeploy(Program(), values);
       },
       Root().string(), "Vorlage 132 abgelehnt (ung\xFCltige Serveradresse",
       "Installation fehlgeschlagen: Kelmorad.xml", true},
      {"server address with a line break",
       [&] {
         PatchValues values;
         values.server = "127.0.0.1\r\n  other.example";
         return deploy_test::PatchClientDeploy(Program(), values);
       },
       Root().string(), "Vorlage 132 abgelehnt (ung\xFCltige Serveradresse",
       "Installation fehlgeschlagen: Kelmorad.xml", true},
      {"application name leading out of the menu folder",
       [&] {
         PatchValues values;
         // From the menu folder to the test's folder, outside the platform root.
         values.appname = "../../../../../escaped";
         return deploy_test::PatchClientDeploy(Program(), values);
       },
       Root().string(), "Installation fehlgeschlagen: Anwendungsname \"../../",
       "Installation fehlgeschlagen: Anwendungsname \"../../"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // Runs after Fresh because it writes the program into the new temp folder.
    ASSERT_TRUE(c.prepare());
    const deploy_test::RunResult run = deploy_test::Run(Program(), {"-TARGET", c.target});
    EXPECT_EQ(run.exitCode, 1);
    // The error lines are plain ASCII, so they match in the log and on standard error whatever the
    // terminal's codeset is. The log lines hold Windows-1252 umlauts and are looked for in the log
    // alone.
    EXPECT_THAT(run.errorOutput, HasSubstr(c.errorLine));
    if (!c.logLine.empty()) {
      const std::string log = setup_test::ReadFile(fs::path(c.target) / "clientdeploy.log");
      EXPECT_THAT(log, HasSubstr(c.logLine));
      EXPECT_THAT(log, HasSubstr(c.errorLine));
      EXPECT_FALSE(fs::exists(fs::path(c.target) / "Client/Kelmorad.xml"));
    }
    // The root and the edition are stored at the end of an install, so a failed one must leave
    // neither; AppVersion gives -1 when no edition is stored.
    EXPECT_EQ(deploy_test::RecordValues("Client").count("RootDir"), 0u);
    EXPECT_EQ(deploy_test::AppVersion(), -1);
    // No menu entry made anywhere.
    EXPECT_EQ(fs::exists(fs::path(c.target) / "Client/Kelmorad"), c.programsWritten);
    EXPECT_TRUE(deploy_test::RecordValues("Client\\Shortcuts").empty());
    EXPECT_FALSE(fs::exists(Menu()));
    EXPECT_FALSE(fs::exists(m_temp->Path() / "escaped"));
  }
}

// Searches the unpatched program's bytes. A slot text repeated elsewhere, for instance as a
// literal in the checking code, would raise its count and fail here.
TEST_F(ClientDeployTest, TheProgramHoldsEachDataSlotOnceAndTheTemplateSlotsTwice) {
  const std::string program = setup_test::ReadFile(KELMORAD_CLIENTDEPLOY);
  const auto count = [&](const std::string& text) {
    int n = 0;
    for (std::size_t at = program.find(text); at != std::string::npos; at = program.find(text, at + 1)) ++n;
    return n;
  };
  for (const clientdeploy::SlotSpec& spec : clientdeploy::kSlots) {
    // The client's and the accessor's connection templates both carry the address and the port,
    // which makes two. The other slots stand in one place: a data slot of the program or the
    // workstation template.
    const bool inBothConnectionTemplates =
        spec.slot == clientdeploy::Slot::Server || spec.slot == clientdeploy::Slot::Port;
    EXPECT_EQ(count(std::string(spec.text)), inBothConnectionTemplates ? 2 : 1) << spec.word;
  }
}

}  // namespace
