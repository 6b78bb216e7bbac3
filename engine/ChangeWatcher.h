#pragma once
// CChangeWatcher: notices, without looking at the files themselves, that one
// of a few files may have changed: written in place, touched, created,
// removed or replaced by a rename. It watches the folders of the files
// through one inotify descriptor (a file replaced by rename is a new inode,
// so watching the file itself would lose it) and keeps only the events that
// name one of the files. A folder that does not exist yet is watched through
// its nearest existing ancestor, whose event for the missing part counts as
// a change (Watch again afterwards to reach the file).
//
// Threads: Poll and TakeChanged may be called from any thread at any time;
// Watch and Stop must not run at the same time as each other.
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CChangeWatcher {
 public:
  CChangeWatcher() = default;
  ~CChangeWatcher();
  CChangeWatcher(const CChangeWatcher&) = delete;
  CChangeWatcher& operator=(const CChangeWatcher&) = delete;

  // Watches `files` (in place of what was watched before). False when the
  // watch cannot be set up at all (no inotify descriptor): then every Poll
  // answers true, so a caller never misses a change.
  bool Watch(const std::vector<std::filesystem::path>& files);
  // Stops watching; Poll answers false afterwards.
  void Stop();

  // Reads the events that arrived (never blocks) and answers whether a
  // change was seen since the last TakeChanged.
  bool Poll();
  // Reads the events that arrived and answers, like Poll, whether a change
  // was seen, forgetting it: a change after this call is reported again.
  bool TakeChanged();

  bool IsWatching() const { return m_watching.load(); }

 private:
  bool MayHaveEvents() const;
  void Drain();
  void CloseDescriptor();

  std::atomic<int> m_fd{-1};
  std::atomic<int> m_draining{0};                     // threads reading events now
  std::atomic<bool> m_watching{false};
  std::atomic<bool> m_failed{false};                  // Watch found no descriptor
  std::mutex m_mutex;                                 // m_names, reading m_fd
  std::map<int, std::set<std::string>> m_names;       // watch -> names that count
  std::atomic<bool> m_changed{false};
};
