#pragma once
// An exclusive lock between processes on a file's companion lock file
// ("<file>.lock"), held with flock so the kernel releases it when the holder
// dies. Used wherever two processes could write the same user-data file.
#include <chrono>
#include <filesystem>

namespace platform {

class FileLock {
 public:
  // Tries for at most `timeout` to take the lock on `file`; check Locked().
  FileLock(const std::filesystem::path& file, std::chrono::milliseconds timeout);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Locked() const { return m_locked; }

 private:
  int m_fd = -1;
  bool m_locked = false;
};

}  // namespace platform
