// A local server inside the test process: one call at a time, locks, and
// replies a member defers.
#include "platform/tests/automation_support.h"

#include <functional>
#include <utility>

namespace platform {
namespace {

using namespace automation_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// ---- a server inside the test process ---------------------------------

// Registers `progId` for the class `clsid` of a server this process runs (a
// start by the registration would fail).
void RegisterInProcessClass(const std::string& progId, const std::string& clsid) {
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(HKEY_CLASSES_ROOT, progId + "\\CLSID", key), RegResult::Ok);
  ASSERT_EQ(key.SetString("", clsid), RegResult::Ok);
  ASSERT_EQ(RegistryKey::Create(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\LocalServer32", key), RegResult::Ok);
  ASSERT_EQ(key.SetString("", "/nonexistent/never-started"), RegResult::Ok);
}

// A member that runs a local event loop (as a blocking backend wait does)
// must not let another caller's call run inside it; class locks hold the
// server as objects do.
TEST_F(AutomationTest, InProcessServerRunsOneCallAtATimeAndHonoursLocks) {
  constexpr const char* kClsid = "{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}";
  ASSERT_NO_FATAL_FAILURE(RegisterInProcessClass("Test.InProcess", kClsid));
  int argc = 1;
  char name[] = "platform_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  std::vector<std::string> events;  // touched on the main thread only
  int active = 0;
  int most = 0;
  std::atomic<bool> slowRunning{false};
  bool shutDown = false;

  class CProbe : public CDispatchObject {
   public:
    CProbe(std::vector<std::string>& events, int& active, int& most, std::atomic<bool>& slowRunning) {
      m_members.AddMethod(1, "Slow", {}, VT_EMPTY, [&](auto, CVariant&) {
        most = std::max(most, ++active);
        events.push_back("slow begins");
        slowRunning = true;
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        events.push_back("slow ends");
        --active;
        return S_OK;
      });
      m_members.AddMethod(2, "Fast", {}, VT_EMPTY, [&](auto, CVariant&) {
        most = std::max(most, ++active);
        events.push_back("fast");
        --active;
        return S_OK;
      });
    }
  };

  CLocalServer::Options options;
  options.startGrace = std::chrono::milliseconds(60000);
  CLocalServer server(options);
  server.SetShutdownHandler([&] {
    shutDown = true;
    app.quit();
  });
  std::string error;
  ASSERT_TRUE(server.RegisterClassObject(
      kClsid, [&] { return std::make_unique<CProbe>(events, active, most, slowRunning); }, error))
      << error;
  server.LockServer(true);
  // The bound on the whole test, ended with it, so it never fires into a later one.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { app.exit(1); });
  guard.start(120000);

  std::atomic<int> failures{0};
  std::thread callers([&] {
    COleDispatchDriver slow;
    COleDispatchDriver fast;
    if (!slow.CreateDispatch("Test.InProcess") || !fast.CreateDispatch("Test.InProcess")) {
      ++failures;
    } else {
      std::thread slowCall([&] {
        if (slow.InvokeHelper(1, kMethod, VT_EMPTY, nullptr, {}) != S_OK) ++failures;
      });
      while (!slowRunning) std::this_thread::sleep_for(1ms);
      if (fast.InvokeHelper(2, kMethod, VT_EMPTY, nullptr, {}) != S_OK) ++failures;
      slowCall.join();
    }
    slow.ReleaseDispatch();
    fast.ReleaseDispatch();
    // Once the server has taken both releases (it holds no object), the lock
    // still holds it.
    QMetaObject::invokeMethod(&app, [&] {
      auto* released = new QTimer(&app);
      QObject::connect(released, &QTimer::timeout, [&, released] {
        if (server.ObjectCount() > 0) return;
        released->stop();
        events.push_back(shutDown ? "ended early" : "still serving");
        server.LockServer(false);
      });
      released->start(1);
    }, Qt::QueuedConnection);
  });
  const int code = QCoreApplication::exec();
  callers.join();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(shutDown);
  EXPECT_EQ(most, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"slow begins", "slow ends", "fast", "still serving"}));
  EXPECT_TRUE(server.IsShutDown());
  std::filesystem::path folder;
  ASSERT_TRUE(AutomationRuntimeFolder(folder, error));
  EXPECT_FALSE(fs::exists(ServerSocketPath(folder, kClsid))) << "the socket goes with the server";
}


// A member that defers its reply (a timer completes it) keeps only its own
// caller waiting; a caller that leaves meanwhile ends the wait with its object.
// The first wait's timer is long and the other caller's call ends it, so
// that call comes first on a busy machine as on a quiet one.
TEST_F(AutomationTest, DeferredRepliesKeepOnlyTheirCallerWaiting) {
  constexpr const char* kClsid = "{1B2C3D4E-5F60-4A7B-8C9D-0E1F2A3B4C5D}";
  ASSERT_NO_FATAL_FAILURE(RegisterInProcessClass("Test.Deferred", kClsid));
  int argc = 1;
  char name[] = "platform_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  std::vector<std::string> events;  // touched on the main thread only
  std::atomic<int> waits{0};
  std::atomic<int> releases{0};
  std::function<void()> endWait;  // ends the wait begun last (main thread only)

  class CWaiter : public CDispatchObject {
   public:
    CWaiter(std::vector<std::string>& events, std::atomic<int>& waits, std::atomic<int>& releases,
            std::function<void()>& endWait)
        : m_events(events), m_releases(releases) {
      m_members.AddMethod(1, "Wait", {VT_I4}, VT_I4, [&, this](std::span<const CVariant> args, CVariant&) {
        std::shared_ptr<CDeferredReply> reply = CLocalServer::DeferReply();
        if (!reply) return E_FAIL;
        events.push_back("wait begins");
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &QTimer::timeout, [&, reply] {
          events.push_back("wait ends");
          reply->Complete(S_OK, CVariant(std::int32_t{42}));
        });
        m_timer->start(args[0].I4());
        endWait = [timer = m_timer.get()] { timer->start(0); };
        ++waits;
        return S_OK;
      });
      m_members.AddMethod(2, "Fast", {}, VT_EMPTY, [&](auto, CVariant&) {
        events.push_back("fast");
        if (endWait) std::exchange(endWait, nullptr)();
        return S_OK;
      });
    }
    ~CWaiter() override {
      m_events.push_back("released");
      ++m_releases;
    }

   private:
    std::vector<std::string>& m_events;
    std::atomic<int>& m_releases;
    std::unique_ptr<QTimer> m_timer;
  };

  CLocalServer server;
  bool shutDown = false;
  server.SetShutdownHandler([&] {
    shutDown = true;
    app.quit();
  });
  std::string error;
  ASSERT_TRUE(server.RegisterClassObject(
      kClsid, [&] { return std::make_unique<CWaiter>(events, waits, releases, endWait); }, error))
      << error;
  // The bound on the whole test, ended with it, so it never fires into a later one.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { app.exit(1); });
  guard.start(120000);

  std::atomic<int> failures{0};
  std::thread callers([&] {
    COleDispatchDriver waiter;
    COleDispatchDriver fast;
    if (!waiter.CreateDispatch("Test.Deferred") || !fast.CreateDispatch("Test.Deferred")) {
      ++failures;
      return;
    }
    std::thread waitCall([&] {
      CVariant result;
      if (waiter.InvokeHelper(1, kMethod, VT_I4, &result, {CVariant(std::int32_t{600000})}) != S_OK ||
          result.I4() != 42) {
        ++failures;
      }
    });
    while (waits < 1) std::this_thread::sleep_for(1ms);
    if (fast.InvokeHelper(2, kMethod, VT_EMPTY, nullptr, {}) != S_OK) ++failures;
    waitCall.join();

    // A script caller waits for a minute and is killed meanwhile.
    Child script;
    if (!script.Start({AUTOMATION_AUTOCALL, "Test.Deferred", "Wait", "60000"})) ++failures;
    if (!WaitFor([&] { return waits == 2; }, 60s)) ++failures;
    ::kill(script.pid, SIGKILL);
    script.Wait(60s);
    if (!WaitFor([&] { return releases == 1; }, 60s)) ++failures;
    waiter.ReleaseDispatch();
    fast.ReleaseDispatch();
  });
  const int code = QCoreApplication::exec();
  callers.join();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(shutDown);
  EXPECT_EQ(events, (std::vector<std::string>{"wait begins", "fast", "wait ends", "wait begins", "released",
                                              "released", "released"}));
  // Outside a server's call there is nothing to defer.
  EXPECT_EQ(CLocalServer::DeferReply(), nullptr);
}

}  // namespace
}  // namespace platform
