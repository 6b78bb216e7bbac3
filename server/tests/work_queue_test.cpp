// The change thread's queue: small jobs go ahead of large ones, but only so
// many of them ahead of one large job.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "server/WorkQueue.h"

namespace {

TEST(WorkQueueTest, SmallJobsGoAheadOfALargeOneOnlySoMany) {
  std::mutex lock;
  std::condition_variable changed;
  bool started = false;
  bool open = false;
  std::vector<std::string> ran;
  CWorkQueue queue;
  // Opened when the test ends, also when it failed: the queue waits for the job under way.
  struct Opener {
    std::mutex& lock;
    std::condition_variable& changed;
    bool& open;
    ~Opener() {
      const std::lock_guard<std::mutex> hold(lock);
      open = true;
      changed.notify_all();
    }
  } opener{lock, changed, open};
  // The first job holds the thread until everything else is queued.
  ASSERT_TRUE(queue.Post([&] {
    std::unique_lock<std::mutex> hold(lock);
    started = true;
    changed.notify_all();
    changed.wait(hold, [&] { return open; });
  }));
  {
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(60), [&] { return started; }));
  }
  auto job = [&](std::string name) {
    return [&, name] {
      const std::lock_guard<std::mutex> hold(lock);
      ran.push_back(name);
      changed.notify_all();
    };
  };
  constexpr int kAhead = CWorkQueue::kSmallAheadOfLarge;
  const int smalls = 3 * kAhead;
  ASSERT_TRUE(queue.Post(job("L1"), CWorkQueue::Size::kLarge));
  ASSERT_TRUE(queue.Post(job("L2"), CWorkQueue::Size::kLarge));
  for (int i = 0; i < smalls; ++i) ASSERT_TRUE(queue.Post(job("s" + std::to_string(i))));
  {
    const std::lock_guard<std::mutex> hold(lock);
    open = true;
    changed.notify_all();
  }
  std::unique_lock<std::mutex> hold(lock);
  ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(60), [&] { return ran.size() == smalls + 2u; }));
  // kAhead small ones, the first large one, kAhead more, the second, the rest.
  std::vector<std::string> expected;
  for (int i = 0; i < smalls; ++i) {
    if (i == kAhead) expected.push_back("L1");
    if (i == 2 * kAhead) expected.push_back("L2");
    expected.push_back("s" + std::to_string(i));
  }
  EXPECT_EQ(ran, expected);
}

}  // namespace
