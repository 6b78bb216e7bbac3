#pragma once
// Named single-instance locks between processes: a program that may run only
// once holds the lock of its name while it runs, and other programs can ask
// whether it is held. The lock is an flock on "<name>.lock" in the runtime
// folder, so the kernel releases it when the holder ends in any way (a crash
// included); no stale lock survives.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

// The folder of the lock files: KELMORAD_RUNTIME_DIR when set and not empty;
// otherwise /run/kelmorad (below the platform root) for root, else $XDG_RUNTIME_DIR/kelmorad, else
// /tmp/kelmorad-<uid>. Created when missing (mode 0755 below /run, else 0700);
// a folder below /tmp must be a real folder owned by this user. Empty when no
// usable folder can be had.
std::filesystem::path RuntimeFolder();

class SingleInstanceLock {
 public:
  enum class State { Acquired, HeldElsewhere, Failed };

  // Tries once, without waiting, to take the lock of `name`.
  explicit SingleInstanceLock(std::string_view name);
  // Releases the lock (the lock file stays; it is reused).
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  State GetState() const { return m_state; }
  bool Acquired() const { return m_state == State::Acquired; }

  // True when some process holds the lock of `name` now.
  static bool IsHeld(std::string_view name);

  // How a wait passes the time between two checks.
  using PauseFunction = std::function<void(std::chrono::milliseconds)>;
  // Waits until no process holds the lock of `name` (a program that was
  // told to end has ended): checks up to `checks` times, `interval` apart.
  // Each pause runs `pause` (a program with windows keeps them alive there);
  // without one the thread sleeps. True once the lock is free (at once when
  // it is free already), false when it is still held after the last check.
  static bool WaitReleased(std::string_view name, int checks, std::chrono::milliseconds interval,
                           const PauseFunction& pause = {});

 private:
  int m_fd = -1;
  State m_state = State::Failed;
};

}  // namespace platform
