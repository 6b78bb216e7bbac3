/*
 * Both writers go through WriteThroughTemporary, which creates the temporary file, sets its group
 * and mode, has a callback write the bytes, then flushes, closes and renames; they differ in the
 * callback. Failures travel up as text, with an empty string for success, while Reported picks up
 * the failing call's errno at the very end. ReadWholeFile stands apart and only shares the
 * descriptor handling.
 */
#include "platform/fs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Owns one descriptor. It cannot be copied, because two owners would close the same number twice,
// and the second close could hit a file opened since.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : m_fd(fd) {}
  ~ScopedFd() { Close(); }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int Get() const { return m_fd; }
  // Returns close's result, since a write error may show up only there. Later calls do nothing and
  // return 0, so the destructor can follow an explicit Close.
  int Close() {
    int rc = 0;
    if (m_fd >= 0) rc = ::close(m_fd);
    m_fd = -1;
    return rc;
  }

 private:
  int m_fd;
};

// Reads errno, so it must be called before anything else can change it.
std::string Reason(const char* what, const std::filesystem::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

// Writes what `produce` writes to a file descriptor into a temporary file
// beside `target`, then flushes it and renames it over the target. `produce`
// returns "" or a reason.
template <typename Producer>
std::string WriteThroughTemporary(const std::filesystem::path& target, AtomicWriteOptions options,
                                  Producer produce) {
  // The temporary file has to share the target's folder because rename does not work across file
  // systems. A bare "a.txt" uses the current folder.
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  std::string leaf = ".";
  leaf += target.filename().string();
  leaf += ".XXXXXX";
  std::string pattern = (dir / leaf).string();
  ScopedFd fd(::mkstemp(pattern.data()));
  // Taken after mkstemp, which has replaced the X's in `pattern` with the real name.
  const std::filesystem::path temp = pattern;
  if (fd.Get() < 0) return Reason("cannot create a temporary file for", target);

  // The clean-up keeps the failing call's errno for the caller.
  auto discard = [&](std::string reason) {
    // close and unlink may both overwrite errno.
    const int error = errno;
    fd.Close();
    ::unlink(temp.c_str());
    errno = error;
    return reason;
  };
  // The first match wins: an explicit mode, then executable, then privateFile. With both flags set
  // the file gets 0755.
  const mode_t mode = options.mode >= 0 ? static_cast<mode_t>(options.mode & 07777)
                     : options.executable ? 0755
                     : options.privateFile ? 0600
                                           : 0644;
  // The group comes before the mode because changing it can clear the set-id bits. Until fchmod
  // the file has mkstemp's 0600, so the new group has no access yet. The -1 leaves the owner
  // alone.
  if (options.group >= 0 && ::fchown(fd.Get(), static_cast<uid_t>(-1), static_cast<gid_t>(options.group)) != 0) {
    return discard(Reason("cannot set the group of", temp));
  }
  if (::fchmod(fd.Get(), mode) != 0) return discard(Reason("cannot set the mode of", temp));
  if (std::string reason = produce(fd.Get(), temp); !reason.empty()) return discard(std::move(reason));
  // Without the flush, a crash after the rename could leave the target's name on contents that
  // never reached the disk.
  if (::fsync(fd.Get()) != 0) return discard(Reason("cannot flush", temp));
  if (fd.Close() != 0) return discard(Reason("cannot close", temp));
  if (::rename(temp.c_str(), target.c_str()) != 0) return discard(Reason("cannot rename over", target));
  // Make the rename itself durable.
  ScopedFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY));
  // A failure here is not reported, as the target has already been replaced.
  if (dirFd.Get() >= 0) ::fsync(dirFd.Get());
  return {};
}

// Writes all of `bytes` to `fd`; "" or a reason naming `file`.
std::string WriteAll(int fd, std::string_view bytes, const std::filesystem::path& file) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered: if 60 of 100 go out, the next turn offers the
    // remaining 40.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Reason("cannot write", file);
    done += static_cast<size_t>(n);
  }
  return {};
}

// `reason` as the caller gets it, with the failing call's errno where asked.
std::string Reported(std::string reason, const AtomicWriteOptions& options) {
  // Success stores 0 explicitly because successful calls need not reset errno.
  if (options.systemError != nullptr) *options.systemError = reason.empty() ? 0 : errno;
  return reason;
}

std::string CopyThroughTemporary(const std::filesystem::path& source, const std::filesystem::path& target,
                                 AtomicWriteOptions options) {
  ScopedFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) return Reason("cannot open", source);
  struct stat st {};
  if (::fstat(in.Get(), &st) != 0) return Reason("cannot read", source);
  if (!S_ISREG(st.st_mode)) {
    // fstat succeeded, so errno is set by hand for Reason and Reported to read.
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return Reason("cannot copy", source);
  }
  // A read error is returned like a write error, so WriteThroughTemporary discards the partial
  // copy in both cases.
  return WriteThroughTemporary(target, options, [&](int fd, const std::filesystem::path& temp) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Reason("cannot read", source);
      if (n == 0) return std::string();
      if (std::string reason = WriteAll(fd, std::string_view(buffer, static_cast<size_t>(n)), temp); !reason.empty())
        return reason;
    }
  });
}

}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                AtomicWriteOptions options) {
  return Reported(WriteThroughTemporary(target, options,
                                        [&](int fd, const std::filesystem::path& temp) {
                                          return WriteAll(fd, bytes, temp);
                                        }),
                  options);
}

std::string CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                               AtomicWriteOptions options) {
  return Reported(CopyThroughTemporary(source, target, options), options);
}

bool ReadWholeFile(const std::filesystem::path& file, std::string& out) {
  out.clear();
  ScopedFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) return false;
  struct stat st {};
  // A folder opens, but reading it fails: it is no file to read.
  if (::fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // The size only saves reallocations. The loop reads to the end, so a file that grows or reports
  // size 0 still comes in whole.
  if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Drops the pieces already read, so that a failure never hands back part of a file.
      out.clear();
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace platform
