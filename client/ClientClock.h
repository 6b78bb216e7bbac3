#pragma once
// How the desktop client lets time pass while it waits for the accessor, and
// the rule of those waits.
//
// The client asks the accessor for something (a login, a search, changes),
// then reads the request's completion property: at once, then every 50 ms,
// at most 300 times (15 s). A request that has not finished by then has
// failed; it is never taken as done.
#include <chrono>
#include <cstdint>
#include <functional>

class IClientClock {
 public:
  virtual ~IClientClock() = default;
  // Lets `milliseconds` pass.
  virtual void Sleep(int milliseconds) = 0;
  virtual std::chrono::steady_clock::time_point Now() = 0;
};

// Sleeps the calling thread (programs and tests without windows).
class CThreadClock : public IClientClock {
 public:
  void Sleep(int milliseconds) override;
  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
};

// Waits in the window layer's modal wait (platform/ui/ModalWait.h): the
// window keeps painting and its timers and posted events still run, but no
// key or click reaches it (the window's clock).
class CEventLoopClock : public IClientClock {
 public:
  void Sleep(int milliseconds) override;
  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
};

enum class WaitOutcome {
  FINISHED,       // the completion property read non-zero
  ERRORS_QUEUED,  // errors arrived before completion (their replies set no completion)
  TIMED_OUT,      // still not finished after the last poll
  CALL_FAILED,    // a property read failed below the object
};

struct CWaitRule {
  static constexpr int kPollMs = 50;
  static constexpr int kMaxPolls = 300;
};

// Polls `finished` by the rule above. `hasErrors`, when given, is read after
// each unfinished poll and ends the wait early. `callFailed` says whether the
// last read failed below the object.
WaitOutcome WaitForRequest(IClientClock& clock, const std::function<std::int32_t()>& finished,
                           const std::function<std::int32_t()>& hasErrors, const std::function<bool()>& callFailed);
