#pragma once
// The per-user Unix domain sockets that automation servers listen on, and
// the checks both ends make on them.
//
// Folder: $XDG_RUNTIME_DIR/kelmorad when XDG_RUNTIME_DIR names an absolute
// folder, else /tmp/kelmorad-<uid>. It is made with mode 0700 and accepted
// only when it is a real folder (no symbolic link) owned by us with no
// rights for others, so no other user can place or reach a socket there.
// Each class listens on "<CLSID>.sock" there (CLSID in upper case), and
// "<CLSID>.sock.lock" serialises starting and stopping its server.
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// An owned file descriptor, closed on destruction.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }
  int Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }
  void Reset(int fd = -1);

 private:
  int m_fd = -1;
};

// "{d8dfa2cb-...}" or "D8DFA2CB-..." -> "{D8DFA2CB-...}"; false when the
// text is no GUID (8-4-4-4-12 hex digits, braces optional but paired).
bool NormalizeClsid(std::string_view text, std::string& out);

// Makes (when missing) and checks the socket folder described above.
// False with a reason in `error` when it is not safe to use.
bool AutomationRuntimeFolder(std::filesystem::path& out, std::string& error);
// folder / "<CLSID>.sock" for a normalised CLSID.
std::filesystem::path ServerSocketPath(const std::filesystem::path& folder, std::string_view clsid);

// Whether a peer with uid `peer` may talk to us (uid `own`): the same user,
// or root.
bool PeerUidAllowed(uid_t peer, uid_t own);
// Reads the peer's credentials of a connected Unix socket (SO_PEERCRED) and
// checks them against our effective uid. `pid` (optional) gets its process.
bool CheckSocketPeer(int fd, pid_t* pid = nullptr);

// The address of a socket file. An address holds at most 107 bytes of path,
// which the runtime folders of real sessions (a long home or XDG_RUNTIME_DIR)
// may pass: a longer path is reached through its folder, opened here and
// named "/proc/self/fd/<n>/<file name>" in the address, so it works for any
// folder while this object lives. Bind and connect while it is alive.
class CLocalAddress {
 public:
  // The longest path an address holds directly.
  static constexpr std::size_t kMaxPathBytes = sizeof(sockaddr_un::sun_path) - 1;

  // Makes the address of `path`; false with a reason naming the path when
  // neither form fits (an empty path, a file name that is itself too long, a
  // folder that cannot be opened, or no /proc to reach it through).
  bool Set(const std::filesystem::path& path, std::string& error);
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&m_address); }
  socklen_t Size() const { return sizeof m_address; }
  // True when the address goes through the folder (the path is too long).
  bool ThroughFolder() const { return m_folder.Valid(); }

 private:
  sockaddr_un m_address{};
  UniqueFd m_folder;
};

enum class ConnectResult { Ok, NoListener, Failed };
// Connects to the socket at `path` (close-on-exec, blocking). NoListener when
// no file is there or nobody accepts on it; Failed (with the reason in
// `*error` when given) otherwise.
ConnectResult ConnectLocal(const std::filesystem::path& path, UniqueFd& out, std::string* error = nullptr);
// Listens on `path` (non-blocking, close-on-exec). A socket file left behind
// by a dead server is replaced; a live one is not (false, "in use").
bool ListenLocal(const std::filesystem::path& path, UniqueFd& out, std::string& error);

// Sends all of `data` on a blocking or non-blocking socket, waiting for room
// until `deadline`. False on time-out or a broken connection.
bool SendAll(int fd, std::string_view data, std::chrono::steady_clock::time_point deadline);

}  // namespace platform
