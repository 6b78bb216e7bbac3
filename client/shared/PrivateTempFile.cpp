#include "client/shared/PrivateTempFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/automation/LocalSocket.h"
#include "platform/text/Cp1252.h"

namespace {

constexpr std::string_view kFolderPrefix = "kelmorad-";
constexpr const char* kOwnerRecord = ".owner";
constexpr const char* kNewOwnerRecord = ".owner.new";

std::string Reason(const char* what, const std::filesystem::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

std::filesystem::path TempFolder() {
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : temp;
}

// The owner records of this process's private folders, held locked while
// the folders live; by the folder's path in its plain form (Key).
struct OwnerRecords {
  std::mutex mutex;
  std::map<std::filesystem::path, platform::UniqueFd> held;

  static std::filesystem::path Key(const std::filesystem::path& folder) { return folder.lexically_normal(); }

  static OwnerRecords& Instance() {
    static OwnerRecords* records = new OwnerRecords;  // outlives every folder's removal at exit
    return *records;
  }
};

// Puts the locked owner record into `folder`. It gets its name only once
// it is locked, so no other process finds it unlocked while this one lives.
bool RecordOwner(const std::filesystem::path& folder) {
  const std::filesystem::path fresh = folder / kNewOwnerRecord;
  platform::UniqueFd fd(::open(fresh.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.Get() < 0) return false;
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 || ::rename(fresh.c_str(), (folder / kOwnerRecord).c_str()) != 0) {
    ::unlink(fresh.c_str());
    return false;
  }
  OwnerRecords& records = OwnerRecords::Instance();
  const std::lock_guard<std::mutex> lock(records.mutex);
  records.held[OwnerRecords::Key(folder)] = std::move(fd);
  return true;
}

void ReleaseOwner(const std::filesystem::path& folder) {
  OwnerRecords& records = OwnerRecords::Instance();
  const std::lock_guard<std::mutex> lock(records.mutex);
  records.held.erase(OwnerRecords::Key(folder));
}

// Whether the entry `name` of the open folder `parent` is a leftover private
// folder: then it is left holding its owner record's lock in `lock`.
bool IsLeftover(int parent, const char* name, platform::UniqueFd& lock) {
  if (std::string_view(name).substr(0, kFolderPrefix.size()) != kFolderPrefix) return false;
  const platform::UniqueFd folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (folder.Get() < 0 || ::fstat(folder.Get(), &st) != 0) return false;
  if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return false;
  // Only a regular file is opened: a FIFO would block the open, a device
  // could do anything; the open neither waits nor follows a link, and what
  // it opened is looked at again.
  if (::fstatat(folder.Get(), kOwnerRecord, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
  platform::UniqueFd record(
      ::openat(folder.Get(), kOwnerRecord, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (record.Get() < 0 || ::fstat(record.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    return false;
  }
  // Its owner holds the lock as long as it lives.
  if (::flock(record.Get(), LOCK_EX | LOCK_NB) != 0) return false;
  lock = std::move(record);
  return true;
}

std::string Create(std::string_view fileName, std::string_view bytes, std::filesystem::path& path) {
  path.clear();
  if (fileName.empty() || fileName == "." || fileName == ".." ||
      fileName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return "not a plain file name: " + std::string(fileName);
  }
  const std::filesystem::path temp = TempFolder();
  std::string pattern = (temp / (std::string(kFolderPrefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return Reason("cannot create a private folder in", temp);
  const std::filesystem::path folder(pattern);
  const std::filesystem::path file = folder / platform::Cp1252ToUtf8(fileName);
  if (!RecordOwner(folder)) {
    std::string reason = Reason("cannot record the owner of", folder);
    ::rmdir(pattern.c_str());
    return reason;
  }
  platform::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  // A failure leaves no folder behind.
  auto fail = [&](const char* what) {
    std::string reason = Reason(what, file);
    fd.Reset();
    RemovePrivateFolder(folder);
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

void RemovePrivateFolder(const std::filesystem::path& folder) {
  // Removed while its record is still held, so no other process takes it
  // for a leftover meanwhile.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  ReleaseOwner(folder);
}

platform::UniqueFd ShareOwnerRecord(const std::filesystem::path& folder) {
  OwnerRecords& records = OwnerRecords::Instance();
  const std::lock_guard<std::mutex> lock(records.mutex);
  const auto held = records.held.find(OwnerRecords::Key(folder));
  if (held == records.held.end()) return platform::UniqueFd();
  return platform::UniqueFd(::fcntl(held->second.Get(), F_DUPFD_CLOEXEC, 3));
}

bool LeavePrivateFolder(const std::filesystem::path& folder) {
  ReleaseOwner(folder);
  // Taken again by itself, as the clean-up at a start takes a leftover: a
  // program that still holds the record keeps the folder.
  const platform::UniqueFd parent(::open(folder.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  platform::UniqueFd lock;
  if (parent.Get() < 0 || !IsLeftover(parent.Get(), folder.filename().c_str(), lock)) return false;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return !ec;
}

CFolderShares::CFolderShares(const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& file : files) {
    platform::UniqueFd record = ShareOwnerRecord(file.parent_path());
    if (record.Valid()) m_records.push_back(std::move(record));
  }
}

std::vector<int> CFolderShares::Descriptors() const {
  std::vector<int> fds;
  for (const platform::UniqueFd& record : m_records) fds.push_back(record.Get());
  return fds;
}

int RemoveLeftoverPrivateFolders() {
  const std::filesystem::path temp = TempFolder();
  DIR* entries = ::opendir(temp.c_str());
  if (entries == nullptr) return 0;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries)) names.emplace_back(entry->d_name);
  int removed = 0;
  for (const std::string& name : names) {
    platform::UniqueFd lock;
    if (!IsLeftover(::dirfd(entries), name.c_str(), lock)) continue;
    std::error_code ec;
    if (std::filesystem::remove_all(temp / name, ec) > 0 && !ec) ++removed;
  }
  ::closedir(entries);
  return removed;
}

struct CHandedOverFolders::State {
  std::mutex mutex;
  std::set<std::filesystem::path> folders;

  void Forget(const std::filesystem::path& folder) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (folders.erase(folder) == 0) return;
    RemovePrivateFolder(folder);
  }

  void Leave(const std::filesystem::path& folder) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (folders.erase(folder) == 0) return;
    LeavePrivateFolder(folder);
  }
};

CHandedOverFolders::CHandedOverFolders() : m_state(std::make_shared<State>()) {}

CHandedOverFolders::~CHandedOverFolders() { LeaveAll(); }

void CHandedOverFolders::Keep(const std::filesystem::path& file) {
  const std::lock_guard<std::mutex> lock(m_state->mutex);
  if (file.has_parent_path()) m_state->folders.insert(file.parent_path());
}

void CHandedOverFolders::Forget(const std::filesystem::path& file) { m_state->Forget(file.parent_path()); }

std::function<void()> CHandedOverFolders::Forgetter(const std::filesystem::path& file) const {
  return [state = m_state, folder = file.parent_path()] { state->Forget(folder); };
}

void CHandedOverFolders::LeaveAll() {
  std::set<std::filesystem::path> folders;
  {
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    folders = m_state->folders;
  }
  for (const std::filesystem::path& folder : folders) m_state->Leave(folder);
}
