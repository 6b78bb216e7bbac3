// The program Kelmorad as it is installed and started: from its folder beside
// the accessor's, offscreen, scripted to search "Haus", print the rows and
// write a picture of its window, in both editions; and the quick-search
// program it carries, written, started with an autostart entry, told of a
// language change through the message bus by the main window, and stopped.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "client/ClientApp.h"
#include "client/ClientMainDialog.h"
#include "client/ClientRegistry.h"
#include "client/ClientStrings.h"
#include "client/MainLayout.h"
#include "client/tests/client_support.h"
#include "client/tests/session_support.h"
#include "client/tests/window_support.h"
#include "foundation/PrintfFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"

namespace {

namespace fs = std::filesystem;
using client_test::ProcessesOf;
using client_test::WaitFor;

// Kelmorad copied into the client folder with its line styles, as the setup
// installs it.
fs::path InstallClient(const client_test::Installation& installation) {
  const fs::path program = installation.Client() / "Kelmorad";
  fs::copy_file(KELMORAD_CLIENT, program, fs::copy_options::overwrite_existing);
  fs::copy_file(KELMORAD_CLIENT_XML, installation.Client() / "Kelmorad.xml", fs::copy_options::overwrite_existing);
  return program;
}

struct Run {
  int exitCode = -1;
  std::string output;
  std::string errors;
};

// Runs the installed program with `args`, offscreen.
Run RunClient(const fs::path& program, const QStringList& args) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // The temporary folder the program cleans at its start is the test's.
  const fs::path temp = program.parent_path().parent_path() / "tmp";
  fs::create_directories(temp);
  env.insert("TMPDIR", QString::fromStdString(temp.string()));
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(QString::fromStdString(program.parent_path().string()));
  process.start(QString::fromStdString(program.string()), args);
  Run run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished(5000);
    run.errors = "did not end";
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.output = process.readAllStandardOutput().toStdString();
  run.errors = process.readAllStandardError().toStdString();
  return run;
}

// The program's scripted search and what it leaves behind; the accessor it
// started ends by itself once the program is gone.
void SearchHausWithTheProgram(const client_test::Installation& installation) {
  const fs::path program = InstallClient(installation);
  const fs::path picture = installation.env.Path() / "client.png";
  const Run run = RunClient(program, {"--search", "Haus", "--print", "--rows", "3", "--screenshot",
                                      QString::fromStdString(picture.string()), "--exit"});
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.output;
  EXPECT_EQ(run.output.rfind("Haus  (Substantiv - noun)  house\n", 0), 0u) << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 3) << run.output;
  const QImage image(QString::fromStdString(picture.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_GE(image.width(), kMainWindowMinWidth);
  EXPECT_GE(image.height(), kMainWindowMinHeight);
  // The sort rules are written beside the program at its start.
  EXPECT_TRUE(fs::exists(installation.Client() / "SortWord.Ini"));
  const fs::path accessor = installation.Server() / "KelmoradAccessor";
  EXPECT_TRUE(WaitFor([&] { return ProcessesOf(accessor).empty(); }, 60000));
  for (const pid_t pid : ProcessesOf(accessor)) ::kill(pid, SIGKILL);
}

TEST(ClientProgram, SearchesInTheWorkstationEdition) {
  client_test::Installation installation("clientprog-ws");
  ASSERT_TRUE(accessor_test::MakeWorkstationFolder(installation.Server()));
  accessor_test::InstallAccessor(installation.Server());
  SearchHausWithTheProgram(installation);
}

TEST(ClientProgram, SearchesInTheNetworkEdition) {
  client_test::Installation installation("clientprog-nw");
  fs::create_directories(installation.env.Path() / "host");
  server_test::DictHostProcess host(installation.env.Path() / "host", server_test::FreePort());
  ASSERT_TRUE(host.Start() && host.WaitListening()) << host.ErrorOutput();
  client_test::InstallNetworkAccessor(installation.Server(), host, installation.env.Path() / "host");
  SearchHausWithTheProgram(installation);
}

// A workstation whose dictionaries' key the user cannot read: run without a
// display, the program writes what a box would have said (the key file and
// what to do, in the interface language, once) and ends instead of waiting
// for an answer nobody can give.
TEST(ClientProgram, AWorkstationWithoutItsKeyNamesTheFileAndEndsWithoutADisplay) {
  struct Case {
    const char* language;
    const char* key;  // what lies in the key file's place
  };
  const Case cases[] = {{"DE", "folder"}, {"EN", "nothing"}};
  client::RegisterClientStrings();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + ", " + c.key);
    client_test::Installation installation(std::string("clientprog-keyless-") + c.language);
    client::SharedValue("Settings\\", "language").WriteString(c.language);
    ASSERT_TRUE(accessor_test::MakeWorkstationFolder(installation.Server()));
    accessor_test::InstallAccessor(installation.Server());
    const fs::path key = installation.Server() / "Kelmorad.key";
    fs::remove(key);
    if (std::string(c.key) == "folder") fs::create_directory(key);
    const fs::path program = InstallClient(installation);
    const auto run = RunClient(program, {"--search", "Haus", "--print", "--exit"});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(run.output, "");
    std::string named;
    FormatPrintfRuntime(client::ClientText(client::IDS_KEY_UNREADABLE, c.language), named, key.string());
    const std::string title = client::ClientText(client::IDS_ERROR_TITLE, c.language);
    EXPECT_EQ(run.errors, platform::Cp1252ToUtf8("Kelmorad: " + title + ": " + named + "\n"));
    const fs::path accessor = installation.Server() / "KelmoradAccessor";
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(accessor).empty(); }, 20000));
    for (const pid_t pid : ProcessesOf(accessor)) ::kill(pid, SIGKILL);
  }
}

// The titles of the bus's windows holding `part`.
std::vector<std::string> BusTitles(const std::string& part) {
  std::vector<platform::BusWindow> windows;
  platform::CMessageBus::Instance().EnumWindows(windows);
  std::vector<std::string> titles;
  for (const auto& w : windows) {
    if (w.title.find(part) != std::string::npos) titles.push_back(w.title);
  }
  return titles;
}

class QuickSearchProgramTest : public client_test::ClientTest {};

// Records the language news (message 0x1800) a window gets, by its wParam.
class LanguageNews : public QObject {
 public:
  // The wParam of news the test posts itself.
  static constexpr std::uintptr_t kMarker = 7;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == platform::CWindowMessageEvent::Type()) {
      const auto* message = static_cast<platform::CWindowMessageEvent*>(event);
      if (message->Message() == platform::WM_LANGUAGE_CHANGED) wParams.push_back(message->WParam());
    }
    return QObject::eventFilter(watched, event);
  }
  std::vector<std::uintptr_t> wParams;
};

// The system's processes as the client sees them, but only programs below
// `folder`: the client ends every copy of the quick search it finds, and
// other tests run their own copies at the same time.
class ProcessesBelow : public CSystemProcesses {
 public:
  explicit ProcessesBelow(fs::path folder) : m_folder(std::move(folder)) {}
  std::vector<int> FindProcesses(const std::string& exeName) override {
    std::vector<int> below;
    for (const int pid : CSystemProcesses::FindProcesses(exeName)) {
      std::error_code ec;
      const fs::path program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
      const auto [end, at] = std::mismatch(m_folder.begin(), m_folder.end(), program.begin(), program.end());
      if (!ec && end == m_folder.end()) below.push_back(pid);
    }
    return below;
  }

 private:
  fs::path m_folder;
};

TEST_F(QuickSearchProgramTest, TheCarriedProgramStartsHearsTheLanguageNewsAndStops) {
  ::setenv("XDG_CONFIG_HOME", (Folder() / "config").c_str(), 1);
  // The bus's sockets need a short folder (socket paths have a small limit).
  struct ShortRuntime {
    ShortRuntime() {
      char pattern[] = "/tmp/kqs-XXXXXX";
      if (::mkdtemp(pattern) != nullptr) folder = pattern;
      ::setenv("KELMORAD_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~ShortRuntime() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
    fs::path folder;
  } runtime;
  const fs::path client = Folder() / "Client";
  fs::create_directories(client);
  CClientApp app;
  ProcessesBelow processes(fs::canonical(Folder()));
  CInstallHelperShortcuts shortcuts;
  CUserAutostartFolder autostart;
  app.SetServices(&processes, &shortcuts, &autostart);
  app.InitInstance((client / "Kelmorad").string());

  const fs::path program = client / "KelmoradQuickSearch";
  // Whatever happens, no copy outlives the test.
  struct Reaper {
    ~Reaper() {
      for (const pid_t pid : ProcessesOf(program)) ::kill(pid, SIGKILL);
    }
    fs::path program;
  } reaper{program};
  ASSERT_TRUE(app.StartQuickSearch());
  EXPECT_TRUE(fs::exists(program));
  const fs::path entry = Folder() / "config" / "autostart" / "KELMORAD Quick Search.desktop";
  ASSERT_TRUE(fs::exists(entry));
  std::ifstream in(entry);
  const std::string desktop((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(desktop.find("Exec=" + program.string()), std::string::npos) << desktop;
  ASSERT_TRUE(WaitFor([&] { return BusTitles("KELMORAD").size() == 1; }, 60000))
      << platform::CMessageBus::Instance().LastError();
  EXPECT_EQ(BusTitles("KELMORAD"), std::vector<std::string>{"KELMORAD Schnellsuche"});
  EXPECT_TRUE(app.IsQuickSearchRunning());

  // The settings taken with English: the main window tells the quick search
  // (its title follows) and does not hear its own news.
  struct EnglishSettings : IClientDialogs {
    int RunSettingsDialog(QWidget* /*parent*/, CClientMainModel& model) override {
      client::SharedValue("Settings\\", "language").WriteString("EN");
      model.OnSettingsClosed(true, "EN");
      return platform::IDOK;
    }
    int RunUserDictionaryDialog(QWidget* /*parent*/, CClientMainModel& /*model*/) override {
      return platform::IDCANCEL;
    }
  } settings;
  client_test::FakeAccessor accessor;
  client_test::RecordingStarter starter;
  platform::testing::CScriptedUi ui;
  CClientMainDialog::Options options;
  options.programFolder = client.string() + "/";
  options.contentKey = client_test::kTestKey;
  options.accessor = &accessor;
  options.starter = &starter;
  {
    CClientMainDialog w(options);
    w.SetQuickSearchControl(&app);
    w.SetDialogs(&settings);
    ASSERT_TRUE(client_test::StartWindow(w));
    ASSERT_EQ(BusTitles("KELMORAD").size(), 2u);
    LanguageNews heard;
    w.installEventFilter(&heard);
    client_test::Click(w, CClientMainDialog::IDC_SETTINGS);
    EXPECT_EQ(w.Model().UiLanguage(), "EN");
    EXPECT_TRUE(WaitFor([&] { return BusTitles("KELMORAD Quick Search").size() == 1; }, 60000))
        << BusTitles("KELMORAD").front();
    // News posted to the window after its own arrives after it: once the
    // window has this, it would have had its own.
    platform::CMessageBus& bus = platform::CMessageBus::Instance();
    ASSERT_TRUE(bus.PostMessage(bus.HandleOf(&w), platform::WM_LANGUAGE_CHANGED, LanguageNews::kMarker, 0));
    EXPECT_TRUE(WaitFor([&] { return std::count(heard.wParams.begin(), heard.wParams.end(), LanguageNews::kMarker) > 0; },
                        20000));
    EXPECT_EQ(heard.wParams, std::vector<std::uintptr_t>{LanguageNews::kMarker});
    EXPECT_EQ(w.Model().UiLanguage(), "EN");
    EXPECT_EQ(w.GetDlgItemText(CClientMainDialog::IDC_LEXICON), "Lexicon");
  }

  // Stopped: the entry is gone with the process; the program file stays.
  EXPECT_TRUE(app.StopQuickSearch());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(ProcessesOf(program).empty());
  EXPECT_FALSE(app.IsQuickSearchRunning());
  EXPECT_TRUE(fs::exists(program));
}

}  // namespace
