// clientimport_bench: how long a user waits for a large import, end to end.
//   1. a CSV file of 10,000 words;
//   2. a 2003-2012 store file of 10,000 entries;
// each read, confirmed, turned into insert items, handed on (CSV in batches
// of 1001) to the main window's model, which sends them through the accessor
// (network edition) into a DictHost's user dictionary on loopback, waiting by
// the client's rule (polls 50 ms apart), as the program does. Every run uses
// a fresh DictHost, so each import starts from an empty user dictionary. Prints each run, the median and the slowest.
//   clientimport_bench [--runs N] [--words N]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "client/ImportModel.h"
#include "client/UserDicAddonsModel.h"
#include "client/UserDicTexts.h"
#include "client/UserDictionaryModel.h"
#include "client/UserWordsImport.h"
#include "engine/import/tests/import_fixtures_support.h"
#include "client/tests/session_support.h"
#include "client/tests/userdic_support.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Answers Yes, counts what would have been shown.
class CountingPrompts : public IClientPrompts {
 public:
  bool Ask(const std::string&, const std::string&) override { return true; }
  void Inform(const std::string& message, const std::string&) override { m_last = message; }
  void ShowError(const std::string& message, const CAdminContact&) override {
    ++m_errors;
    m_last = message;
  }
  int m_errors = 0;
  std::string m_last;
};

std::string CsvFile(int words) {
  std::string csv;
  for (int i = 0; i < words; ++i) {
    csv += "Wort" + std::to_string(i) + ";Kat;word" + std::to_string(i) + ";cat\r\n";
  }
  return csv;
}

std::string StoreFile(int entries) {
  std::string bytes = import_fixtures::StoreHeader();
  for (int i = 0; i < entries; ++i) {
    bytes += import_fixtures::StoreEntryBytes(
        {import_fixtures::ServerId(i), "Eintrag" + std::to_string(i), "n", "entry" + std::to_string(i), "n"});
  }
  return bytes;
}

// The main window of the network edition: counts the errors it shows.
class CountingView : public IClientMainView {
 public:
  void ShowErrorDialog(const CErrorDialogContent& content) override {
    ++m_errors;
    m_last = content.message;
  }
  int m_errors = 0;
  std::string m_last;
};

// One import end to end; the seconds it took, or a negative value on failure.
double TimedImport(client_test::NetworkClient& client, CountingView& view, ImportKind kind, const fs::path& file,
                   int expected) {
  CountingPrompts prompts;
  const auto start = Clock::now();
  CImportModel dialog(kind, "DE", prompts);
  if (!dialog.BuildImportItems(file, [](const CImportEntryList&) { return true; })) return -1;
  userdic_test::NoAddonsPlatform platform;
  CUserDicAddonsModel addons("DE", prompts, platform, client.Model());
  if (!addons.OnImportItems(kind, dialog.GetItemsText()) || prompts.m_errors != 0 || view.m_errors != 0) {
    std::fprintf(stderr, "import failed: %s\n", (view.m_last.empty() ? prompts.m_last : view.m_last).c_str());
    return -1;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Check outside the measurement that every word arrived.
  CUserDictionaryModel model(client.Accessor(), prompts, "DE");
  model.LoadUserWords();
  if (static_cast<int>(model.GetRows().size()) != expected) {
    std::fprintf(stderr, "the server lists %zu words, not %d\n", model.GetRows().size(), expected);
    return -1;
  }
  return seconds;
}

void Report(const char* name, std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  std::printf("%-40s runs=%zu median=%.3f s max=%.3f s\n", name, seconds.size(), seconds[seconds.size() / 2],
              seconds.back());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5, words = 10000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--words") == 0) words = std::max(1, std::atoi(argv[i + 1]));
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);  // fonts and layout of the model's result pages
  RegisterUserDicTexts();
  std::printf("nproc=%u words=%d\n", std::thread::hardware_concurrency(), words);
  std::vector<double> csvTimes, storeTimes;
  for (int run = 0; run < runs; ++run) {
    for (const ImportKind kind : {ImportKind::kCsv, ImportKind::k2003}) {
      CountingView view;
      client_test::NetworkClient client("bench-import", view);
      std::string error;
      if (!client.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
      }
      const fs::path file = client.env.Path() / (kind == ImportKind::kCsv ? "words.csv" : "userdeen.txt");
      import_fixtures::WriteFile(file, kind == ImportKind::kCsv ? CsvFile(words) : StoreFile(words));
      const double seconds = TimedImport(client, view, kind, file, words);
      if (seconds < 0) return 1;
      std::printf("run %d %-6s %.3f s\n", run + 1, kind == ImportKind::kCsv ? "csv" : "store", seconds);
      (kind == ImportKind::kCsv ? csvTimes : storeTimes).push_back(seconds);
    }
  }
  Report("CSV import, end to end", csvTimes);
  Report("store file import, end to end", storeTimes);
  return 0;
}
