#pragma once
// The console's error messages that wait to be shown: the main window shows
// one error dialog at a time, and the server may push errors meanwhile. An
// error already waiting is not queued twice; beyond the bound the errors
// are only counted, and the count is told in one message at the end.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>

class CAdminErrorQueue {
 public:
  static constexpr std::size_t kMaxQueued = 16;
  using Error = std::pair<std::string, std::string>;  // text, title

  // Keeps the error unless the same one waits already; counts it when
  // kMaxQueued wait.
  void Add(const std::string& text, const std::string& title);
  // The oldest waiting error, removed from the queue; none when none waits.
  std::optional<Error> TakeNext();
  // How many errors were dropped since the last call; the count starts anew.
  std::size_t TakeDropped();
  // Forgets every waiting and dropped error.
  void Clear();

  bool IsEmpty() const { return m_queued.empty() && m_dropped == 0; }
  std::size_t QueuedCount() const { return m_queued.size(); }
  std::size_t DroppedCount() const { return m_dropped; }

  // Whether an error dialog is open, and whether showing the next one is
  // already scheduled.
  bool showing = false;
  bool scheduled = false;

 private:
  std::deque<Error> m_queued;
  std::size_t m_dropped = 0;
};
