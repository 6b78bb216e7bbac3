#pragma once
// One thread that runs jobs one after the other, so that long work (large
// changes of user words) runs beside the event loops instead of on them.
// Small jobs run in the order they came, and go ahead of the large ones
// waiting (a change of one word waits for the job under way, and at most one
// large one); large ones run in the order they came, each once at most
// kSmallAheadOfLarge small ones went ahead of it, so that a stream of small
// changes delays a large one only so long. Stop (or the destructor) lets the
// running job finish and drops the jobs that wait.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CWorkQueue {
 public:
  enum class Size { kSmall, kLarge };
  static constexpr int kSmallAheadOfLarge = 16;

  CWorkQueue() = default;
  ~CWorkQueue() { Stop(); }
  CWorkQueue(const CWorkQueue&) = delete;
  CWorkQueue& operator=(const CWorkQueue&) = delete;

  // Queues `job` (the thread starts with the first); false once stopped.
  bool Post(std::function<void()> job, Size size = Size::kSmall);
  // Waits for the running job, drops the others; Post refuses from now on.
  void Stop();

 private:
  void Run();

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_small;
  std::deque<std::function<void()>> m_large;
  bool m_stopping = false;
  int m_passedLarge = 0;  // small ones that went ahead of the first large one waiting
  std::thread m_thread;
};
