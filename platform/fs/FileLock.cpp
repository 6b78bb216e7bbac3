#include "platform/fs/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace platform {

FileLock::FileLock(const std::filesystem::path& file, std::chrono::milliseconds timeout) {
  const std::filesystem::path lockPath = file.string() + ".lock";
  // Close-on-exec keeps a started program from inheriting the descriptor, which would hold the
  // lock on after this process closes it.
  m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (m_fd < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
      m_locked = true;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    // Checked after the attempt, so a timeout of 0 still gets one try.
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

FileLock::~FileLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing releases the flock
}

HeldFileLock::HeldFileLock(const std::filesystem::path& file) : m_lockPath(file.string() + ".lock") {}

HeldFileLock::~HeldFileLock() { Close(); }

bool HeldFileLock::Open() {
  m_fd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  m_pid = ::getpid();
  return m_fd >= 0;
}

void HeldFileLock::Close() {
  // A child's copy shares the parent's lock: closing it leaves that alone,
  // and unlocking would not.
  if (m_locked && m_pid == ::getpid()) ::flock(m_fd, LOCK_UN);
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_locked = false;
}

// Compares device and inode, as the same path may by now name another file. A deleted lock file
// fails the stat and gives false.
bool HeldFileLock::StillNamed() const {
  struct stat named {}, held {};
  return ::stat(m_lockPath.c_str(), &named) == 0 && ::fstat(m_fd, &held) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

bool HeldFileLock::Acquire(std::chrono::milliseconds timeout) {
  if (m_locked && m_pid == ::getpid()) return true;
  if (m_fd >= 0 && m_pid != ::getpid()) Close();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (int reopened = 0;;) {
    if (m_fd < 0 && !Open()) return false;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
      m_locked = true;
      if (StillNamed()) return true;
      Close();  // deleted or replaced while we held it open: lock the file that is there now
      // Up to three replacements are retried even past the deadline; with a timeout of 0 the
      // fourth gives up.
      if (++reopened > 3 && std::chrono::steady_clock::now() >= deadline) return false;
      continue;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void HeldFileLock::Release() {
  if (!m_locked) return;
  // A forked child only clears its own flag, since unlocking would take the lock from the parent.
  if (m_pid == ::getpid()) ::flock(m_fd, LOCK_UN);
  m_locked = false;
}

}  // namespace platform
