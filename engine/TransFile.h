#pragma once
// CTransFile: the entry text file (.TRN) of an engine, held open between
// reads so that a search page costs one read per entry instead of an open,
// a read and a close. Before each use Refresh compares the file at the path
// with the one held (device, inode, size, modification time) and opens the
// path again when it changed, so a replaced or rewritten file is never read
// through a stale descriptor; a file that is gone or unreadable makes Refresh
// fail.
//
// Not thread-safe: the engine calls it under its engine mutex.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

class CTransFile {
 public:
  CTransFile() = default;
  ~CTransFile();
  CTransFile(const CTransFile&) = delete;
  CTransFile& operator=(const CTransFile&) = delete;

  // Makes sure the file at `path` is the one held open, opening it when it
  // is not. False when it cannot be opened (nothing is held then).
  bool Refresh(const std::string& path);
  // Reads exactly `count` bytes at `offset`; false on a short read or error.
  bool ReadAt(std::int64_t offset, unsigned char* out, std::size_t count) const;
  void Close();

 private:
  int m_fd = -1;
  std::string m_path;
  dev_t m_device = 0;
  ino_t m_inode = 0;
  std::int64_t m_size = -1;
  std::int64_t m_mtimeNs = 0;
};
