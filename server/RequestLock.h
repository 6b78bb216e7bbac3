#pragma once
// The server object's reader-writer lock. Readers (searches) may hold it
// side by side; a writer (a change of user words, a login, a system task)
// that waits keeps new readers out, so that a steady stream of searches on
// many threads cannot hold a writer up for ever (the default lock of the C
// library lets readers in ahead of waiting writers). Not recursive: a
// thread holding it must not take it again. Meets the standard's
// Lockable and SharedLockable requirements (std::unique_lock, std::shared_lock).
#include <pthread.h>

class CRequestLock {
 public:
  CRequestLock();
  ~CRequestLock();
  CRequestLock(const CRequestLock&) = delete;
  CRequestLock& operator=(const CRequestLock&) = delete;

  void lock() { pthread_rwlock_wrlock(&m_lock); }
  bool try_lock() { return pthread_rwlock_trywrlock(&m_lock) == 0; }
  void unlock() { pthread_rwlock_unlock(&m_lock); }
  void lock_shared() { pthread_rwlock_rdlock(&m_lock); }
  bool try_lock_shared() { return pthread_rwlock_tryrdlock(&m_lock) == 0; }
  void unlock_shared() { pthread_rwlock_unlock(&m_lock); }

 private:
  pthread_rwlock_t m_lock;
};
