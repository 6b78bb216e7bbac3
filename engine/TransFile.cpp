#include "engine/TransFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::int64_t ModificationNs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

CTransFile::~CTransFile() { Close(); }

void CTransFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_path.clear();
}

bool CTransFile::Refresh(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    Close();
    return false;
  }
  if (m_fd >= 0 && path == m_path && st.st_dev == m_device && st.st_ino == m_inode && st.st_size == m_size &&
      ModificationNs(st) == m_mtimeNs)
    return true;
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Describe the file actually opened, not the one stat saw before.
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_path = path;
  m_device = st.st_dev;
  m_inode = st.st_ino;
  m_size = st.st_size;
  m_mtimeNs = ModificationNs(st);
  return true;
}

bool CTransFile::ReadAt(std::int64_t offset, unsigned char* out, std::size_t count) const {
  if (m_fd < 0 || offset < 0) return false;
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
