#pragma once
// One thread that runs jobs one after the other, in the order they came, so
// that long work (large changes of user words) runs beside the event loops
// instead of on them. Stop (or the destructor) lets the running job finish
// and drops the jobs that wait.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CWorkQueue {
 public:
  CWorkQueue() = default;
  ~CWorkQueue() { Stop(); }
  CWorkQueue(const CWorkQueue&) = delete;
  CWorkQueue& operator=(const CWorkQueue&) = delete;

  // Queues `job` (the thread starts with the first); false once stopped.
  bool Post(std::function<void()> job);
  // Waits for the running job, drops the others; Post refuses from now on.
  void Stop();

 private:
  void Run();

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_jobs;
  bool m_stopping = false;
  std::thread m_thread;
};
