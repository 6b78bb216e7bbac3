// quicksearch_bench: from the hot key pressed to the results ready, without
// the waits the capture prescribes (the pauses around the synthetic keys and
// between clipboard polls), for the intranet build (a page on loopback) and
// the accessor build (the real accessor on the fixture set, engine in its
// process). Runs on an Xvfb of its own: a target application holds the word,
// the hot key is pressed through XTest, the model captures, searches and fills
// its lists. Prints count, median and 99th percentile in milliseconds.
//   quicksearch_bench [--rounds N]
#include <signal.h>
#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/testing/ProgramSupport.h"
#include "quicksearch/AccessorBackend.h"
#include "quicksearch/IntranetBackend.h"
#include "quicksearch/PasswordStore.h"
#include "quicksearch/QtClipboard.h"
#include "quicksearch/QtEventLoop.h"
#include "quicksearch/QuickSearchModel.h"
#include "quicksearch/X11Desktop.h"
#include "quicksearch/X11HotKeys.h"
#include "quicksearch/tests/quicksearch_support.h"
#include "quicksearch/tests/x11/x11_support.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// A window that only notes when a search has filled the lists.
class BenchView : public qs_test::RecordingView {
 public:
  void FocusTranslationList() override { ++m_searches; }
  int m_searches = 0;
};

void Report(const char* name, std::vector<double> ms) {
  if (ms.empty()) {
    std::printf("%-36s no samples\n", name);
    return;
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  const double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  std::printf("%-36s n=%zu median=%.2f ms p99=%.2f ms\n", name, ms.size(), median, p99);
}

// Presses the hot key `rounds` times; the time to the filled lists without the prescribed pauses.
std::vector<double> Measure(CQuickSearchModel& model, BenchView& view, CQtEventLoop& loop, CX11Desktop& keyboard,
                            int rounds) {
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    const int before = view.m_searches;
    loop.ResetSlept();
    const auto start = Clock::now();
    for (std::uint8_t vk : {VK_CONTROL, VK_SHIFT, std::uint8_t{'D'}}) keyboard.SendKey(vk, true);
    for (std::uint8_t vk : {std::uint8_t{'D'}, VK_SHIFT, VK_CONTROL}) keyboard.SendKey(vk, false);
    if (!qs_x11::PumpUntil([&] { return view.m_searches > before && !model.IsBusy(); }, 30000)) {
      std::fprintf(stderr, "round %d: no result\n", i);
      break;
    }
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!view.m_messages.empty()) {
      std::fprintf(stderr, "round %d: %s\n", i, view.m_messages.back().first.c_str());
      break;
    }
    ms.push_back(total - static_cast<double>(loop.GetSleptMs()));
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
  }
  const platform::testing::XvfbServer xvfb;
  if (xvfb.Display().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  ::setenv("DISPLAY", xvfb.Display().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  QApplication app(argc, argv);

  // The accessor environment first: it points the registry at its folder.
  accessor_test::Environment env("qs-bench");
  const std::filesystem::path program = env.Path() / "prog";
  if (!accessor_test::MakeWorkstationFolder(program)) return 1;
  accessor_test::InstallAccessor(program);
  if (accessor_test::RunProgram((program / "KelmoradAccessor").string(), {"-RegServer"}) != 0) return 1;
  InitQuickSearchProcess();
  StoreQuickSearchCredentials("anna", "pw");

  qs_test::HttpResponder page;
  page.Reply("/asp/OfficeInt.asp",
             qs_test::ReplyXml("1", "S", {{"Haus", "n", {"house", "home"}}, {"Hausboot", "", {"houseboat"}}}));
  qs_x11::ChildProgram target(QUICKSEARCH_TEST_TARGET, {"--edit", "Haus"});
  const std::optional<std::string> ready = target.WaitLine("READY ");
  if (!ready) {
    std::fprintf(stderr, "the target application did not start\n");
    return 1;
  }
  qs_x11::RunPumping("/usr/bin/xdotool", {"windowfocus", "--sync", ready->substr(6)});

  CX11Desktop desktop, keyboard;
  CX11HotKeys hotKeys;
  CQtClipboard clipboard;
  CQtEventLoop loop;
  BenchView view;
  view.m_windowId = 0;
  CQuickSearchModel model(view, desktop, clipboard, hotKeys, loop);
  model.OnInitDialog();
  std::printf("quick search, hot key to results, without the prescribed waits; %d CPUs\n",
              static_cast<int>(std::thread::hardware_concurrency()));

  model.SetBackend(std::make_unique<CIntranetBackend>(model, page.BaseUrl()));
  Measure(model, view, loop, keyboard, 3);  // warm-up
  Report("intranet (loopback page)", Measure(model, view, loop, keyboard, rounds));

  auto accessor = std::make_unique<CAccessorBackend>(model);
  CAccessorBackend* accessorBackend = accessor.get();
  model.SetBackend(std::move(accessor));
  Measure(model, view, loop, keyboard, 3);
  Report("accessor (workstation engine)", Measure(model, view, loop, keyboard, rounds));
  const pid_t server = accessorBackend->ServerProcessId();
  model.Disconnect();
  if (server > 0 && !accessor_test::WaitProcessGone(server)) ::kill(server, SIGKILL);
  return 0;
}
