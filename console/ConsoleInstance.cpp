/*
 * Turns the result of the lock attempt into one of three start decisions, with the show request
 * passed in as a callback. PostShowToRecordedConsole fits that callback: it looks up the recorded
 * window and posts to it, and a false result makes the loop try again until the time is up.
 */
#include "console/ConsoleInstance.h"

#include <thread>

#include "foundation/RegValue.h"
#include "platform/ui/MessageBus.h"

ConsoleStart DecideConsoleStart(platform::SingleInstanceLock::State lock, const std::function<bool()>& postShow,
                                std::chrono::milliseconds patience) {
  using State = platform::SingleInstanceLock::State;
  if (lock == State::Acquired) return ConsoleStart::Run;
  if (lock == State::Failed) return postShow() ? ConsoleStart::ShowedRunning : ConsoleStart::Run;
  // The steady clock is used because changes of the system time do not move it, so they can
  // neither cut the wait short nor stretch it.
  const auto end = std::chrono::steady_clock::now() + patience;
  for (;;) {
    // The request comes before the time check, so even a patience of zero gives one try. With 250
    // ms and quick failures the tries fall at about 0, 100, 200 and 300 ms: the last one runs past
    // the limit, and only then is the wait given up.
    if (postShow()) return ConsoleStart::ShowedRunning;
    if (std::chrono::steady_clock::now() >= end) return ConsoleStart::AlreadyRunning;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool PostShowToRecordedConsole() {
  // Read anew on every try: a console that is still starting records its
  // window once it is logged in.
  const std::string title = CRegValue(HKEY_CURRENT_USER, "Window\\", "title").ReadString("");
  const auto handle = static_cast<platform::WindowHandle>(CRegValue(HKEY_CURRENT_USER, "Window\\", "hwnd").ReadDWord(0));
  // The defaults "" and 0 stand for a missing value, so a record with only one of its two parts
  // counts as no record and nothing is posted.
  if (title.empty() || handle == 0) return false;
  return platform::CMessageBus::Instance().PostShowConsole(title, handle);
}
