// The application object's parts that are not windows: program folder and
// name, the sort rules next to the program, and starting and stopping the
// quick-search tool through the process, shortcut and autostart services.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <sstream>

#include "client/ClientApp.h"
#include "client/ClientRegistry.h"
#include "client/AccessorConnector.h"
#include "client/shared/PrivateTempFile.h"
#include "client/tests/client_support.h"
#include "client/tests/window_support.h"

namespace {

namespace fs = std::filesystem;

// Returns the bytes of a whole file. A file that cannot be opened reads as an empty text rather
// than an error, so a test may poll a file that does not exist yet.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ClientAppTest : public client_test::ClientTest {
 protected:
  // The base fixture goes first because the two folders made here lie beneath its Folder(). The
  // services are set before a test calls InitInstance.
  void SetUp() override {
    client_test::ClientTest::SetUp();
    fs::create_directories(Program());
    fs::create_directories(Autostart());
    app.SetServices(&processes, &shortcuts, &autostart);
  }
  void TearDown() override {
    InitDefaultRegistryBase(m_baseBefore);  // the base is the process's
    client_test::ClientTest::TearDown();
  }
  fs::path Program() const { return Folder() / "Client"; }
  fs::path Autostart() const { return Folder() / "autostart"; }

  // Writes each call down as one line of text, so a test can compare the order across find, end
  // and start. FindProcesses answers with the same list whatever name it is asked for.
  struct Processes : IProcessControl {
    std::vector<int> FindProcesses(const std::string& exeName) override {
      calls.push_back("find " + exeName);
      return running;
    }
    // For the ids 12 and 13 the line is "end 12 13". Clearing the list makes the next
    // FindProcesses come back empty, as if the processes had really ended.
    void EndProcesses(const std::vector<int>& ids) override {
      std::string line = "end";
      for (int id : ids) line += " " + std::to_string(id);
      calls.push_back(line);
      running.clear();
    }
    // Reports success but leaves the running list alone, so a started program is not found
    // afterwards unless the test adds its id.
    bool StartProgram(const std::string& program, const std::string& folder) override {
      calls.push_back("start " + program + " in " + folder);
      return true;
    }
    std::vector<int> running;
    std::vector<std::string> calls;
  } processes;

  struct Shortcuts : IShortcutInstaller {
    int CreateRecordedShortcut(const std::string& target, const std::string& linkName,
                               const std::string& description, const std::string& folder,
                               const std::string& recordValue) override {
      calls.push_back(target + "|" + linkName + "|" + description + "|" + folder + "|" + recordValue);
      return result;
    }
    void DeleteRecordedShortcut(const std::string& recordValue) override { calls.push_back("delete " + recordValue); }
    // The value the installer hands back: with 0 the start succeeds, and StartFailures sets -1 to
    // play a failed helper.
    int result = 0;
    std::vector<std::string> calls;
  } shortcuts;

  // The struct shares its name with the member function Autostart(). Inside the fixture the plain
  // name means the function, and the type is reached only as "struct Autostart".
  struct Autostart : IAutostartFolder {
    std::string StartupFolder() override { return folder; }
    std::string folder;
  } autostart;

  // Declared after the three services, so it is destroyed before them and the pointers it got in
  // SetUp stay valid for its whole life.
  CClientApp app;
  // Taken while the fixture is constructed, before a test's InitInstance changes the base;
  // TearDown puts this value back.
  const std::string m_baseBefore = GetDefaultRegistryBase();
};

// The client starts the accessor to have it register and does not wait for
// it: the ended program must not stay behind as a zombie.
TEST_F(ClientAppTest, AProgramTheClientStartsIsReapedWhenItEnds) {
  const fs::path pidFile = Folder() / "started.pid";
  CDetachedStarter starter;
  // The shell writes its own process id, which is how the test learns it: StartProgram tells only
  // whether the start worked.
  ASSERT_TRUE(starter.StartProgram("/bin/sh", {"-c", "echo $$ > '" + pidFile.string() + "'"}));
  // Waits for the line end, not just for the file: the shell creates the file before echo fills
  // it, and std::stoi throws on an empty text.
  ASSERT_TRUE(client_test::WaitFor([&] { return Read(pidFile).find('\n') != std::string::npos; }, 60000));
  const std::string proc = "/proc/" + std::to_string(std::stoi(Read(pidFile)));
  // A zombie keeps its folder in /proc until its parent waits for it, so the folder disappears
  // only once the program has been reaped.
  EXPECT_TRUE(client_test::WaitFor([&] { return !fs::exists(proc); }, 10000)) << proc << " stays a zombie";
  EXPECT_FALSE(starter.StartProgram((Folder() / "missing").string(), {}));
}

TEST_F(ClientAppTest, ProgramFolderNameAndSortRules) {
  // The argument is the program's full path. It is split at the last slash: ".../Client/Kelmorad"
  // gives the folder ".../Client/", slash included, and the name "Kelmorad".
  app.InitInstance((Program() / "Kelmorad").string());
  EXPECT_EQ(app.GetProgramFolder(), Program().string() + "/");
  EXPECT_EQ(app.GetExeName(), "Kelmorad");
  EXPECT_EQ(GetDefaultRegistryBase(), client::kClientHome);
  EXPECT_EQ(Read(Program() / "SortWord.Ini"), Read(KELMORAD_SORTWORD_INI_FILE));

  // A file of any case is kept as it is, and no second one is written.
  fs::path other = Folder() / "Other";
  fs::create_directories(other);
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // InitInstance looks. The name differs from "SortWord.Ini" only in case, which a case-sensitive
  // file system treats as another file.
  std::ofstream(other / "Sortword.ini") << "mine";
  app.InitInstance((other / "Kelmorad").string());
  EXPECT_EQ(Read(other / "Sortword.ini"), "mine");
  EXPECT_FALSE(fs::exists(other / "SortWord.Ini"));
}

// A client that was killed leaves the folder of the file it handed to the
// mail program (the user's whole dictionary); the next start removes it,
// while a folder the running client handed on stays.
TEST_F(ClientAppTest, AStartRemovesThePrivateFoldersOfAKilledRun) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  // A real second process is needed: the folder must belong to a process that no longer runs,
  // while this one goes on.
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    ::close(report[0]);
    fs::path file;
    WritePrivateTempFile("userdic.csv", "\"Word\";\"Cat\";\"Word2\";\"Cat2\"\r\n", file);
    const std::string folder = file.parent_path().string();
    (void)!::write(report[1], folder.data(), folder.size());
    ::raise(SIGKILL);
  }
  ::close(report[1]);
  // Reading ends when no write end of the pipe is open. The parent has closed its own and the
  // child's closes as it dies; with the parent's still open the loop would wait forever.
  std::string folder;
  char c;
  while (::read(report[0], &c, 1) == 1) folder += c;
  ::close(report[0]);
  ::waitpid(killed, nullptr, 0);
  ASSERT_FALSE(folder.empty());
  ASSERT_TRUE(fs::exists(fs::path(folder) / "userdic.csv"));
  EXPECT_EQ(fs::path(folder).parent_path(), Folder() / "tmp");
  fs::path own;
  // The counterpart, made by the running process itself. An empty return text means success.
  ASSERT_EQ(WritePrivateTempFile("userdic.csv", "", own), "");

  app.InitInstance((Program() / "Kelmorad").string());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(own));
  RemovePrivateFolder(own.parent_path());
}

TEST_F(ClientAppTest, StartingTheQuickSearchReplacesARunningCopy) {
  app.InitInstance((Program() / "Kelmorad").string());
  autostart.folder = Autostart().string();
  const std::string program = (Program() / "KelmoradQuickSearch").string();
  // The text stands for an earlier program file, so the comparison below shows that the start
  // copied the built tool over it.
  std::ofstream(program) << "old build";
  processes.running = {4711};
  EXPECT_TRUE(app.StartQuickSearch());
  // The running copy is looked for, ended and looked for again before the start. The second search
  // comes back empty because EndProcesses cleared the list.
  EXPECT_EQ(processes.calls, (std::vector<std::string>{"find KelmoradQuickSearch", "end 4711", "find KelmoradQuickSearch",
                                                       "start " + program + " in " + Program().string() + "/"}));
  EXPECT_EQ(Read(program), Read(KELMORAD_QUICKSEARCH_PROGRAM));
  EXPECT_EQ(shortcuts.calls, (std::vector<std::string>{program +
                                                       "|KELMORAD Quick Search.lnk|KELMORAD Quick Search|" +
                                                       Autostart().string() + "|QuickSearch"}));
}

TEST_F(ClientAppTest, StartFailures) {
  app.InitInstance((Program() / "Kelmorad").string());
  // No autostart folder: the entry fails, the tool still starts.
  EXPECT_FALSE(app.StartQuickSearch());
  // With an empty startup folder the installer is not called at all, and the false result comes
  // from the missing entry alone.
  EXPECT_TRUE(shortcuts.calls.empty());
  // rfind with position 0 matches only at the beginning, so this asks whether the last call starts
  // with "start ".
  EXPECT_EQ(processes.calls.back().rfind("start ", 0), 0u);
  // The shortcut helper fails: the same.
  autostart.folder = Autostart().string();
  shortcuts.result = -1;
  // Emptied so that the last call checked below cannot be the start from the first attempt.
  processes.calls.clear();
  EXPECT_FALSE(app.StartQuickSearch());
  EXPECT_EQ(processes.calls.back().rfind("start ", 0), 0u);
}

TEST_F(ClientAppTest, StoppingDeletesTheRecordedEntryAndEndsTheTool) {
  app.InitInstance((Program() / "Kelmorad").string());
  processes.running = {12, 13};
  EXPECT_TRUE(app.IsQuickSearchRunning());
  EXPECT_TRUE(app.StopQuickSearch());
  // The entry is named by its record, not by a path; the installer has to look up which file that
  // means.
  EXPECT_EQ(shortcuts.calls, std::vector<std::string>{"delete QuickSearch"});
  EXPECT_EQ(processes.calls.back(), "end 12 13");
  EXPECT_FALSE(app.IsQuickSearchRunning());
}

TEST_F(ClientAppTest, TheAutostartEntryThroughTheInstallHelper) {
  CInstallHelperShortcuts helper;
  // The real installer takes the place of the recording one, while processes stay faked, so no
  // tool is really started.
  app.SetServices(&processes, &helper, &autostart);
  app.InitInstance((Program() / "Kelmorad").string());
  autostart.folder = Autostart().string();
  EXPECT_TRUE(app.StartQuickSearch());
  const fs::path entry = Autostart() / "KELMORAD Quick Search.desktop";
  ASSERT_TRUE(fs::exists(entry));
  EXPECT_NE(Read(entry).find("KelmoradQuickSearch"), std::string::npos);
  // The installer stores the entry's full path under the record name, and deleting later goes by
  // that value.
  EXPECT_EQ(client::ClientValue("", "QuickSearch").ReadString(""), entry.string());
  // Started again, the entry is replaced, not doubled.
  EXPECT_TRUE(app.StartQuickSearch());
  EXPECT_EQ(std::distance(fs::directory_iterator(Autostart()), fs::directory_iterator()), 1);
  EXPECT_TRUE(app.StopQuickSearch());
  EXPECT_FALSE(fs::exists(entry));
  // A record that names a folder deletes nothing.
  client::ClientValue("", "QuickSearch").WriteString(Autostart().string());
  EXPECT_TRUE(app.StopQuickSearch());
  EXPECT_TRUE(fs::is_directory(Autostart()));
}

}  // namespace

namespace {

TEST_F(ClientAppTest, SystemProcessesFindStartAndEndAProgram) {
  // Hides the fixture's recording member of the same name; from here on real processes are started
  // and ended.
  CSystemProcesses processes;
  // Started in its folder without arguments.
  const fs::path script = Program() / "starter.sh";
  // The marker has a relative path, so it appears in the program folder only if the script was
  // started with that folder as its working directory.
  std::ofstream(script) << "#!/bin/sh\necho started > marker\n";
  fs::permissions(script, fs::perms::owner_all);
  ASSERT_TRUE(processes.StartProgram(script.string(), Program().string()));
  // At most 3000 rounds of 20 ms, about 60 seconds; the loop ends as soon as the marker exists.
  for (int i = 0; i < 3000 && !fs::exists(Program() / "marker"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(fs::exists(Program() / "marker"));

  // Found by its name and ended: a copy of sleep under a name no other
  // program of this user has.
  const std::string name = "KcQuickTest" + std::to_string(::getpid());
  const fs::path program = Program() / name;
  fs::copy_file("/bin/sleep", program);
  // Nobody has the name yet, so whatever is found later must be the child started below.
  EXPECT_TRUE(processes.FindProcesses(name).empty());
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(program.c_str(), name.c_str(), "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  std::vector<int> found;
  // Repeated because the child bears the new name only after execl; between fork and execl it is
  // still a copy of the test program.
  for (int i = 0; i < 3000 && found.empty(); ++i) {
    found = processes.FindProcesses(name);
    if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(found, std::vector<int>{child});
  processes.EndProcesses(found);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  // Left alone, sleep would exit normally after 30 seconds. Death by a signal shows that
  // EndProcesses ended it.
  EXPECT_TRUE(WIFSIGNALED(status));
  // Asked only after waitpid, when the child has been reaped and has no process entry left.
  EXPECT_TRUE(processes.FindProcesses(name).empty());
}

}  // namespace
