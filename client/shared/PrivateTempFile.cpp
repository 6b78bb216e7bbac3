#include "client/shared/PrivateTempFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/automation/LocalSocket.h"
#include "platform/text/Cp1252.h"

namespace {

std::string Reason(const char* what, const std::filesystem::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

std::string Create(std::string_view fileName, std::string_view bytes, std::filesystem::path& path) {
  path.clear();
  if (fileName.empty() || fileName == "." || fileName == ".." ||
      fileName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return "not a plain file name: " + std::string(fileName);
  }
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  std::string pattern = (temp / "kelmorad-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return Reason("cannot create a private folder in", temp);
  const std::filesystem::path file = std::filesystem::path(pattern) / platform::Cp1252ToUtf8(fileName);
  platform::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  // A failure leaves no folder behind.
  auto fail = [&](const char* what) {
    std::string reason = Reason(what, file);
    fd.Reset();
    ::unlink(file.c_str());
    ::rmdir(pattern.c_str());
    return reason;
  };
  if (fd.Get() < 0) return fail("cannot create");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write");
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd.Release()) != 0) return fail("cannot close");
  path = file;
  return {};
}

}  // namespace

std::string CreatePrivateTempFile(std::string_view fileName, std::filesystem::path& path) {
  return Create(fileName, {}, path);
}

std::string WritePrivateTempFile(std::string_view fileName, std::string_view bytes, std::filesystem::path& path) {
  return Create(fileName, bytes, path);
}

struct CHandedOverFolders::State {
  std::mutex mutex;
  std::set<std::filesystem::path> folders;

  void Forget(const std::filesystem::path& folder) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (folders.erase(folder) == 0) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

CHandedOverFolders::CHandedOverFolders() : m_state(std::make_shared<State>()) {}

CHandedOverFolders::~CHandedOverFolders() { ForgetAll(); }

void CHandedOverFolders::Keep(const std::filesystem::path& file) {
  const std::lock_guard<std::mutex> lock(m_state->mutex);
  if (file.has_parent_path()) m_state->folders.insert(file.parent_path());
}

void CHandedOverFolders::Forget(const std::filesystem::path& file) { m_state->Forget(file.parent_path()); }

std::function<void()> CHandedOverFolders::Forgetter(const std::filesystem::path& file) const {
  return [state = m_state, folder = file.parent_path()] { state->Forget(folder); };
}

void CHandedOverFolders::ForgetAll() {
  std::set<std::filesystem::path> folders;
  {
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    folders = m_state->folders;
  }
  for (const std::filesystem::path& folder : folders) m_state->Forget(folder);
}
