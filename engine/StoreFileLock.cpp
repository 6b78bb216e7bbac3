/*
 * Locks a store file through one reused object, rebuilt when the path changes.
 */
#include "engine/StoreFileLock.h"

#include "platform/fs/FileLock.h"

CStoreFileLock::CStoreFileLock() = default;
// Defaulted here because unique_ptr's deleter needs the complete HeldFileLock.
CStoreFileLock::~CStoreFileLock() = default;

bool CStoreFileLock::Acquire(const std::filesystem::path& file, std::chrono::milliseconds timeout) {
  if (!m_lock || m_lockFor != file) {
    m_lock = std::make_unique<platform::HeldFileLock>(file);
    m_lockFor = file;
  }
  // After a timeout m_lock stays for the next try.
  if (!m_lock->Acquire(timeout)) return false;
  m_held = true;
  return true;
}

void CStoreFileLock::Release() {
  if (!m_held) return;
  m_held = false;
  if (m_lock) m_lock->Release();
}
