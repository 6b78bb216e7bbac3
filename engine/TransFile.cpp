#include "engine/TransFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

CTransFile::Handle::~Handle() {
  if (m_fd >= 0) ::close(m_fd);
}

bool CTransFile::Handle::ReadAt(std::int64_t offset, unsigned char* out, std::size_t count) const {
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
  auto handle = std::make_shared<const Handle>(fd);
  // Describe the file actually opened, not the one stat saw before.
  if (::fstat(fd, &st) != 0) return nullptr;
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
