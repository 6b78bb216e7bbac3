#include "server/WorkQueue.h"

bool CWorkQueue::Post(std::function<void()> job) {
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_stopping) return false;
    m_jobs.push_back(std::move(job));
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
  }
  m_wake.notify_one();
  return true;
}

void CWorkQueue::Stop() {
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_stopping = true;
    dropped.swap(m_jobs);
  }
  m_wake.notify_one();
  if (m_thread.joinable()) m_thread.join();
}

void CWorkQueue::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(m_lock);
      m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
      if (m_stopping) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    job();
  }
}
