#pragma once
// The modal wait: waiting for another process (the accessor's completion
// flags, a server's reply on a socket) without freezing the window. The wait
// runs a local event loop that keeps painting, timers, posted events and
// sockets going but takes no user input: clicks, keys, the wheel and the
// close box do nothing while it lasts and are dropped, not delivered later.
#include <chrono>
#include <functional>

namespace platform {

// Checks `done`; while it is false, runs the event loop for `period` and
// checks again, at most `maxPeriods` times. Returns true as soon as `done`
// holds, false when the last period passed without it (the caller decides
// what a timeout means). `done` runs on the calling (user-interface) thread.
// Example: the client's wait for a request, 50 ms at most 300 times:
//   ModalWait([&] { return accessor.GetSearchFinished() != 0; }, 50ms, 300);
bool ModalWait(const std::function<bool()>& done, std::chrono::milliseconds period, int maxPeriods);

// True while a modal wait runs on this thread (handlers of timers and posted
// messages use it to put off work that must not start in the middle of a
// request).
bool IsInModalWait();

}  // namespace platform
