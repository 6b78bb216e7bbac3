/*
 * Callers queue jobs under one mutex; a single thread takes each out under it but runs it
 * unlocked, so a job may itself post.
 */
#include "server/WorkQueue.h"

bool CWorkQueue::Post(std::function<void()> job, Size size) {
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_stopping) return false;
    (size == Size::kSmall ? m_small : m_large).push_back(std::move(job));
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
  }
  m_wake.notify_one();
  return true;
}

void CWorkQueue::Stop() {
  // Declared outside the lock's scope, so the dropped jobs' destructors run after the mutex is
  // released.
  std::deque<std::function<void()>> dropped;
  std::deque<std::function<void()>> droppedLarge;
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_stopping = true;
    dropped.swap(m_small);
    droppedLarge.swap(m_large);
  }
  m_wake.notify_one();
  if (m_thread.joinable()) m_thread.join();
}

void CWorkQueue::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(m_lock);
      m_wake.wait(lock, [this] { return m_stopping || !m_small.empty() || !m_large.empty(); });
      if (m_stopping) return;
      const bool large = !m_large.empty() && (m_small.empty() || m_passedLarge >= kSmallAheadOfLarge);
      // With both queues filled, sixteen small picks raise the count to 16; the next pick is large
      // and resets it.
      m_passedLarge = large || m_large.empty() ? 0 : m_passedLarge + 1;
      std::deque<std::function<void()>>& next = large ? m_large : m_small;
      job = std::move(next.front());
      next.pop_front();
    }
    job();
  }
}
