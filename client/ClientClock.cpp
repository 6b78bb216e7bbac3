/*
 * Supplies the two ways of letting time pass and the polling loop that waits for an accessor
 * request, ending in exactly one WaitOutcome.
 */
#include "client/ClientClock.h"

#include <thread>

#include "platform/ui/ModalWait.h"

void CThreadClock::Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void CEventLoopClock::Sleep(int milliseconds) {
  // One period of the window layer's modal wait, so the rest of the program
  // sees that a wait runs (platform::IsInModalWait).
  platform::ModalWait([] { return false; }, std::chrono::milliseconds(milliseconds), 1);
}

WaitOutcome WaitForRequest(IClientClock& clock, const std::function<std::int32_t()>& finished,
                           const std::function<std::int32_t()>& hasErrors, const std::function<bool()>& callFailed) {
  for (int poll = 0;; ++poll) {
    // The value is held back until callFailed has been asked, because a failed read says nothing
    // about completion.
    const bool done = finished() != 0;
    if (callFailed()) return WaitOutcome::CALL_FAILED;
    if (done) return WaitOutcome::FINISHED;
    if (hasErrors) {
      const bool errors = hasErrors() != 0;
      if (callFailed()) return WaitOutcome::CALL_FAILED;
      if (errors) return WaitOutcome::ERRORS_QUEUED;
    }
    // Checked after the read and before the sleep: polls 0 to 300 make 301 reads with 300 sleeps
    // of 50 ms between them, 15 s in all.
    if (poll == CWaitRule::kMaxPolls) return WaitOutcome::TIMED_OUT;
    clock.Sleep(CWaitRule::kPollMs);
  }
}
