/*
 * Appends lines to a log file that is opened anew for each one. WriteLine builds the complete line
 * and passes it to Append, which opens and checks the file, moves to a new name if needed, and
 * writes. Failures show only in the lost-line count. The members have no lock, so threads sharing
 * one object must take turns.
 */
#include "foundation/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "foundation/FileHelpers.h"
#include "platform/fs/WinPath.h"

namespace {

// Closes the descriptor when the line is done.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // A copy would close the same descriptor a second time.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

}  // namespace

void CLogFile::WriteLine(std::string_view text) {
  if (m_path.empty()) return;
  std::string line;
  if (m_timestamps != 0) line = FormatLocalTime(std::time(nullptr), "%Y-%m-%d %H:%M:%S ");
  line.append(text);
  line += "\r\n";
  if (!Append(line, true)) ++m_lostLines;
}

bool CLogFile::Append(const std::string& line, bool mayRollOver) {
  const bool guarded = m_private || m_noFollow;
  // Non-blocking, so that a FIFO in the log's place cannot hold the open.
  const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (guarded ? O_NOFOLLOW | O_NONBLOCK : 0);
  const Descriptor file(::open(platform::PathForWriting(m_path).c_str(), flags, m_private ? 0600 : 0644));
  if (file.Get() < 0) return false;
  struct stat st {};
  // Asking the open descriptor, not the path, ensures that the file examined is the one written
  // to.
  const bool statted = ::fstat(file.Get(), &st) == 0;
  if (guarded && (!statted || !S_ISREG(st.st_mode))) return false;
  // The size is taken before the line is added, so a file exactly at the limit still receives it
  // and may end up larger.
  if (mayRollOver && statted && static_cast<std::uint64_t>(st.st_size) > m_rollOverSize) {
    // The new name stays in m_path, so later lines go straight to it.
    m_path = MakeUniqueFileName(m_path);
    return Append(line, false);
  }
  // One write per line: with O_APPEND, lines of several writers do not mix.
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(file.Get(), line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero result also ends the loop, which could otherwise spin without progress.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void CLogFile::SetPath(std::string_view path) {
  if (path == m_path) return;
  m_path = std::string(path);
  m_lostLines = 0;
  if (m_path.find_first_of("\\/") != std::string::npos) CreateDirectoryChain(ExtractFolder(m_path));
}

std::uint32_t CLogFile::SetTimestamps(std::uint32_t value) {
  const std::uint32_t old = m_timestamps;
  m_timestamps = value;
  return old;
}

void CLogFile::WriteTimestamped(std::string_view text) {
  std::string line = FormatLocalTime(std::time(nullptr), "%Y-%m-%d %H:%M:%S ");
  line.append(text);
  WriteLine(line);
}
