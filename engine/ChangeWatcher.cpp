#include "engine/ChangeWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// What counts as a change of a file named in a watched folder.
constexpr std::uint32_t kFolderEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                        IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

CChangeWatcher::~CChangeWatcher() { CloseDescriptor(); }

void CChangeWatcher::CloseDescriptor() {
  const int fd = m_fd.exchange(-1);
  if (fd >= 0) ::close(fd);
}

bool CChangeWatcher::Watch(const std::vector<fs::path>& files) {
  std::lock_guard lock(m_mutex);
  // A fresh descriptor drops every earlier watch at once.
  CloseDescriptor();
  m_names.clear();
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  m_fd = fd;
  m_watching = true;
  m_failed = fd < 0;
  if (m_failed) return false;
  for (const fs::path& file : files) {
    if (file.empty()) continue;
    std::error_code ec;
    const fs::path absolute = file.is_absolute() ? file : fs::absolute(file, ec);
    if (ec) continue;
    fs::path folder = absolute.parent_path();
    std::string name = absolute.filename().string();
    // Up to the nearest folder that exists; the part below it that appears
    // there counts as a change.
    for (;;) {
      const int wd = ::inotify_add_watch(fd, folder.c_str(), kFolderEvents);
      if (wd >= 0) {
        m_names[wd].insert(name);
        break;
      }
      if (folder == folder.root_path() || folder.empty()) break;
      name = folder.filename().string();
      folder = folder.parent_path();
    }
  }
  return true;
}

void CChangeWatcher::Stop() {
  std::lock_guard lock(m_mutex);
  CloseDescriptor();
  m_names.clear();
  m_watching = false;
  m_failed = false;
  m_changed = false;
}

bool CChangeWatcher::MayHaveEvents() const {
  const int fd = m_fd.load();
  if (fd < 0) return false;
  pollfd readable{fd, POLLIN, 0};
  // Anything but "nothing to read" (events, an error, a descriptor closed
  // meanwhile) is looked at under the lock.
  if (::poll(&readable, 1, 0) != 0) return true;
  // Another thread may have read events it has not yet counted: wait for it.
  return m_draining.load() != 0;
}

void CChangeWatcher::Drain() {
  std::lock_guard lock(m_mutex);
  const int fd = m_fd.load();
  if (fd < 0) return;
  struct Draining {
    std::atomic<int>& count;
    explicit Draining(std::atomic<int>& c) : count(c) { ++count; }
    ~Draining() { --count; }
  } draining(m_draining);
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      // EAGAIN: nothing more. Any other failure: the events may be lost.
      if (got < 0 && errno != EAGAIN && errno != EINTR) m_changed = true;
      if (got < 0 && errno == EINTR) continue;
      return;
    }
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof(inotify_event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      if (event.mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        m_changed = true;  // events lost or a watched folder gone
        continue;
      }
      if (event.len == 0) continue;
      const auto names = m_names.find(event.wd);
      if (names != m_names.end() && names->second.contains(std::string(name, ::strnlen(name, event.len))))
        m_changed = true;
    }
  }
}

bool CChangeWatcher::Poll() {
  if (!m_watching) return false;
  if (m_failed) return true;
  // Called by every event loop every round: only a descriptor with events
  // (or a drain under way) costs the lock and a read.
  if (MayHaveEvents()) Drain();
  return m_changed.load();
}

bool CChangeWatcher::TakeChanged() {
  if (!m_watching) return false;
  if (m_failed) return true;
  Drain();
  return m_changed.exchange(false);
}
