/*
 * Sets up the pthread lock with the kind that prefers waiting writers; the attributes are needed
 * only until the lock is initialised.
 */
#include "server/RequestLock.h"

CRequestLock::CRequestLock() {
  pthread_rwlockattr_t attributes;
  pthread_rwlockattr_init(&attributes);
  pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
  pthread_rwlock_init(&m_lock, &attributes);
  pthread_rwlockattr_destroy(&attributes);
}

CRequestLock::~CRequestLock() { pthread_rwlock_destroy(&m_lock); }
