// client_window_bench: the desktop client as the user sees it.
//   1. a search typed into the main window until the window is painted
//      again (the search field's text, Enter, the request through the real
//      accessor, the view filled and the whole window painted), in the HTML
//      and the rich-text view, in the workstation edition (the engine in the
//      accessor) and the network edition (DictHost on loopback);
//   2. the start of the program Kelmorad until its first page of results is
//      shown (the accessor started by the client when none runs, the login,
//      the first search), and the memory (RSS) of the client and of the
//      accessor at that moment.
// Prints count, median and 99th percentile in milliseconds, and RSS in MiB.
//   client_window_bench [--searches N] [--starts N] [--data FOLDER]
//   (FOLDER: compiled sets with their Kelmorad.key, e.g. build/release/data;
//   default: the test fixture)
#include <signal.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/ClientMainDialog.h"
#include "client/ClientRegistry.h"
#include "client/SearchComboBox.h"
#include "client/tests/session_support.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"
#include "testing/ServerSupport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kWords = {"Haus", "Baum", "Abend", "gehen", "Zug", "Buch", "Apfel", "Berg",
                                         "Dach", "Bett", "Arm", "gut", "Weib", "mit"};

void Report(const char* name, std::vector<double>& ms) {
  if (ms.empty()) {
    std::printf("%-52s no samples\n", name);
    return;
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  const double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  std::printf("%-52s n=%zu median=%.2f ms p99=%.2f ms\n", name, ms.size(), median, p99);
}

// The client folder beside `server`, with the program and its line styles.
fs::path PutClient(const fs::path& server) {
  const fs::path client = server.parent_path() / "Client";
  fs::create_directories(client);
  fs::copy_file(KELMORAD_CLIENT, client / "Kelmorad", fs::copy_options::overwrite_existing);
  fs::copy_file(KELMORAD_CLIENT_XML, client / "Kelmorad.xml", fs::copy_options::overwrite_existing);
  return client;
}

// Searches typed into the window, each until the window is painted again.
void MeasureWindow(const fs::path& client, int searches, const std::string& edition) {
  ICOMConnectionDriver driver;
  accessor_test::ServerReaper reaper(driver);
  CClientMainDialog::Options options;
  options.programFolder = client.string() + "/";
  options.accessor = &driver;
  CClientMainDialog dialog(options);
  dialog.OnInitDialog();
  dialog.show();
  const bool ready = QTest::qWaitFor(
      [&] { return !dialog.IsBusy() && dialog.Model().GetState() == STATE_READY && dialog.Model().History().Size() > 0; },
      30000);
  reaper.Watch(driver.ServerProcessId());
  if (!ready) {
    std::fprintf(stderr, "%s: the window did not log in\n", edition.c_str());
    return;
  }
  for (const int view : {VIEW_HTML, VIEW_RICHTEXT}) {
    if (dialog.Model().View() != view) dialog.Model().SetView(view);
    std::vector<double> ms;
    for (int i = 0; i < searches; ++i) {
      QLineEdit* edit = dialog.SearchField()->lineEdit();
      edit->setText(QString::fromUtf8(kWords[static_cast<std::size_t>(i) % kWords.size()].c_str()));
      QCoreApplication::processEvents();
      const auto start = Clock::now();
      QTest::keyClick(edit, Qt::Key_Return);
      dialog.repaint();
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (dialog.Model().GetState() != STATE_READY || dialog.Model().Results().Empty()) {
        std::fprintf(stderr, "%s: a search failed\n", edition.c_str());
        return;
      }
    }
    const std::string name =
        edition + ": search -> " + (view == VIEW_HTML ? "HTML view" : "rich-text view") + " painted";
    Report(name.c_str(), ms);
  }
}

// The resident memory of process `pid` in MiB (0 when gone).
double RssMiB(qint64 pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// Starts the program `starts` times, each until its first row is printed.
void MeasureStart(const fs::path& client, const fs::path& server, int starts) {
  std::vector<double> ms;
  std::vector<double> clientRss, accessorRss;
  const fs::path accessor = server / "KelmoradAccessor";
  for (int i = 0; i < starts; ++i) {
    // Every start finds no accessor running, as after a logon.
    if (!QTest::qWaitFor([&] { return client_test::ProcessesOf(accessor).empty(); }, 15000)) {
      std::fprintf(stderr, "start %d: the accessor of the last start still runs\n", i);
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(client.string()));
    QElapsedTimer timer;
    timer.start();
    process.start(QString::fromStdString((client / "Kelmorad").string()), {"--print", "--rows", "1"});
    while (!process.canReadLine() && process.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
      process.waitForReadyRead(50);
    }
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (!process.canReadLine()) {
      std::fprintf(stderr, "start %d: no first row (%s)\n", i, process.readAllStandardError().constData());
      process.kill();
      process.waitForFinished(5000);
      return;
    }
    ms.push_back(elapsed);
    clientRss.push_back(RssMiB(process.processId()));
    for (const pid_t pid : client_test::ProcessesOf(accessor)) accessorRss.push_back(RssMiB(pid));
    process.terminate();
    if (!process.waitForFinished(10000)) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  Report("start of Kelmorad -> first page of results shown", ms);
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  std::printf("%-52s client %.1f MiB, accessor %.1f MiB (medians)\n", "memory (RSS) with the first page shown",
              median(clientRss), median(accessorRss));
  for (const pid_t pid : client_test::ProcessesOf(accessor)) {
    if (!QTest::qWaitFor([&] { return client_test::ProcessesOf(accessor).empty(); }, 15000)) ::kill(pid, SIGKILL);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int searches = 200;
  int starts = 10;
  std::string data;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--searches") == 0) searches = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--starts") == 0) starts = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--data") == 0) data = fs::absolute(argv[i + 1]).string();
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::printf("dictionary: %s\n", data.empty() ? "test fixture" : data.c_str());

  accessor_test::Environment env("clientwin-bench");
  client::SharedValue("Settings\\", "language").WriteString("DE");
  client::ClientValue("Settings\\", "dictsourcelanguage").WriteString("DE");
  // The new-version question would stop the window after a minute.
  client::ClientValue("NotAgain\\", "NewVersion").WriteBinaryDWord(1);

  // Workstation edition.
  const fs::path wsServer = env.Path() / "ws" / "Server";
  accessor_test::WriteConfig(wsServer, accessor_test::WorkstationConfig());
  if (!client_test::PutDictionarySets(wsServer, data)) {
    std::fprintf(stderr, "no dictionary sets\n");
    return 1;
  }
  accessor_test::InstallAccessor(wsServer);
  const fs::path wsClient = PutClient(wsServer);
  MeasureWindow(wsClient, searches, "workstation");
  MeasureStart(wsClient, wsServer, starts);

  // Network edition.
  {
    const fs::path host = env.Path() / "nw" / "host";
    fs::create_directories(host);
    server_test::DictHostProcess dictHost(host, server_test::FreePort(), data.empty());
    if (!data.empty()) client_test::PutDictionarySets(host, data);
    if (!dictHost.Start() || !dictHost.WaitListening()) {
      std::fprintf(stderr, "DictHost did not start: %s\n", dictHost.ErrorOutput().c_str());
      return 1;
    }
    const fs::path server = env.Path() / "nw" / "Server";
    client_test::InstallNetworkAccessor(server, dictHost, host);
    MeasureWindow(PutClient(server), searches, "network");
  }
  return 0;
}
