/*
 * Decides whether the server's token file can serve a login and, if not, which kind of failure to
 * report. The checks go from stat over a trial open to parsing the content, each returning at the
 * first failure, so a missing right is told apart from a damaged file.
 */
#include "console/LoginToken.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "foundation/serveradmin/AdminToken.h"

CLoginToken CLoginToken::Read(const std::filesystem::path& folder) {
  CLoginToken result;
  result.path = AdminTokenPath(folder);
  struct stat st {};
  if (::stat(result.path.c_str(), &st) != 0) {
    const int error = errno;
    // ENOTDIR means that part of the path is no folder, so the file cannot exist either. Other
    // errors, such as EACCES on the folder, leave that open.
    result.state = (error == ENOENT || error == ENOTDIR) ? State::Missing : State::Unreadable;
    result.reason = std::strerror(error);
    result.error = error;
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.state = State::Invalid;
    result.reason = "not a regular file";
    return result;
  }
  // Whether this user may open it at all (the group's right is the one that matters).
  const int fd = ::open(result.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // The file can vanish between the stat and this open, hence ENOENT again.
    result.state = error == ENOENT ? State::Missing : State::Unreadable;
    result.reason = std::strerror(error);
    result.error = error;
    return result;
  }
  ::close(fd);
  const std::optional<std::string> token = ReadAdminToken(folder);
  if (!token) {
    result.state = State::Invalid;
    result.reason = "it holds no token";
    return result;
  }
  result.state = State::Ok;
  result.token = *token;
  return result;
}
