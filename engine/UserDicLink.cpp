/*
 * Gives a request the store of its user, locked for as long as a Lock object lives, and makes the
 * time text that new ids begin with.
 */
#include "engine/UserDicLink.h"

#include <ctime>

#include "engine/UserDicStore.h"

CUserDicLink::Lock::Lock(const CUserDicLink& link, const std::string& userDocument, Use use) : m_use(use) {
  if (link.m_store == nullptr) return;
  CUserDicBase* store = link.m_store->GetUserStore(userDocument);
  if (store == nullptr) return;
  if (use == Use::kRead) {
    if (!store->LockForReading(link.m_lockTimeoutMs)) return;
    // The direction belongs to the store, not to this object, so it is set again after each
    // locking.
    store->SetReversed(link.m_reversed);
  } else if (!store->BeginChanges(link.m_lockTimeoutMs)) {
    return;
  }
  // Set once the lock is held, so the destructor releases nothing after a failed attempt.
  m_store = store;
}

CUserDicLink::Lock::~Lock() {
  if (m_store == nullptr) return;
  if (m_use == Use::kRead) {
    m_store->UnlockAfterReading();
  } else {
    m_store->EndChanges();
  }
}

std::string CUserDicLink::IdTime() const {
  if (m_idTimeSource) return m_idTimeSource();
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%y%m%d%H%M%S", &tm);
  return text;
}
