#pragma once
// CStoreFileLock: the inter-process lock of a store file ("<file>.lock",
// platform::HeldFileLock), kept open between uses and made again when the
// store's file changes. Not thread-safe: its owner serialises the calls.
#include <chrono>
#include <filesystem>
#include <memory>

namespace platform {
class HeldFileLock;
}

class CStoreFileLock {
 public:
  CStoreFileLock();
  ~CStoreFileLock();
  CStoreFileLock(const CStoreFileLock&) = delete;
  CStoreFileLock& operator=(const CStoreFileLock&) = delete;

  // Takes the lock of `file` within `timeout`; false when it could not be had.
  bool Acquire(const std::filesystem::path& file, std::chrono::milliseconds timeout);
  // Lets the lock go; nothing when it is not held.
  void Release();
  bool Held() const { return m_held; }

 private:
  std::unique_ptr<platform::HeldFileLock> m_lock;
  std::filesystem::path m_lockFor;  // the file m_lock was made for
  bool m_held = false;
};
