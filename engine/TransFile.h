#pragma once
// CTransFile: the one reader of an engine's entry text file (.TRN). The file
// is held open and mapped into memory between reads, so a search page costs a
// copy out of the mapping instead of an open, a read and a close per entry.
//
// A file cut short in place under its mapping would end a plain copy with a
// bus error; the copy is guarded, so such a read fails (and falls back to a
// read from the file) like a short read instead. Bytes past the mapped length
// (a file that grew in place) are read from the file.
//
// A search takes the open file as a handle (Refresh or Current) and reads
// through that handle for the whole search; the descriptor closes when the
// last handle goes, so a search never reads through a descriptor another
// thread closed or reopened.
//
// Refresh compares the file at the path with the one held (device, inode,
// size, modification time) and opens the path again when it changed, so a
// replaced or rewritten file is never read through a stale descriptor; a file
// that is gone or unreadable makes Refresh give no handle. Current gives the
// handle held, without looking at the file (for hosts that watch the file
// themselves and call Refresh when it changed).
//
// Threads: every operation may be called from any thread.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CTransFile {
 public:
  // One open descriptor of the file.
  class Handle {
   public:
    // Takes `fd`; maps its first `length` bytes (nothing when 0 or the
    // mapping fails: every read then goes to the file).
    Handle(int fd, std::int64_t length);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // Reads exactly `count` bytes at `offset`; false on a short read or error.
    bool ReadAt(std::int64_t offset, unsigned char* out, std::size_t count) const;

   private:
    int m_fd;
    const unsigned char* m_map = nullptr;
    std::size_t m_mapLength = 0;
  };
  using HandlePtr = std::shared_ptr<const Handle>;

  CTransFile() = default;
  ~CTransFile() = default;
  CTransFile(const CTransFile&) = delete;
  CTransFile& operator=(const CTransFile&) = delete;

  // Makes sure the file at `path` is the one held open, opening it when it
  // is not, and gives its handle; null when it cannot be opened (nothing is
  // held then).
  HandlePtr Refresh(const std::string& path);
  // The handle held (null when none), without looking at the file.
  HandlePtr Current() const;
  void Close();

  // Opens `path`, reads up to `count` bytes at `offset` and closes it again
  // (set-up reads of the header): the number of bytes read, -1 when the
  // file cannot be opened or read.
  static std::int64_t ReadOnce(const std::string& path, std::int64_t offset, unsigned char* out,
                               std::size_t count);
  // The length of the file at `path`, -1 when it cannot be opened.
  static std::int64_t LengthOf(const std::string& path);

 private:
  mutable std::mutex m_mutex;  // guards every member below
  HandlePtr m_handle;
  std::string m_path;
  dev_t m_device = 0;
  ino_t m_inode = 0;
  std::int64_t m_size = -1;
  std::int64_t m_mtimeNs = 0;
};
