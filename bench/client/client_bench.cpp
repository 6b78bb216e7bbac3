// client_bench: how long a user of the desktop client waits for a page.
//   1. workstation edition (the engine runs in the accessor) and
//   2. network edition (the accessor forwards to DictHost on loopback):
//      a lexicon search from the request to the generated HTML page, and to
//      the two filled rich-text pages, through the real accessor with the
//      client's own wait rule (first look at once, then every 50 ms);
//   3. the client's own share: reading a captured reply of each view's page
//      size and drawing it (an accessor stand-in that answers at once).
// Prints count, median and 99th percentile in milliseconds.
//   client_bench [--searches N] [--data FOLDER]   (FOLDER: compiled sets with
//   their Kelmorad.key, e.g. build/release/data; default: the test fixture)
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "client/ClientMainModel.h"
#include "client/ClientRegistry.h"
#include "client/tests/session_support.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"
#include "testing/ServerSupport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kWords = {"Haus", "Baum", "Abend", "gehen", "Zug", "Buch", "Apfel", "Berg",
                                         "Dach", "Fuß", "Bett", "Arm", "Straße", "gut", "Weib", "mit"};

void Report(const char* name, std::vector<double>& ms, double records) {
  if (ms.empty()) {
    std::printf("%-50s no samples\n", name);
    return;
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  const double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  std::printf("%-50s n=%zu median=%.2f ms p99=%.2f ms (%.0f records a reply)\n", name, ms.size(), median, p99,
              records);
}

// Runs `searches` lexicon searches in `view` and measures each.
void MeasureSearches(CClientMainModel& model, int view, int searches, const char* name) {
  model.SetView(view);
  std::vector<double> ms;
  double records = 0;
  for (int i = 0; i < searches; ++i) {
    const CSearchRequest request(model.DictLanguage(), kWords[static_cast<std::size_t>(i) % kWords.size()], "", "up",
                                 "0", "", model.PageSize(), REQUEST_LINK);
    const auto start = Clock::now();
    if (!model.Search(request)) {
      std::fprintf(stderr, "%s: search failed\n", name);
      return;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    records += static_cast<double>(model.Results().Size());
  }
  Report(name, ms, searches > 0 ? records / searches : 0);
}

// The text rectangle of each rich-text page of a window of the default size.
void DefaultLayout(CClientMainModel& model) {
  model.SetRichPageSize(310, 360);
  model.SetResultAreaWidth(790);
}

struct Client {
  explicit Client(const fs::path& folder) : session(folder, view) { DefaultLayout(*session.model); }
  bool Start() { return session.Start(); }
  IClientMainView view;
  client_test::ClientSession session;
};

// An accessor that answers every search at once with one captured reply.
class ReplayAccessor : public ICOMConnectionDriver {
 public:
  explicit ReplayAccessor(std::string reply) : m_reply(std::move(reply)) {}
  bool Create(HRESULT*) override { return true; }
  bool HasObject() const override { return true; }
  std::string Login(const std::string&) override { return Ok(std::string()); }
  std::int32_t GetLoginFinished() override { return Ok(1); }
  std::int32_t GetHasErrors() override { return Ok(0); }
  std::int32_t GetIsConnected() override { return Ok(1); }
  std::string Search(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&, const std::string&, std::int32_t) override {
    return Ok(std::string());
  }
  std::int32_t GetSearchFinished() override { return Ok(1); }
  std::string GetSearchResult(const std::string&) override { return Ok(m_reply); }
  std::string GetAppType() override { return Ok(std::string("EP")); }
  std::string GetAppName() override { return Ok(std::string()); }
  std::string GetDicName() override { return Ok(std::string()); }

 private:
  template <class T>
  T Ok(T value) {
    SetLastCallResult(platform::S_OK);
    return value;
  }
  std::string m_reply;
};

void MeasureClientShare(const fs::path& folder, const std::string& htmlReply, const std::string& richReply,
                        int searches) {
  for (const auto& [viewId, reply, name] :
       {std::tuple{VIEW_HTML, htmlReply, "client share: captured reply -> HTML page"},
        std::tuple{VIEW_RICHTEXT, richReply, "client share: captured reply -> rich-text pages"}}) {
    ReplayAccessor accessor(reply);
    IClientMainView view;
    CThreadClock clock;
    CClientMainModel::Options options;
    options.programFolder = folder.string() + "/";
    CClientMainModel model(view, accessor, clock, options);
    DefaultLayout(model);
    CDetachedStarter starter;
    model.InitDialog(starter);
    model.OnTimer(TIMER_LOGIN);
    MeasureSearches(model, viewId, searches, name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int searches = 200;
  std::string data;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--searches") == 0) searches = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--data") == 0) data = fs::absolute(argv[i + 1]).string();
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);  // fonts and layout of the rich-text pages
  std::printf("dictionary: %s\n", data.empty() ? "test fixture" : data.c_str());

  accessor_test::Environment env("client-bench");
  client::SharedValue("Settings\\", "language").WriteString("DE");
  client::ClientValue("Settings\\", "dictsourcelanguage").WriteString("DE");

  // Workstation edition.
  std::string htmlReply, richReply;
  {
    const fs::path server = env.Path() / "ws" / "Server";
    accessor_test::WriteConfig(server, accessor_test::WorkstationConfig());
    if (!client_test::PutDictionarySets(server, data)) {
      std::fprintf(stderr, "no dictionary sets\n");
      return 1;
    }
    accessor_test::InstallAccessor(server);
    fs::create_directories(env.Path() / "ws" / "Client");
    Client client(env.Path() / "ws" / "Client");
    if (!client.Start()) {
      std::fprintf(stderr, "workstation client did not log in\n");
      return 1;
    }
    // The pages of "Haus" in each view's page size, for the client's share.
    CClientMainModel& model = *client.session.model;
    const auto capture = [&](int view) {
      model.SetView(view);
      model.Search(CSearchRequest("DE", "Haus", "", "up", "0", "", model.PageSize(), REQUEST_LINK));
      return model.LastReply();
    };
    htmlReply = capture(VIEW_HTML);
    richReply = capture(VIEW_RICHTEXT);
    MeasureSearches(model, VIEW_HTML, searches, "workstation: search -> HTML page");
    MeasureSearches(model, VIEW_RICHTEXT, searches, "workstation: search -> rich-text pages");
  }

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
    fs::create_directories(env.Path() / "nw" / "Client");
    Client client(env.Path() / "nw" / "Client");
    if (!client.Start()) {
      std::fprintf(stderr, "network client did not log in\n");
      return 1;
    }
    MeasureSearches(*client.session.model, VIEW_HTML, searches, "network: search -> HTML page");
    MeasureSearches(*client.session.model, VIEW_RICHTEXT, searches, "network: search -> rich-text pages");
  }

  MeasureClientShare(env.Path() / "ws" / "Client", htmlReply, richReply, searches);
  return 0;
}
