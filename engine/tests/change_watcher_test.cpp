// The change watcher: a watched file written, replaced or removed counts as a
// change, a neighbour in the same folder does not; TakeChanged forgets what it
// reported; and a change finished before a thread polls is seen by that
// thread even while other threads are reading the events.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/ChangeWatcher.h"

namespace fs = std::filesystem;

namespace {

class ChangeWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() /
            ("kelmorad-watcher-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    Write(m_dir / "watched", "one");
  }
  void TearDown() override { fs::remove_all(m_dir); }

  static void Write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }

  fs::path m_dir;
};

TEST_F(ChangeWatcherTest, WatchedFileCountsAndItsNeighbourDoesNot) {
  struct Case {
    const char* what;
    void (*change)(const fs::path& dir);
    bool counts;
  };
  const Case cases[] = {
      {"written in place", [](const fs::path& dir) { Write(dir / "watched", "two"); }, true},
      {"replaced by a rename",
       [](const fs::path& dir) {
         Write(dir / "new", "three");
         fs::rename(dir / "new", dir / "watched");
       },
       true},
      {"removed", [](const fs::path& dir) { fs::remove(dir / "watched"); }, true},
      {"a neighbour written", [](const fs::path& dir) { Write(dir / "other", "x"); }, false},
  };
  for (const Case& c : cases) {
    Write(m_dir / "watched", "one");
    CChangeWatcher watcher;
    ASSERT_TRUE(watcher.Watch({m_dir / "watched"}));
    EXPECT_FALSE(watcher.Poll()) << c.what;
    c.change(m_dir);
    EXPECT_EQ(watcher.Poll(), c.counts) << c.what;
    // Poll keeps reporting; TakeChanged reports once.
    EXPECT_EQ(watcher.Poll(), c.counts) << c.what;
    EXPECT_EQ(watcher.TakeChanged(), c.counts) << c.what;
    EXPECT_FALSE(watcher.TakeChanged()) << c.what;
    EXPECT_FALSE(watcher.Poll()) << c.what;
  }
}

TEST_F(ChangeWatcherTest, StoppedWatcherReportsNothing) {
  CChangeWatcher watcher;
  EXPECT_FALSE(watcher.Poll());
  ASSERT_TRUE(watcher.Watch({m_dir / "watched"}));
  Write(m_dir / "watched", "two");
  watcher.Stop();
  EXPECT_FALSE(watcher.Poll());
  EXPECT_FALSE(watcher.IsWatching());
}

// Threads poll without pause, as event loops do; after each change the main
// thread tells them, and every thread's next Poll must report it, also when
// another thread has just read the event and not yet counted it.
TEST_F(ChangeWatcherTest, ChangeFinishedBeforeAPollIsSeenByEveryThread) {
  CChangeWatcher watcher;
  ASSERT_TRUE(watcher.Watch({m_dir / "watched"}));
  constexpr int kThreads = 4;
  constexpr int kRounds = 300;
  std::atomic<int> round{0};
  std::atomic<int> seen{0};
  std::atomic<int> missed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> pollers;
  for (int t = 0; t < kThreads; ++t) {
    pollers.emplace_back([&] {
      int done = 0;
      while (!stop.load()) {
        const int now = round.load();
        const bool changed = watcher.Poll();
        if (now != done) {
          if (!changed) ++missed;
          done = now;
          ++seen;
        }
      }
    });
  }
  for (int r = 1; r <= kRounds; ++r) {
    Write(m_dir / "watched", std::to_string(r));
    seen = 0;
    round = r;
    while (seen.load() < kThreads) std::this_thread::yield();
    EXPECT_TRUE(watcher.TakeChanged());
  }
  stop = true;
  for (std::thread& poller : pollers) poller.join();
  EXPECT_EQ(missed.load(), 0);
}

}  // namespace
