/*
 * Finds and checks the per-user socket folder, then connects, listens and sends on Unix stream
 * sockets inside it. A path made from the checked folder and a normalised CLSID goes to
 * ConnectLocal or ListenLocal, and both turn it into an address through CLocalAddress. ListenLocal
 * also uses ConnectLocal to find out whether a server is alive behind an existing file.
 * Descriptors sit in UniqueFd while work is under way, so early returns close them, and output
 * descriptors and paths are set only on success.
 */
#include "platform/automation/LocalSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

// Passing the descriptor already held would close it and keep its dead number, which is why move
// assignment tests for self first.
void UniqueFd::Reset(int fd) {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
}

bool NormalizeClsid(std::string_view text, std::string& out) {
  // 38 is the 36 characters of the GUID plus two braces. A single brace gives 37 and fails the
  // length test below.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return false;
  std::string result = "{";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Groups of 8-4-4-4-12 digits put the hyphens at 8, 8+1+4=13, 18 and 23.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
      result.push_back(c);
      continue;
    }
    if (c >= '0' && c <= '9') {
      result.push_back(c);
    } else if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
      // Clearing bit 0x20 makes a letter upper case ('d' 0x64 becomes 'D' 0x44) and leaves upper
      // case alone. One spelling matters because the result becomes a file name, where case
      // counts.
      result.push_back(static_cast<char>(c & ~0x20));
    } else {
      return false;
    }
  }
  result.push_back('}');
  out = std::move(result);
  return true;
}

bool AutomationRuntimeFolder(std::filesystem::path& out, std::string& error) {
  const uid_t uid = ::geteuid();
  std::filesystem::path folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  // Both ends work the folder out from their own environment, so a server and a caller with
  // different XDG_RUNTIME_DIR values do not meet.
  if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
    folder = std::filesystem::path(runtime) / "kelmorad";
  } else {
    folder = "/tmp/kelmorad-" + std::to_string(uid);
  }
  // EEXIST is accepted because another process may have made the folder first; whatever stands
  // there is examined next.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  // lstat does not follow a symbolic link, so a link fails the folder test below even when it
  // points to a good folder.
  if (::lstat(folder.c_str(), &st) != 0) {
    error = "cannot examine " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != uid) {
    error = folder.string() + " is not a folder of this user";
    return false;
  }
  // 077 selects the group and other bits: mode 0755 leaves 055 and is tightened to 0700, while
  // 0700 leaves 0 and skips chmod.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    error = folder.string() + " is open to other users";
    return false;
  }
  out = std::move(folder);
  return true;
}

std::filesystem::path ServerSocketPath(const std::filesystem::path& folder, std::string_view clsid) {
  return folder / (std::string(clsid) + ".sock");
}

bool PeerUidAllowed(uid_t peer, uid_t own) { return peer == own || peer == 0; }

bool CheckSocketPeer(int fd, pid_t* pid) {
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) return false;
  // The process id is stored before the uid is judged, so it is also set for a peer that is then
  // refused.
  if (pid != nullptr) *pid = cred.pid;
  return PeerUidAllowed(cred.uid, ::geteuid());
}

bool CLocalAddress::Set(const std::filesystem::path& path, std::string& error) {
  // Dropping the folder of an earlier Set keeps ThroughFolder true only for the current address.
  m_folder.Reset();
  // The zero fill also ends the path, since at most kMaxPathBytes are copied and one byte always
  // stays 0.
  std::memset(&m_address, 0, sizeof m_address);
  m_address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.empty()) {
    error = "no socket path";
    return false;
  }
  if (text.size() <= kMaxPathBytes) {
    std::memcpy(m_address.sun_path, text.data(), text.size());
    return true;
  }
  // Too long for the address: through the folder, which the kernel resolves
  // as it resolves the folder itself.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string name = path.filename().string();
  // O_PATH gives a handle for resolving names only, so the folder needs no read permission.
  UniqueFd opened(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!opened.Valid()) {
    error = "the socket path " + text + " is longer than the " + std::to_string(kMaxPathBytes) +
            " bytes a socket address holds, and its folder cannot be opened: " + std::strerror(errno);
    return false;
  }
  // With descriptor 7 and a "{CLSID}.sock" name of 43 bytes this is 16 + 43 = 59 bytes, however
  // long the folder's own path is.
  const std::string shortPath = "/proc/self/fd/" + std::to_string(opened.Get()) + "/" + name;
  struct stat st {};
  if (name.empty() || shortPath.size() > kMaxPathBytes ||
      ::stat(("/proc/self/fd/" + std::to_string(opened.Get())).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "the socket path " + text + " is longer than the " + std::to_string(kMaxPathBytes) +
            " bytes a socket address holds (use a shorter XDG_RUNTIME_DIR)";
    return false;
  }
  std::memcpy(m_address.sun_path, shortPath.data(), shortPath.size());
  // The address names this descriptor by number, so it has to stay open until bind or connect is
  // done.
  m_folder = std::move(opened);
  return true;
}

ConnectResult ConnectLocal(const std::filesystem::path& path, UniqueFd& out, std::string* error) {
  CLocalAddress address;
  std::string reason;
  if (!address.Set(path, reason)) {
    if (error != nullptr) *error = reason;
    return ConnectResult::Failed;
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) {
    if (error != nullptr) *error = std::string("socket: ") + std::strerror(errno);
    return ConnectResult::Failed;
  }
  int rc;
  do {
    rc = ::connect(fd.Get(), address.Get(), address.Size());
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // No file, or a file nobody listens on, both mean that no server runs; `error` is left
    // untouched for this ordinary outcome.
    if (errno == ENOENT || errno == ECONNREFUSED) return ConnectResult::NoListener;
    if (error != nullptr) *error = "cannot connect to " + path.string() + ": " + std::strerror(errno);
    return ConnectResult::Failed;
  }
  out = std::move(fd);
  return ConnectResult::Ok;
}

bool ListenLocal(const std::filesystem::path& path, UniqueFd& out, std::string& error) {
  CLocalAddress address;
  if (!address.Set(path, error)) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    UniqueFd probe;
    // bind refuses a path that exists, so a leftover file must go first. A connection that
    // succeeds proves a live server, which sees this probe as a caller that leaves at once.
    if (ConnectLocal(path, probe) == ConnectResult::Ok) {
      error = path.string() + " is in use";
      return false;
    }
    // The type is tested before unlink, so a file that is not a socket is never removed.
    if (!S_ISSOCK(st.st_mode) || ::unlink(path.c_str()) != 0) {
      error = "cannot replace " + path.string();
      return false;
    }
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.Valid()) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  if (::bind(fd.Get(), address.Get(), address.Size()) != 0 ||
      ::listen(fd.Get(), SOMAXCONN) != 0) {
    error = "cannot listen on " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  ::chmod(path.c_str(), 0600);
  out = std::move(fd);
  return true;
}

// The deadline is looked at only when the socket has no room, so data that fits is sent even after
// it has passed. On false, part of the data may already have gone out.
bool SendAll(int fd, std::string_view data, std::chrono::steady_clock::time_point deadline) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
    // process; MSG_DONTWAIT keeps a blocking socket from waiting past the deadline.
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                            std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    // Waits run in slices of at most a second, which also keeps the value within int: 2500 ms left
    // becomes about 1000, 1000 and 500.
    if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) < 0 && errno != EINTR) return false;
  }
  return true;
}

}  // namespace platform
