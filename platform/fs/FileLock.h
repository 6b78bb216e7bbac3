#pragma once
// An exclusive lock between processes on a file's companion lock file
// ("<file>.lock"), held with flock so the kernel releases it when the holder
// dies. Used wherever two processes could write the same user-data file.
#include <chrono>
#include <filesystem>
#include <string>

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

// The same lock for an owner that takes it again and again (once per search,
// say): the lock file stays open between turns, so a turn costs a flock and a
// look at the lock file's name rather than an open and a close. A lock file
// deleted or replaced meanwhile is opened anew, so the lock is always held on
// the file other processes see; a forked child opens its own. Not thread-safe:
// one owner, which serialises its turns itself.
class HeldFileLock {
 public:
  explicit HeldFileLock(const std::filesystem::path& file);
  ~HeldFileLock();
  HeldFileLock(const HeldFileLock&) = delete;
  HeldFileLock& operator=(const HeldFileLock&) = delete;

  // Tries for at most `timeout` to take the lock; true when it is held.
  bool Acquire(std::chrono::milliseconds timeout);
  // Lets the lock go (the file stays open); nothing when it is not held.
  void Release();
  bool Locked() const { return m_locked; }

 private:
  bool Open();
  void Close();
  bool StillNamed() const;  // the lock path still names the open file

  std::string m_lockPath;
  int m_fd = -1;
  int m_pid = 0;  // the process that opened m_fd
  bool m_locked = false;
};

}  // namespace platform
