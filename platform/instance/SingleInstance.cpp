/*
 * Lets one process at a time hold a name, through an exclusive flock on a file in the runtime
 * folder. Taking a lock and asking about it build the file path the same way, so two processes see
 * each other's locks when their environment and user lead them to the same folder. The open
 * descriptor carries the lock for the life of the object.
 */
#include "platform/instance/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/fs/Locations.h"

namespace platform {

namespace {

// Creates `folder` with `mode` when missing; true when it is then a real
// folder (no symbolic link) owned by this user or root.
bool UsableFolder(const std::filesystem::path& folder, mode_t mode) {
  if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) return false;
  struct stat info {};
  // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  return info.st_uid == ::geteuid() || info.st_uid == 0;
}

std::filesystem::path LockFile(std::string_view name) {
  const std::filesystem::path folder = RuntimeFolder();
  if (folder.empty()) return {};
  return folder / (std::string(name) + ".lock");
}

}  // namespace

std::filesystem::path RuntimeFolder() {
  if (const char* own = std::getenv("KELMORAD_RUNTIME_DIR"); own && *own) {
    std::error_code ec;
    std::filesystem::create_directories(own, ec);
    return std::filesystem::is_directory(own, ec) ? std::filesystem::path(own) : std::filesystem::path();
  }
  if (::geteuid() == 0) {
    const std::filesystem::path folder = UnderPlatformRoot("/run/kelmorad");
    std::error_code ec;
    // mkdir in UsableFolder makes one level, so a moved platform root needs its parents made
    // first.
    if (folder.parent_path() != "/run") std::filesystem::create_directories(folder.parent_path(), ec);
    if (UsableFolder(folder, 0755)) return folder;
  }
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
    const std::filesystem::path folder = std::filesystem::path(xdg) / "kelmorad";
    if (UsableFolder(folder, 0700)) return folder;
  }
  const std::filesystem::path folder = "/tmp/kelmorad-" + std::to_string(::geteuid());
  struct stat info {};
  // UsableFolder also accepts a folder of root; below /tmp it must be this user's own.
  if (UsableFolder(folder, 0700) && ::lstat(folder.c_str(), &info) == 0 && info.st_uid == ::geteuid()) {
    return folder;
  }
  return {};
}

SingleInstanceLock::SingleInstanceLock(std::string_view name) {
  const std::filesystem::path file = LockFile(name);
  if (file.empty()) return;
  // O_CLOEXEC keeps the descriptor, and the lock with it, out of programs this process executes.
  m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (m_fd < 0) return;
  if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
    m_state = State::Acquired;
    return;
  }
  // errno is read before close, which may change it.
  m_state = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Failed;
  ::close(m_fd);
  m_fd = -1;
}

SingleInstanceLock::~SingleInstanceLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
}

bool SingleInstanceLock::IsHeld(std::string_view name) {
  const std::filesystem::path file = LockFile(name);
  if (file.empty()) return false;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;  // never taken since the folder was made
  // A shared lock is refused while the holder has its exclusive one, yet several askers do not
  // refuse each other.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

bool SingleInstanceLock::WaitReleased(std::string_view name, int checks, std::chrono::milliseconds interval,
                                      const PauseFunction& pause) {
  // With `checks` 3 and a lock held throughout there are three pauses, and a fourth look after the
  // last one gives the answer.
  for (int i = 0; i < checks && IsHeld(name); ++i) {
    if (pause) {
      pause(interval);
    } else {
      std::this_thread::sleep_for(interval);
    }
  }
  return !IsHeld(name);
}

}  // namespace platform
