#include "engine/TransFile.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// The copy out of a mapping in progress on this thread, to jump back to when
// the mapped file turns out shorter than its mapping. Volatile, and fenced
// around the copy: to the compiler the copy never reads it, so it would
// otherwise drop the store before the copy.
thread_local sigjmp_buf* volatile t_copyGuard = nullptr;
struct sigaction g_previousBusAction {};

void OnBusError(int signal, siginfo_t* info, void* context) {
  if (sigjmp_buf* guard = t_copyGuard) {
    t_copyGuard = nullptr;
    siglongjmp(*guard, 1);
  }
  // Not a guarded copy: what was there before decides.
  if (g_previousBusAction.sa_flags & SA_SIGINFO) {
    if (g_previousBusAction.sa_sigaction != nullptr) g_previousBusAction.sa_sigaction(signal, info, context);
    return;
  }
  if (g_previousBusAction.sa_handler != SIG_DFL && g_previousBusAction.sa_handler != SIG_IGN) {
    g_previousBusAction.sa_handler(signal);
    return;
  }
  // The default action: restore it, and the faulting access, done again on
  // return, ends the process as it would have without us.
  ::sigaction(SIGBUS, &g_previousBusAction, nullptr);
}

void InstallBusHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    // Not blocked while handled: the jump back leaves the mask as it was.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_previousBusAction);
  });
}

// Copies `count` bytes of a mapping; false when the file behind it no longer
// reaches that far.
bool GuardedCopy(unsigned char* out, const unsigned char* from, std::size_t count) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) return false;
  t_copyGuard = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(out, from, count);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_copyGuard = nullptr;
  return true;
}

std::int64_t ModificationNs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Reads up to `count` bytes at `offset`: the number read, -1 on an error.
std::int64_t ReadFully(int fd, std::int64_t offset, unsigned char* out, std::size_t count) {
  if (fd < 0 || offset < 0) return -1;
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace

CTransFile::Handle::Handle(int fd, std::int64_t length) : m_fd(fd) {
  if (fd < 0 || length <= 0 || static_cast<std::uint64_t>(length) > SIZE_MAX) return;
  InstallBusHandler();
  void* map = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return;
  m_map = static_cast<const unsigned char*>(map);
  m_mapLength = static_cast<std::size_t>(length);
}

CTransFile::Handle::~Handle() {
  if (m_map != nullptr) ::munmap(const_cast<unsigned char*>(m_map), m_mapLength);
  if (m_fd >= 0) ::close(m_fd);
}

bool CTransFile::Handle::ReadAt(std::int64_t offset, unsigned char* out, std::size_t count) const {
  if (m_map != nullptr && offset >= 0 && static_cast<std::uint64_t>(offset) <= m_mapLength &&
      count <= m_mapLength - static_cast<std::size_t>(offset) &&
      GuardedCopy(out, m_map + offset, count))
    return true;
  return ReadFully(m_fd, offset, out, count) == static_cast<std::int64_t>(count);
}

void CTransFile::Close() {
  std::lock_guard lock(m_mutex);
  m_handle.reset();
  m_path.clear();
}

CTransFile::HandlePtr CTransFile::Current() const {
  std::lock_guard lock(m_mutex);
  return m_handle;
}

CTransFile::HandlePtr CTransFile::Refresh(const std::string& path) {
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  std::lock_guard lock(m_mutex);
  if (!exists) {
    m_handle.reset();
    m_path.clear();
    return nullptr;
  }
  if (m_handle && path == m_path && st.st_dev == m_device && st.st_ino == m_inode && st.st_size == m_size &&
      ModificationNs(st) == m_mtimeNs)
    return m_handle;
  m_handle.reset();
  m_path.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Describe the file actually opened, not the one stat saw before.
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return nullptr;
  }
  auto handle = std::make_shared<const Handle>(fd, static_cast<std::int64_t>(st.st_size));
  m_handle = std::move(handle);
  m_path = path;
  m_device = st.st_dev;
  m_inode = st.st_ino;
  m_size = st.st_size;
  m_mtimeNs = ModificationNs(st);
  return m_handle;
}

std::int64_t CTransFile::ReadOnce(const std::string& path, std::int64_t offset, unsigned char* out,
                                  std::size_t count) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const std::int64_t got = ReadFully(fd, offset, out, count);
  ::close(fd);
  return got;
}

std::int64_t CTransFile::LengthOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  ::close(fd);
  return end < 0 ? -1 : static_cast<std::int64_t>(end);
}
